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
password; a known one must give its password. It answers {"token": T}, or 401 with
{"error": ...}. On "POST /game/token/refresh" it trades a known token that has not
expired for a fresh one. Tokens are web tokens as a real site gives them: three
base64url parts (header, claims, HMAC-SHA256 signature) whose claims are "sub" (the
login), "iat" and "exp" (seconds since the epoch) and a random "jti"; they last
"lifetime" seconds (an optional member of the answer, a week unless given; 0 gives
tokens that have expired already). FILE keeps the accounts (salted PBKDF2 hashes),
the signing key and the tokens that have not expired
({"accounts": {login: [salt, hash]}, "key": hex, "tokens": {token: login}}), readable
by its owner alone and replaced whole, so the game server can look tokens up in it.

Store: an answer {"on_sale": CATALOG} on "GET /store/on-sale.json" makes the store's
on-sale document from the game's skins catalogue (skins/catalog.json): every boost and
skin listed, all but the last skin on sale, the last "waiting" with a notice, and a
badge on the first offer on sale.

Log lines: {"method", "path", "version", "headers": [[name, value], ...], "body_hex"}.
"""

import argparse
import base64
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
        # The path exactly as the request line has it: the library reduces a leading
        # "//" to one "/", which would hide a doubled slash the client sent.
        words = self.requestline.split(" ")
        if len(words) == 3:
            self.path = words[1]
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
            answer = sign_in_answer(answer["accounts"], self.path, body, answer.get("lifetime", default_lifetime))
        elif "on_sale" in answer:
            answer = on_sale_answer(answer["on_sale"])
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


default_lifetime = 7 * 24 * 3600  # seconds a token lasts


def read_accounts(path):
    try:
        with open(path) as f:
            kept = json.load(f)
        if isinstance(kept.get("accounts"), dict) and isinstance(kept.get("tokens"), dict):
            if not isinstance(kept.get("key"), str):
                kept["key"] = secrets.token_hex(32)
            return kept
    except (OSError, ValueError, AttributeError):
        pass
    return {"accounts": {}, "key": secrets.token_hex(32), "tokens": {}}


def write_accounts(path, kept):
    temporary = path + ".part"
    descriptor = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(descriptor, "w") as f:
        json.dump(kept, f)
    os.rename(temporary, path)


def json_answer(status, document):
    return {"status": status, "body": json.dumps(document), "headers": {"Content-Type": "application/json"}}


def base64url(data):
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode("ascii")


def compact(document):
    return json.dumps(document, separators=(",", ":")).encode("utf-8")


def make_token(key, login, lifetime):
    now = int(time.time())
    signed = base64url(compact({"alg": "HS256", "typ": "JWT"})) + "." + base64url(
        compact({"sub": login, "iat": now, "exp": now + int(lifetime), "jti": secrets.token_hex(8)})
    )
    signature = hmac.new(bytes.fromhex(key), signed.encode("ascii"), hashlib.sha256).digest()
    return signed + "." + base64url(signature)


def token_expiry(token):
    """The "exp" claim of one of the site's own tokens, 0 when it cannot be read."""
    try:
        claims = token.split(".")[1]
        claims = json.loads(base64.urlsafe_b64decode(claims + "=" * (-len(claims) % 4)))
        return int(claims["exp"])
    except (IndexError, ValueError, KeyError, TypeError):
        return 0


def live(token):
    return token_expiry(token) > time.time()


def give_token(kept, login, lifetime):
    # Tokens that have expired are dropped, so the game server refuses them too.
    kept["tokens"] = {t: who for t, who in kept["tokens"].items() if live(t)}
    token = make_token(kept["key"], login, lifetime)
    kept["tokens"][token] = login
    return token


def sign_in_answer(path, request_path, body, lifetime):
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
            if not isinstance(token, str) or token not in kept["tokens"] or not live(token):
                return json_answer(401, {"error": "Please sign in again."})
            fresh = give_token(kept, kept["tokens"][token], lifetime)
            write_accounts(path, kept)
            return json_answer(200, {"token": fresh})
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
        token = give_token(kept, login, lifetime)
        write_accounts(path, kept)
        return json_answer(200, {"token": token})


def on_sale_answer(catalogue_path):
    try:
        with open(catalogue_path) as f:
            catalogue = json.load(f)
        boosts = [offer["id"] for offer in catalogue.get("boosts", [])]
        skins = [offer["id"] for offer in catalogue["skins"]]
    except (OSError, ValueError, KeyError, TypeError, AttributeError):
        return {"status": 404, "body": "no catalogue"}
    listed = boosts + skins
    products = boosts + skins[:-1]
    document = {"products": products, "listed": listed}
    if skins:
        document["waiting"] = {skins[-1]: "Arrives with the winter fair."}
    if products:
        document["badges"] = {products[0]: {"text": "new", "tone": "ember"}}
    return json_answer(200, document)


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
