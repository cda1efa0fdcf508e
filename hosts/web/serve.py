#!/usr/bin/env python3
"""Serves the web build's folder of static files on 127.0.0.1, as a web host should for the
game: the isolation headers its threads need (so the page has no need of the service worker's
help for them), the right types for .wasm and the manifest, gzip for what asks for it and gains
from it, and no caching by the browser beyond the service worker's own.
Usage: serve.py SITE_DIR [--port N] [--ready-file FILE]   (port 0: any free one; the address is
printed, and written to FILE when given, once the server listens)"""
import argparse
import gzip
import http.server
import os
import sys
import threading

TYPES = {".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
         ".js": "text/javascript", ".data": "application/octet-stream", ".json": "application/json"}
# Already compressed (pictures, sounds, fonts' own tables): gzip would only cost time.
COMPRESSIBLE = {".js", ".wasm", ".html", ".json", ".webmanifest", ".data", ".css"}


class Site(http.server.SimpleHTTPRequestHandler):
    gzipped = {}   # path -> (mtime, bytes), shared by the server's threads
    lock = threading.Lock()

    def end_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        self.send_header("Cache-Control", "no-cache")
        super().end_headers()

    def guess_type(self, path):
        return TYPES.get(os.path.splitext(path)[1]) or super().guess_type(path)

    def log_message(self, format, *args):
        pass   # a game's requests are not news

    def do_GET(self):
        path = self.translate_path(self.path)
        if os.path.isdir(path):
            path = os.path.join(path, "index.html")
        extension = os.path.splitext(path)[1]
        if (extension not in COMPRESSIBLE or "gzip" not in self.headers.get("Accept-Encoding", "")
                or not os.path.isfile(path)):
            return super().do_GET()
        mtime = os.path.getmtime(path)
        with Site.lock:
            cached = Site.gzipped.get(path)
        if not cached or cached[0] != mtime:
            with open(path, "rb") as f:
                cached = (mtime, gzip.compress(f.read(), 6))
            with Site.lock:
                Site.gzipped[path] = cached
        body = cached[1]
        self.send_response(200)
        self.send_header("Content-Type", self.guess_type(path))
        self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Vary", "Accept-Encoding")
        self.end_headers()
        self.wfile.write(body)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def handle_error(self, request, client_address):
        # A page closed while a file was on its way is no fault of the server's.
        if not isinstance(sys.exc_info()[1], (ConnectionError, BrokenPipeError)):
            super().handle_error(request, client_address)


def main():
    parser = argparse.ArgumentParser(description="Serve the web build on 127.0.0.1.")
    parser.add_argument("site")
    parser.add_argument("--port", type=int, default=8080)
    parser.add_argument("--ready-file")
    options = parser.parse_args()
    if not os.path.isdir(options.site):
        sys.exit("serve: %s is not a folder" % options.site)
    handler = lambda *a, **k: Site(*a, directory=options.site, **k)
    server = Server(("127.0.0.1", options.port), handler)
    address = "http://127.0.0.1:%d/" % server.server_address[1]
    print("Crustaroo is served at " + address, flush=True)
    if options.ready_file:
        with open(options.ready_file + ".part", "w") as f:
            f.write(address)
        os.replace(options.ready_file + ".part", options.ready_file)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
