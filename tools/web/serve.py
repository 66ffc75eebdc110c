#!/usr/bin/env python3
"""Serves the web site and prints the addresses to open it at. Loopback by default; on all
interfaces (host 0.0.0.0) a phone on the same network can open the game.

A file's precompressed copy (NAME.br, NAME.gz, written by finish-site.py) is sent in its
place when the browser's Accept-Encoding takes it, brotli first. Files whose names carry
their content's hash (NAME.0123abcd….EXT) may be kept a year unchecked; every other file is
revalidated on each load, so a new build is seen at once.

    serve.py SITE_DIR HOST PORT   (PORT 0: any free port)
"""
import email.utils
import functools
import http.server
import os
import re
import socket
import sys

# A hash of 8 or more hex digits between dots: the name changes whenever the content does.
HASHED_NAME = re.compile(r"\.[0-9a-f]{8,}\.[^/]+$")
LONG_LIFE = "public, max-age=31536000, immutable"


def accepted_encodings(header):
    """The content codings a request's Accept-Encoding allows (q=0 refuses one)."""
    taken = set()
    for part in (header or "").split(","):
        fields = [f.strip() for f in part.split(";")]
        name = fields[0].lower()
        q = 1.0
        for f in fields[1:]:
            if f.startswith("q="):
                try:
                    q = float(f[2:])
                except ValueError:
                    q = 0.0
        if name and q > 0:
            taken.add(name)
    return taken


def cache_control(path):
    return LONG_LIFE if HASHED_NAME.search(path) else "no-cache"


def lan_addresses():
    found = set()
    try:
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
            s.connect(("10.255.255.255", 1))  # no packet is sent; this picks the outgoing interface
            found.add(s.getsockname()[0])
    except OSError:
        pass
    try:
        for info in socket.getaddrinfo(socket.gethostname(), None, socket.AF_INET):
            found.add(info[4][0])
    except OSError:
        pass
    return sorted(a for a in found if not a.startswith("127."))


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
                      ".js": "text/javascript", ".data": "application/octet-stream",
                      ".pack": "application/octet-stream"}

    def send_head(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            index = os.path.join(path, "index.html")
            if not self.path.split("?", 1)[0].endswith("/") or not os.path.isfile(index):
                return super().send_head()  # the redirect to NAME/, or a listing
            path = index
        if not os.path.isfile(path):
            return super().send_head()  # 404
        taken = accepted_encodings(self.headers.get("Accept-Encoding"))
        body, coding = path, None
        for name, suffix in (("br", ".br"), ("gzip", ".gz")):
            if name in taken and os.path.isfile(path + suffix):
                body, coding = path + suffix, name
                break
        try:
            f = open(body, "rb")
        except OSError:
            self.send_error(404, "File not found")
            return None
        stat = os.fstat(f.fileno())
        since = self.headers.get("If-Modified-Since")
        if since and "If-None-Match" not in self.headers:
            try:
                if int(stat.st_mtime) <= email.utils.parsedate_to_datetime(since).timestamp():
                    f.close()
                    self.send_response(304)
                    self.send_header("Cache-Control", cache_control(path))
                    self.send_header("Vary", "Accept-Encoding")
                    self.end_headers()
                    return None
            except (TypeError, ValueError, IndexError, OverflowError):
                pass
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        if coding:
            self.send_header("Content-Encoding", coding)
        self.send_header("Content-Length", str(stat.st_size))
        self.send_header("Last-Modified", self.date_time_string(int(stat.st_mtime)))
        self.send_header("Cache-Control", cache_control(path))
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        return f


def main():
    site, host, port = sys.argv[1], sys.argv[2], int(sys.argv[3])
    server = http.server.ThreadingHTTPServer((host, port), functools.partial(Handler, directory=site))
    port = server.server_address[1]  # port 0 asks for any free one
    print(f"serving {site}")
    if host in ("0.0.0.0", ""):
        print(f"  on this machine: http://127.0.0.1:{port}/")
        for address in lan_addresses():
            print(f"  from a phone on the same network: http://{address}:{port}/")
    else:
        print(f"  at http://{host}:{port}/   (WEB_HOST=0.0.0.0 serves the network too)")
    print("Ctrl-C stops it.", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
