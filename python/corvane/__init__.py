"""Talk back to Corvane from a script it runs.

Corvane publishes a named shared block. At import time this package finds the
run slot that Corvane started last (the script's own, since Corvane writes it
just before the launch) and from then on writes into that slot's area:

    import corvane
    corvane.log("text")          # appended to the log that the Logs button shows
    @corvane.counted             # the Logs button shows how often it was called
    def step(): ...
    corvane.slot()               # the run slot, or None outside Corvane
    corvane.settings()           # Corvane's settings as a dict
    corvane.run(path)            # asks a listening Corvane to run another script

Outside Corvane (no block) every call does nothing and slot() is None.
"""

import functools
import os
import socket
import struct
import sys

from . import _layout as L

__all__ = ["log", "counted", "slot", "settings", "run", "available"]

_ENCODING = "mbcs" if sys.platform == "win32" else "utf-8"


def _open_block(name):
    """The block as a writable mmap, or None when no Corvane made it."""
    import mmap
    try:
        if sys.platform == "win32":
            import ctypes
            kernel32 = ctypes.WinDLL("kernel32", use_last_error=True)
            kernel32.OpenFileMappingW.restype = ctypes.c_void_p
            handle = kernel32.OpenFileMappingW(0xF001F, False, name)  # FILE_MAP_ALL_ACCESS
            if not handle:
                return None  # mmap with a tag name would make a new, empty block
            kernel32.CloseHandle(ctypes.c_void_p(handle))
            return mmap.mmap(-1, L.BLOCK_SIZE, tagname=name)
        path = os.path.join("/dev/shm", name.lstrip("/"))
        with open(path, "r+b") as f:
            status = os.fstat(f.fileno())
            if status.st_uid != os.geteuid() or status.st_size != L.BLOCK_SIZE:
                return None  # not Corvane's block of this user: another user made it, or another program
            return mmap.mmap(f.fileno(), L.BLOCK_SIZE)
    except (OSError, ValueError):
        return None


def block_name():
    """The block's name: CORVANE_BLOCK_NAME when set, else the user's own, as
    Corvane names it ("VelmarMap" on Windows, where names are per session, and
    "VelmarMap-<uid>" elsewhere)."""
    name = os.environ.get("CORVANE_BLOCK_NAME")
    if name:
        return name
    return "VelmarMap" if sys.platform == "win32" else f"VelmarMap-{os.getuid()}"


_block = _open_block(block_name())
_slot = None
if _block is not None:
    (_last,) = struct.unpack_from("<I", _block, L.LAST_STARTED)
    if _last < L.SLOT_COUNT:
        _slot = _last


def available():
    """True when this script runs under Corvane and has a slot area."""
    return _slot is not None


def slot():
    """The run slot this script belongs to, or None outside Corvane."""
    return _slot


def _area():
    return L.SLOT_AREA_SIZE * _slot


def _text(raw):
    return raw.split(b"\0", 1)[0].decode(_ENCODING, "replace")


def log(text):
    """Appends text to this run's log; what does not fit the field is dropped."""
    if _slot is None:
        return
    start = _area() + L.LOG_OFFSET
    field = _block[start:start + L.LOG_SIZE]
    used = field.find(b"\0")
    if used < 0:
        return  # the field is full
    data = str(text).encode(_ENCODING, "replace")[:L.LOG_SIZE - used]
    _block[start + used:start + used + len(data)] = data
    if used + len(data) < L.LOG_SIZE:
        _block[start + used + len(data)] = 0


def _count(name):
    """Adds one to the counter called name (entries 1 to 99; entry 0 is unused)."""
    if _slot is None:
        return
    key = name.encode(_ENCODING, "replace")[:L.COUNTER_NAME_SIZE - 1]
    table = _area() + L.COUNTERS_OFFSET
    for k in range(1, L.COUNTER_COUNT):
        at = table + k * L.COUNTER_SIZE
        entry = _block[at:at + L.COUNTER_NAME_SIZE].split(b"\0", 1)[0]
        if not entry:
            _block[at:at + L.COUNTER_NAME_SIZE] = key.ljust(L.COUNTER_NAME_SIZE, b"\0")
            struct.pack_into("<I", _block, at + L.COUNTER_NAME_SIZE, 1)
            return
        if entry == key:
            (count,) = struct.unpack_from("<I", _block, at + L.COUNTER_NAME_SIZE)
            struct.pack_into("<I", _block, at + L.COUNTER_NAME_SIZE, (count + 1) & 0xFFFFFFFF)
            return
    # The table is full: the call is not counted.


def counted(function):
    """Decorator: every call of the function is counted under its name."""
    name = function.__name__

    @functools.wraps(function)
    def wrapper(*args, **kwargs):
        _count(name)
        return function(*args, **kwargs)

    return wrapper


def settings():
    """Corvane's settings as they were when it started, keyed as in its
    settings file, plus the interpreter version "pyversion". Empty outside
    Corvane."""
    if _block is None:
        return {}
    base = L.SETTINGS_OFFSET
    values = {}
    for key, offset, size in L.SETTINGS_TEXTS:
        values[key] = _text(_block[base + offset:base + offset + size])
    for key, offset in L.SETTINGS_NUMBERS:
        (values[key],) = struct.unpack_from("<i", _block, base + offset)
    return values


def listener_file():
    """Where the listener leaves its port and the token that requests carry:
    beside this package, named after the block, readable by this user only."""
    libs = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    return os.path.join(libs, f".cv_listener_{block_name()}")


def run(path):
    """Asks Corvane's listener (started with the "?" button) to run the script at
    path: a script open in a tab is stopped or started again there, any other is
    opened in a new tab. True when the listener took the request."""
    path = os.path.abspath(os.fspath(path))
    if "\n" in path or "\r" in path:
        return False
    try:
        with open(listener_file(), encoding="utf-8") as f:
            port, token = f.read().split()
        with socket.create_connection(("127.0.0.1", int(port)), timeout=5) as connection:
            connection.sendall(f"{token}\t{path}\n".encode("utf-8"))
            return connection.recv(16).startswith(b"ok")
    except (OSError, ValueError):
        return False

