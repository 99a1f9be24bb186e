"""A small HTTPS (or plain HTTP) server for the update tests, on 127.0.0.1.

Prints "PORT <n>" once it listens. Paths:
  /files/NAME             the file NAME from --root
  /truncated/NAME         announces NAME's whole length, sends half of it, closes
  /status/CODE/NAME       NAME's bytes with the status CODE (an error page)
  /slow/NAME              NAME's whole length announced, then 4 KiB every 50 ms
  /trickle/NAME           NAME's whole length announced, then one byte every 2 s
  /endless                zeros without end and without a length
  /huge                   announces 3 GiB, then zeros
  /silent                 accepts and never answers
  /redirect-plain/NAME    redirects to the same file over plain http
  /redirect/NAME          redirects to /files/NAME on this server
"""
import argparse
import http.server
import os
import ssl
import sys
import threading
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, format, *args):
        pass

    def read_file(self, name):
        path = os.path.join(self.server.root, os.path.basename(name))
        with open(path, "rb") as f:
            return f.read()

    def send_body(self, code, body, length=None):
        self.send_response(code)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        parts = self.path.lstrip("/").split("/")
        try:
            if parts[0] == "files":
                self.send_body(200, self.read_file(parts[1]))
            elif parts[0] == "truncated":
                body = self.read_file(parts[1])
                self.send_body(200, body[: len(body) // 2], length=len(body))
            elif parts[0] == "slow":
                body = self.read_file(parts[1])
                self.send_response(200)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                for start in range(0, len(body), 4096):
                    self.wfile.write(body[start:start + 4096])
                    self.wfile.flush()
                    time.sleep(0.05)
            elif parts[0] == "trickle":
                body = self.read_file(parts[1])
                self.send_response(200)
                self.send_header("Content-Length", str(len(body)))
                self.end_headers()
                for start in range(len(body)):
                    self.wfile.write(body[start:start + 1])
                    self.wfile.flush()
                    time.sleep(2)
            elif parts[0] == "status":
                self.send_body(int(parts[1]), self.read_file(parts[2]))
            elif parts[0] == "endless":
                self.send_response(200)
                self.end_headers()
                chunk = bytes(1 << 16)
                while True:
                    self.wfile.write(chunk)
            elif parts[0] == "huge":
                self.send_response(200)
                self.send_header("Content-Length", str(3 << 30))
                self.end_headers()
                chunk = bytes(1 << 16)
                while True:
                    self.wfile.write(chunk)
            elif parts[0] == "silent":
                while True:
                    time.sleep(1)
            elif parts[0] == "redirect-plain":
                self.send_response(302)
                self.send_header("Location", "http://127.0.0.1:%d/files/%s" % (self.server.server_address[1], parts[1]))
                self.send_header("Content-Length", "0")
                self.end_headers()
            elif parts[0] == "redirect":
                self.send_response(302)
                self.send_header("Location", "/files/%s" % parts[1])
                self.send_header("Content-Length", "0")
                self.end_headers()
            else:
                self.send_body(404, b"<html><body>Not Found</body></html>")
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            pass


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    server = http.server.ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    server.root = args.root
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    # Ends with the test: its standard input closes when the test goes.
    threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
    server.serve_forever()


if __name__ == "__main__":
    main()
