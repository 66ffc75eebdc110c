#!/usr/bin/env python3
"""make serve-web's server (tools/web/serve.py): a precompressed copy sent by Accept-Encoding,
brotli first, with its coding and the original's type; a year's cache life only for names
that carry their content's hash; conditional requests answered with 304."""

import gzip
import http.client
import os
import sys
import tempfile
import threading
import unittest
import functools
import http.server

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "web"))
import serve  # noqa: E402

BODY = b"console.log('tessary');\n" * 40
# One gzip copy for the files and the expectations: gzip.compress stamps the current second
# into its header, so two calls a second apart differ.
GZIPPED = gzip.compress(BODY, mtime=0)


class ServeTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.site = tempfile.TemporaryDirectory()
        root = cls.site.name

        def put(name, data):
            with open(os.path.join(root, name), "wb") as f:
                f.write(data)

        put("tessary.js", BODY)
        put("tessary.js.gz", GZIPPED)
        put("tessary.js.br", b"brotli bytes stand-in")
        put("only-gzip.data", BODY)
        put("only-gzip.data.gz", GZIPPED)
        put("tessary.3f9a0c1d2b.wasm", BODY)
        put("index.html", b"<!doctype html><title>t</title>")
        handler = functools.partial(serve.Handler, directory=root)
        cls.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        cls.thread = threading.Thread(target=cls.server.serve_forever, daemon=True)
        cls.thread.start()

    @classmethod
    def tearDownClass(cls):
        cls.server.shutdown()
        cls.server.server_close()
        cls.site.cleanup()

    def get(self, path, headers=None):
        conn = http.client.HTTPConnection("127.0.0.1", self.server.server_address[1], timeout=10)
        conn.request("GET", path, headers=headers or {})
        r = conn.getresponse()
        body = r.read()
        conn.close()
        return r, body

    def test_the_copy_the_browser_takes_is_sent(self):
        cases = [
            # path, Accept-Encoding, expected coding, expected body
            ("/tessary.js", "gzip, deflate, br", "br", b"brotli bytes stand-in"),
            ("/tessary.js", "br;q=1.0, gzip;q=0.8", "br", b"brotli bytes stand-in"),
            ("/tessary.js", "gzip", "gzip", GZIPPED),
            ("/tessary.js", "br;q=0, gzip", "gzip", GZIPPED),
            ("/tessary.js", None, None, BODY),
            ("/tessary.js", "identity", None, BODY),
            ("/only-gzip.data", "br, gzip", "gzip", GZIPPED),
            ("/only-gzip.data", "br", None, BODY),
        ]
        for path, accept, coding, body in cases:
            with self.subTest(path=path, accept=accept):
                r, got = self.get(path, {"Accept-Encoding": accept} if accept else {})
                self.assertEqual(r.status, 200)
                self.assertEqual(r.getheader("Content-Encoding"), coding)
                self.assertEqual(r.getheader("Content-Type"), "text/javascript" if path.endswith(".js") else "application/octet-stream")
                self.assertEqual(r.getheader("Vary"), "Accept-Encoding")
                self.assertEqual(got, body)
                if coding == "gzip":
                    self.assertEqual(gzip.decompress(got), BODY)

    def test_only_hashed_names_are_kept_long(self):
        cases = [
            ("/tessary.3f9a0c1d2b.wasm", serve.LONG_LIFE),
            ("/tessary.js", "no-cache"),
            ("/", "no-cache"),
            ("/only-gzip.data", "no-cache"),
        ]
        for path, wanted in cases:
            with self.subTest(path=path):
                r, _ = self.get(path, {"Accept-Encoding": "gzip"})
                self.assertEqual(r.status, 200)
                self.assertEqual(r.getheader("Cache-Control"), wanted)
        r, _ = self.get("/tessary.3f9a0c1d2b.wasm")
        self.assertEqual(r.getheader("Content-Type"), "application/wasm")

    def test_unchanged_files_are_revalidated_without_a_body_and_missing_ones_are_404(self):
        r, _ = self.get("/tessary.js")
        r2, body = self.get("/tessary.js", {"If-Modified-Since": r.getheader("Last-Modified"), "Accept-Encoding": "br"})
        self.assertEqual(r2.status, 304)
        self.assertEqual(body, b"")
        r3, _ = self.get("/missing.js", {"Accept-Encoding": "br"})
        self.assertEqual(r3.status, 404)
        r4, body = self.get("/../../etc/passwd")
        self.assertEqual(r4.status, 404)


if __name__ == "__main__":
    unittest.main()
