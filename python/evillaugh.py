"""Corvane's sysexec listener.

Waits for requests that scripts make with corvane.run(path) and prints one line
"cv_sysexec <path>" per request; Corvane reads the lines and runs the scripts.

Requests come over a TCP connection to 127.0.0.1 only. The port and a random
token go into a file beside the corvane package that only this user can read;
a request is "<token>\\t<path>\\n" and is answered "ok" or "no".
"""

import os
import secrets
import socket
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corvane  # noqa: E402

ACCEPT_WAIT = 1.0  # seconds between checks that Corvane is still there
REQUEST_LIMIT = 8192


def publish(port, token):
    path = corvane.listener_file()
    temporary = f"{path}.{os.getpid()}"
    descriptor = os.open(temporary, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o600)
    with os.fdopen(descriptor, "w", encoding="utf-8") as f:
        f.write(f"{port} {token}\n")
    os.replace(temporary, path)
    return path


def withdraw(path, token):
    try:
        with open(path, encoding="utf-8") as f:
            mine = f.read().split()[1:] == [token]
        if mine:
            os.remove(path)
    except (OSError, IndexError):
        pass


def read_request(connection):
    data = b""
    while b"\n" not in data and len(data) < REQUEST_LIMIT:
        part = connection.recv(REQUEST_LIMIT)
        if not part:
            break
        data += part
    return data.split(b"\n", 1)[0].decode("utf-8", "replace")


def serve(server, token):
    parent = os.getppid()
    while True:
        if os.getppid() != parent:
            return  # Corvane is gone
        try:
            connection, _ = server.accept()
        except socket.timeout:
            continue
        with connection:
            connection.settimeout(5)
            try:
                given, _, path = read_request(connection).partition("\t")
                good = secrets.compare_digest(given, token) and path and "\r" not in path
                if good:
                    print(f"cv_sysexec {path}", flush=True)
                connection.sendall(b"ok\n" if good else b"no\n")
            except OSError:
                continue


def main():
    token = secrets.token_hex(16)
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as server:
        server.bind(("127.0.0.1", 0))
        server.listen(8)
        server.settimeout(ACCEPT_WAIT)
        port = server.getsockname()[1]
        path = publish(port, token)
        print(f"listening for corvane.run() requests on 127.0.0.1:{port}", flush=True)
        try:
            serve(server, token)
        except (BrokenPipeError, KeyboardInterrupt):
            pass
        finally:
            withdraw(path, token)


if __name__ == "__main__":
    main()
