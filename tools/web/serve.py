#!/usr/bin/env python3
"""Serves the web site and prints the addresses to open it at. Loopback by default; on all
interfaces (host 0.0.0.0) a phone on the same network can open the game.

    serve.py SITE_DIR HOST PORT   (PORT 0: any free port)
"""
import functools
import http.server
import socket
import sys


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
                      ".js": "text/javascript", ".data": "application/octet-stream"}

    def end_headers(self):
        # Always revalidate, so a new build is seen at once; the service worker keeps it offline.
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()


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
