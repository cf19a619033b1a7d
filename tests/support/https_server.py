#!/usr/bin/env python3
"""A small HTTPS server for the tests: answers from a JSON file, records every request.

Usage: https_server.py CERT KEY DIR [--make-cert] [--control PORT]
Prints the port it listens on (127.0.0.1), then serves until killed.
DIR/responses.json maps a path to {"status": int, "body_hex": str, "headers": [[name, value]],
"delay_ms": int} (the last two optional) or {"hang": true};
each request is appended to DIR/requests.jsonl as {"path", "headers"}, but for
GET /warm-up, which a test process sends first where its first handshake is
slow (Wine's), and which is answered 204.
Every connection serves one request: nothing a test asked can carry into the next.

--make-cert: first makes CERT and KEY, a certificate for localhost and 127.0.0.1.
--control PORT: for a test process that cannot read this one's output or end it
(a Windows test under Wine, which hands a Unix program no pipe and no handle):
connects to 127.0.0.1:PORT and sends the port there instead, and serves until
that connection closes.
"""
import http.server
import json
import os
import socket
import ssl
import subprocess
import sys
import threading
import time

cert, key, folder = sys.argv[1:4]
options = sys.argv[4:]
lock = threading.Lock()

if "--make-cert" in options:
    # RSA: Wine's certificate functions cannot check an ECDSA signature.
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj", "/CN=localhost",
                    "-addext", "subjectAltName=DNS:localhost,IP:127.0.0.1", "-keyout", key, "-out", cert], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        if self.path == "/warm-up":
            self.send_response(204)
            self.send_header("Connection", "close")
            self.end_headers()
            self.close_connection = True
            return
        with lock:
            with open(os.path.join(folder, "requests.jsonl"), "a") as log:
                log.write(json.dumps({"path": self.path, "headers": [[k, v] for k, v in self.headers.items()]}) + "\n")
        try:
            with open(os.path.join(folder, "responses.json")) as f:
                answer = json.load(f).get(self.path)
        except (OSError, ValueError):
            answer = None
        if answer is None:
            answer = {"status": 404, "body_hex": ""}
        if answer.get("hang"):
            time.sleep(60)
            return
        body = bytes.fromhex(answer["body_hex"])
        time.sleep(answer.get("delay_ms", 0) / 1000)
        self.send_response(answer["status"])
        for name, value in answer.get("headers", []):
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        self.close_connection = True

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
if "--control" not in options:
    print(server.server_address[1], flush=True)
    server.serve_forever()
else:
    control = socket.create_connection(("127.0.0.1", int(options[options.index("--control") + 1])))
    control.sendall(b"%d\n" % server.server_address[1])
    threading.Thread(target=server.serve_forever, daemon=True).start()
    while control.recv(1):
        pass
    os._exit(0)
