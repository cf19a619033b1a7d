#!/usr/bin/env python3
"""A small HTTPS server for the tests: answers from a JSON file, records every request.

Usage: https_server.py CERT KEY DIR
Prints the port it listens on (127.0.0.1), then serves until killed.
DIR/responses.json maps a path to {"status": int, "body_hex": str} or {"hang": true};
each request is appended to DIR/requests.jsonl as {"path", "headers"}.
"""
import http.server
import json
import os
import ssl
import sys
import threading
import time

cert, key, folder = sys.argv[1:4]
lock = threading.Lock()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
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
        self.send_response(answer["status"])
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(cert, key)
server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
