#!/usr/bin/env python3
"""The loopback test website that every web test shares (tests/support/test_site.h starts it).

It listens on 127.0.0.1 at a port the system picks, plain http or TLS, and answers
from a routes file that the test rewrites whenever it likes (read again on every
request), so each test registers the answers it needs per method and path. Every
request is appended to a log, one JSON object a line, before it is answered.

  test_site.py --port-file F --routes R --log L [--cert C --key K]

Routes file: a JSON object whose keys are "METHOD /path" (the path as the client
sent it, query included) or "METHOD *" for any path, each mapped to an answer:
  status   (int, 200)            body (text, "")       headers (object of texts)
  delay    (seconds before answering, 0)
  raw      (text sent as it is instead of a proper answer; each character one byte)
  close    (true: close the connection without answering)
  accounts (a file: the site's sign-in, see below)
Unknown paths answer 404 with the body "no route".

Sign-in: an answer {"accounts": FILE} on "POST /game/password-sign-in" takes the JSON
body's login and password. A login it has not seen becomes an account with that
password; a known one must give its password. It answers {"token": T} with a fresh
random token, or 401 with {"error": ...}. On "POST /game/token/refresh" it answers a
known token with itself. FILE keeps the accounts (salted PBKDF2 hashes) and the
tokens ({"accounts": {login: [salt, hash]}, "tokens": {token: login}}), readable by
its owner alone and replaced whole, so the game server can look tokens up in it.

Log lines: {"method", "path", "version", "headers": [[name, value], ...], "body_hex"}.
"""

import argparse
import hashlib
import hmac
import http.server
import json
import os
import socketserver
import secrets
import ssl
import sys
import threading
import time

log_lock = threading.Lock()


class handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def log_message(self, format, *args):  # quiet: the request log is the record
        pass

    def __getattr__(self, name):
        # Any method the client sends (GET, POST, and whatever else it passes on).
        if name.startswith("do_"):
            return self.serve
        raise AttributeError(name)

    def serve(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        entry = {
            "method": self.command,
            "path": self.path,
            "version": self.request_version,
            "headers": [[k, v] for k, v in self.headers.items()],
            "body_hex": body.hex(),
        }
        with log_lock:
            with open(self.server.log_path, "a") as log:
                log.write(json.dumps(entry) + "\n")
        answer = self.find_answer()
        if "accounts" in answer:
            answer = sign_in_answer(answer["accounts"], self.path, body)
        if answer.get("delay"):
            time.sleep(float(answer["delay"]))
        if answer.get("close"):
            self.close_connection = True
            return
        if "raw" in answer:
            self.wfile.write(answer["raw"].encode("latin-1"))
            self.wfile.flush()
            self.close_connection = True
            return
        payload = answer.get("body", "").encode("utf-8")
        self.send_response(int(answer.get("status", 200)))
        headers = answer.get("headers", {})
        for name, value in headers.items():
            self.send_header(name, value)
        if "Content-Length" not in headers:
            self.send_header("Content-Length", str(len(payload)))
        self.end_headers()
        self.wfile.write(payload)

    def find_answer(self):
        try:
            with open(self.server.routes_path) as f:
                routes = json.load(f)
        except (OSError, ValueError):
            routes = {}
        for key in (self.command + " " + self.path, self.command + " *"):
            if key in routes:
                return routes[key]
        return {"status": 404, "body": "no route"}


def hashed(password, salt):
    return hashlib.pbkdf2_hmac("sha256", password.encode("utf-8"), bytes.fromhex(salt), 100000).hex()


def read_accounts(path):
    try:
        with open(path) as f:
            kept = json.load(f)
        if isinstance(kept.get("accounts"), dict) and isinstance(kept.get("tokens"), dict):
            return kept
    except (OSError, ValueError, AttributeError):
        pass
    return {"accounts": {}, "tokens": {}}


def write_accounts(path, kept):
    temporary = path + ".part"
    descriptor = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(descriptor, "w") as f:
        json.dump(kept, f)
    os.rename(temporary, path)


def json_answer(status, document):
    return {"status": status, "body": json.dumps(document), "headers": {"Content-Type": "application/json"}}


def sign_in_answer(path, request_path, body):
    try:
        asked = json.loads(body.decode("utf-8"))
        if not isinstance(asked, dict):
            raise ValueError
    except ValueError:
        return json_answer(400, {"error": "The sign-in was not understood."})
    with log_lock:
        kept = read_accounts(path)
        if request_path.startswith("/game/token/refresh"):
            token = asked.get("token")
            if isinstance(token, str) and token in kept["tokens"]:
                return json_answer(200, {"token": token})
            return json_answer(401, {"error": "Please sign in again."})
        login, password = asked.get("login"), asked.get("password")
        if not isinstance(login, str) or not isinstance(password, str) or not login.strip() or not password:
            return json_answer(400, {"error": "Give a name and a password."})
        login = login.strip()
        account = kept["accounts"].get(login)
        if account is None:
            salt = secrets.token_hex(16)
            kept["accounts"][login] = [salt, hashed(password, salt)]
        elif not hmac.compare_digest(account[1], hashed(password, account[0])):
            return json_answer(401, {"error": "That name and password do not match."})
        token = secrets.token_urlsafe(32)
        kept["tokens"][token] = login
        write_accounts(path, kept)
        return json_answer(200, {"token": token})


class server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port-file", required=True)
    parser.add_argument("--routes", required=True)
    parser.add_argument("--log", required=True)
    parser.add_argument("--cert")
    parser.add_argument("--key")
    args = parser.parse_args()

    site = server(("127.0.0.1", 0), handler)
    site.routes_path = args.routes
    site.log_path = args.log
    if args.cert:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(args.cert, args.key)
        site.socket = context.wrap_socket(site.socket, server_side=True)
    # The port appears whole or not at all: the fixture polls for the file.
    temporary = args.port_file + ".part"
    with open(temporary, "w") as f:
        f.write(str(site.server_address[1]))
    os.rename(temporary, args.port_file)
    try:
        site.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
