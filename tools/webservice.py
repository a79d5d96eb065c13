#!/usr/bin/env python3
"""A small stand-in for Corvane's web service, for tests and for hosting your own.

Serves, under its root:
  authorize.php?user=&pass=...   the login: a JSON welcome text and the account's scripts
  register.php                   a registration page
  downloadscript.php?user=&pass=&name=   a script's zip archive
  dumps/logdump.php?err=...      (POST) a crash report
  CorvaneUpdater.exe             the updater
  anything else                  a file of DATA/static (GitHub-style archives, README files)

DATA holds accounts.json ({"name": {"password": "...", "welcome": "..."}}),
scripts.json ([{"name", "version", "description", "forum", "category", "owner"}]),
scripts/NAME.zip, CorvaneUpdater.exe and static/. Every request is appended to
DATA/requests.log as one JSON line; crash reports go to DATA/crashreports.log.

Some paths help tests: test/bytes?n=N answers N bytes, test/truncated announces
more bytes than it sends, and a root of ROOT/fault/KIND/ spoils every answer
under it: KIND 404 (not found), truncate (half the body, then the connection
closes), oversize (a body of 20,000,001 bytes). --rate slows the answers down
to that many bytes a second.

    python3 tools/webservice.py DATA [--port 8080] [--tls CERT KEY] [--rate BYTES]

prints "listening on http(s)://127.0.0.1:PORT/" once it is ready. Point Corvane
at it with the line "service:http://127.0.0.1:PORT/" in settings/webservice.txt.
"""
import argparse
import hashlib
import http.server
import json
import ssl
import sys
import threading
import time
import urllib.parse
from pathlib import Path

GUEST = ("guest", "tarnwise")


def login_digest(user, password):
    """The digest Corvane stores: MD5 of "k9" password "e9" and the URL-encoded user name."""
    encoded = urllib.parse.quote_plus(user, safe="-_.~")
    return hashlib.md5(f"k9{password}e9{encoded}".encode()).hexdigest()


class Service(http.server.BaseHTTPRequestHandler):
    data: Path
    rate = 0
    lock = threading.Lock()
    fault = None

    def log_message(self, *args):
        pass

    def record(self, name, entry):
        with self.lock, open(self.data / name, "a", encoding="utf-8") as log:
            log.write(json.dumps(entry) + "\n")

    def answer(self, status, body, kind="application/octet-stream"):
        announced = len(body)
        if self.fault == "404":
            status, body = 404, b"not found"
            announced = len(body)
        elif self.fault == "truncate":
            body = body[:len(body) // 2]
            self.close_connection = True
        elif self.fault == "oversize":
            body = b"{" + b" " * 20_000_000
            announced = len(body)
        self.send_response(status)
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(announced))
        self.end_headers()
        step = max(1, self.rate // 20) if self.rate else len(body) or 1
        for start in range(0, len(body), step):
            self.wfile.write(body[start:start + step])
            if self.rate:
                self.wfile.flush()
                time.sleep(0.05)

    def split_fault(self, path):
        """Takes a "fault/KIND/" prefix off path and remembers KIND."""
        if path.startswith("fault/") and path.count("/") >= 2:
            _, self.fault, path = path.split("/", 2)
        return path

    def account(self, query):
        """The account whose name and digest the query carries, or None."""
        user, digest = query.get("user", [""])[0], query.get("pass", [""])[0]
        accounts = json.loads((self.data / "accounts.json").read_text()) if (self.data / "accounts.json").exists() else {}
        if user == GUEST[0]:
            if digest == GUEST[1]:  # the guest account's stored pass is the guest password itself
                return user, {}
            password = GUEST[1]
        elif user in accounts:
            password = accounts[user]["password"]
        else:
            return None
        return (user, accounts.get(user, {})) if digest == login_digest(user, password) else None

    def do_GET(self):
        url = urllib.parse.urlsplit(self.path)
        path = self.split_fault(url.path.lstrip("/"))
        query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        self.record("requests.log", {"method": "GET", "path": path, "query": query,
                                     "agent": self.headers.get("User-Agent", "")})
        if path == "authorize.php":
            return self.authorize(query)
        if path == "register.php":
            return self.answer(200, b"<html><body>Register</body></html>", "text/html")
        if path == "downloadscript.php":
            name = query.get("name", [""])[0]
            if not self.account(query) or not name or "/" in name or "\\" in name or name.startswith("."):
                return self.answer(403, b"forbidden", "text/plain")
            return self.send_file(self.data / "scripts" / f"{name}.zip")
        if path == "CorvaneUpdater.exe":
            return self.send_file(self.data / "CorvaneUpdater.exe")
        if path == "test/bytes":
            return self.answer(200, b"x" * int(query.get("n", ["0"])[0]))
        if path == "test/truncated":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"y" * 1000)
            self.wfile.flush()
            self.close_connection = True
            return None
        static = (self.data / "static").resolve()
        target = (static / path).resolve()
        if static not in target.parents:
            return self.answer(404, b"not found", "text/plain")
        return self.send_file(target)

    def do_POST(self):
        url = urllib.parse.urlsplit(self.path)
        path = self.split_fault(url.path.lstrip("/"))
        length = int(self.headers.get("Content-Length", "0") or 0)
        body = self.rfile.read(min(length, 1 << 20)).decode("utf-8", "replace")
        query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        self.record("requests.log", {"method": "POST", "path": path, "query": query, "body": body})
        if path == "dumps/logdump.php":
            self.record("crashreports.log", {"err": query.get("err", [""])[0], "form": urllib.parse.parse_qs(body)})
            return self.answer(200, b"ok", "text/plain")
        return self.answer(404, b"not found", "text/plain")

    def send_file(self, path):
        if not path.is_file():
            return self.answer(404, b"not found", "text/plain")
        return self.answer(200, path.read_bytes())

    def authorize(self, query):
        found = self.account(query)
        if not found:
            reply = {"welcome": "Wrong user name or password", "logindata": 0}
        else:
            user, account = found
            scripts = json.loads((self.data / "scripts.json").read_text()) if (self.data / "scripts.json").exists() else []
            mine = [s for s in scripts if s.get("owner", user) in (user, "*")]
            # Corvane reads each script's members in name order: name, sort key, description, forum, version.
            apps = [{"a_name": s["name"], "b_sort": s.get("category", ""),
                     "c_description": urllib.parse.quote_plus(s.get("description", "")),
                     "d_forum": s.get("forum", ""), "e_version": str(s.get("version", "1.0"))} for s in mine]
            reply = {"apps": apps, "logindata": 1, "username": user,
                     "welcome": account.get("welcome", f"Welcome {user}. You have {len(apps)} apps.")}
        return self.answer(200, json.dumps(reply).encode(), "application/json")


def main():
    parser = argparse.ArgumentParser(description="Stand-in for Corvane's web service.")
    parser.add_argument("data", type=Path)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--bind", default="127.0.0.1")
    parser.add_argument("--tls", nargs=2, metavar=("CERT", "KEY"))
    parser.add_argument("--rate", type=int, default=0, help="bytes a second (default: as fast as it goes)")
    args = parser.parse_args()
    Service.data = args.data.resolve()
    Service.rate = args.rate
    server = http.server.ThreadingHTTPServer((args.bind, args.port), Service)
    scheme = "http"
    if args.tls:
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(*args.tls)
        server.socket = context.wrap_socket(server.socket, server_side=True)
        scheme = "https"
    print(f"listening on {scheme}://{args.bind}:{server.server_address[1]}/", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    sys.exit(main())
