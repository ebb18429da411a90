#!/usr/bin/env python3
"""A small HTTPS server for the updater's tests, on 127.0.0.1 only.

Serves the files below --root and writes one line per connection ("CONNECT")
and per request ("GET <path>") to --log. Prints "PORT <n>" once it listens on
a free port. Paths beginning with a special folder are answered specially:

  /404/<p>       404 Not Found
  /500/<p>       500 Internal Server Error
  /redirect/<p>  302 to /<p>
  /cut/<p>       a Content-Length beyond <p>'s size, half of <p>, then close
  /slow/<p>      <p> after --slow seconds

The server ends by itself after --lifetime seconds, whatever happens.
"""
import argparse
import http.server
import os
import ssl
import sys
import threading
import time


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--cert", required=True)
    parser.add_argument("--key", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--slow", type=float, default=5.0)
    parser.add_argument("--lifetime", type=float, default=300.0)
    args = parser.parse_args()
    root = os.path.realpath(args.root)
    lock = threading.Lock()

    def log(line):
        with lock, open(args.log, "a") as out:
            out.write(line + "\n")

    class Handler(http.server.BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"

        def log_message(self, *a):
            pass

        def send_body(self, status, body, length=None):
            self.send_response(status)
            self.send_header("Content-Length", str(len(body) if length is None else length))
            self.end_headers()
            self.wfile.write(body)

        def file(self, path):
            full = os.path.realpath(os.path.join(root, path.lstrip("/")))
            if not full.startswith(root + os.sep) or not os.path.isfile(full):
                return None
            with open(full, "rb") as f:
                return f.read()

        def do_GET(self):
            path = self.path.split("?", 1)[0]
            log("GET " + path)
            head, _, rest = path.lstrip("/").partition("/")
            if head == "404":
                return self.send_body(404, b"not found")
            if head == "500":
                return self.send_body(500, b"broken")
            if head == "redirect":
                self.send_response(302)
                self.send_header("Location", "/" + rest)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            if head == "slow":
                time.sleep(args.slow)
                path = "/" + rest
            body = self.file(rest if head == "cut" else path)
            if body is None:
                return self.send_body(404, b"not found")
            if head == "cut":
                self.send_body(200, body[: len(body) // 2], len(body) + 1000)
                self.wfile.flush()
                self.close_connection = True
                return
            self.send_body(200, body)

    class Server(http.server.ThreadingHTTPServer):
        daemon_threads = True

        def get_request(self):
            sock, address = self.socket.accept()
            log("CONNECT")
            return sock, address

        def finish_request(self, request, client_address):
            try:
                tls = context.wrap_socket(request, server_side=True)
            except (ssl.SSLError, OSError):
                return
            self.RequestHandlerClass(tls, client_address, self)

        def handle_error(self, request, client_address):
            pass

    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(args.cert, args.key)
    server = Server(("127.0.0.1", 0), Handler)
    threading.Timer(args.lifetime, os._exit, args=(0,)).start()
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    sys.exit(main())
