#!/usr/bin/python3
"""Serves the browser version's site (build/web/site) as the game needs it: with the
cross-origin isolation headers its threads need, WebAssembly as application/wasm, the
gzip-compressed copy of a file (NAME.gz, written by make_site.py) to a browser that takes
it, and nothing outside the site's folder. Every answer is revalidated by the browser, so
a rebuild is seen at once (the service worker keeps the files for playing offline).

  serve.py [--root SITE] [--host HOST] [--port PORT]

PORT 0 picks a free port. Once it listens, the server prints its address on a line of its
own ("http://localhost:8080/") and serves until it is stopped."""
import argparse
import http.server
import os
import sys
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
    ".json": "application/json",
}


class Handler(http.server.BaseHTTPRequestHandler):
    root = "."
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):  # quiet: the browser's console tells what matters
        pass

    def common_headers(self):
        self.send_header("Cross-Origin-Opener-Policy", "same-origin")
        self.send_header("Cross-Origin-Embedder-Policy", "require-corp")
        self.send_header("Cross-Origin-Resource-Policy", "same-origin")
        self.send_header("Cache-Control", "no-cache")
        self.send_header("X-Content-Type-Options", "nosniff")

    def refuse(self, status, text):
        body = (text + "\n").encode()
        self.send_response(status)
        self.common_headers()
        self.send_header("Content-Type", "text/plain; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        if self.command != "HEAD":
            self.wfile.write(body)

    def file_for(self):
        path = urllib.parse.unquote(urllib.parse.urlsplit(self.path).path)
        if "\0" in path:
            return None
        full = os.path.realpath(os.path.join(self.root, path.lstrip("/")))
        if full != self.root and not full.startswith(self.root + os.sep):
            return None
        if os.path.isdir(full):
            full = os.path.join(full, "index.html")
        return full if os.path.isfile(full) else None

    def do_GET(self):
        name = self.file_for()
        if name is None:
            return self.refuse(404, "not found")
        sent = name
        encoding = None
        accepted = self.headers.get("Accept-Encoding", "")
        if "gzip" in accepted and os.path.isfile(name + ".gz"):
            sent, encoding = name + ".gz", "gzip"
        stat = os.stat(sent)
        modified = self.date_time_string(int(os.stat(name).st_mtime))
        if self.headers.get("If-Modified-Since") == modified:
            self.send_response(304)
            self.common_headers()
            self.send_header("Last-Modified", modified)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.send_response(200)
        self.common_headers()
        self.send_header("Content-Type",
                         TYPES.get(os.path.splitext(name)[1], "application/octet-stream"))
        if encoding:
            self.send_header("Content-Encoding", encoding)
        self.send_header("Vary", "Accept-Encoding")
        self.send_header("Last-Modified", modified)
        self.send_header("Content-Length", str(stat.st_size))
        self.end_headers()
        if self.command == "HEAD":
            return
        with open(sent, "rb") as f:
            while True:
                chunk = f.read(1 << 16)
                if not chunk:
                    break
                try:
                    self.wfile.write(chunk)
                except (BrokenPipeError, ConnectionResetError):
                    return

    do_HEAD = do_GET


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--root", default=os.path.join(here, "..", "..", "..", "build", "web",
                                                       "site"))
    parser.add_argument("--host", default="localhost")
    parser.add_argument("--port", type=int, default=8080)
    args = parser.parse_args()
    Handler.root = os.path.realpath(args.root)
    if not os.path.isfile(os.path.join(Handler.root, "index.html")):
        sys.exit("serve.py: there is no site in " + Handler.root +
                 " (build it: scripts/play.sh --web --no-serve)")
    server = http.server.ThreadingHTTPServer((args.host, args.port), Handler)
    server.daemon_threads = True
    port = server.server_address[1]
    print("http://%s:%d/" % ("localhost" if args.host in ("localhost", "127.0.0.1") else
                             args.host, port), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
