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
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import corvane  # noqa: E402

ACCEPT_WAIT = 1.0  # seconds between checks that Corvane is still there
REQUEST_LIMIT = 8192
REQUEST_DEADLINE = 3.0  # seconds a connection may take in all, however it trickles (corvane.run waits 5)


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


def read_request(connection, deadline):
    """The request's line as bytes, or None when it did not come whole (no line
    end within REQUEST_LIMIT bytes or before the deadline)."""
    data = b""
    while b"\n" not in data:
        left = deadline - time.monotonic()
        if left <= 0 or len(data) >= REQUEST_LIMIT:
            return None
        connection.settimeout(left)
        part = connection.recv(REQUEST_LIMIT - len(data))
        if not part:
            return None
        data += part
    return data.split(b"\n", 1)[0]


def requested_path(line, token):
    """The path a well-formed request with the right token asks for, else None.
    Everything is compared as bytes: a request is whatever a client sent."""
    if line is None:
        return None
    given, tab, path = line.partition(b"\t")
    if not tab or not secrets.compare_digest(given, token.encode("ascii")):
        return None
    try:
        path = path.decode("utf-8")
    except UnicodeDecodeError:
        return None
    if not path or "\r" in path or "\0" in path:
        return None
    return path


def answer(connection, token):
    deadline = time.monotonic() + REQUEST_DEADLINE
    path = requested_path(read_request(connection, deadline), token)
    if path is not None:
        print(f"cv_sysexec {path}", flush=True)
    connection.settimeout(max(deadline - time.monotonic(), 0.1))
    connection.sendall(b"ok\n" if path is not None else b"no\n")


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
            try:
                answer(connection, token)
            except OSError:  # the client went, or its time ran out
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
