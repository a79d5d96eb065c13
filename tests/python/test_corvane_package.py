"""The companion package `corvane` against the shared block as Corvane's own
code writes and reads it (tests/unit/block_tool, built with the unit tests),
and the listener evillaugh.py with corvane.run()."""

import os
import shutil
import subprocess
import sys
import time
import uuid
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
LIBS = ROOT / "python"
OUT = Path(os.environ.get("CORVANE_OUT", ROOT))
BLOCK_TOOL = OUT / "build" / "unit" / "tests" / "unit" / "block_tool"

pytestmark = pytest.mark.skipif(sys.platform == "win32", reason="the POSIX block lives in /dev/shm")


def run_python(code, block, libs=LIBS, **extra):
    env = dict(os.environ, CORVANE_BLOCK_NAME=block, PYTHONPATH=str(libs), **extra)
    result = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, timeout=60)
    assert result.returncode == 0, result.stderr
    return result.stdout


def tool(*args):
    return subprocess.run([str(BLOCK_TOOL), *map(str, args)], capture_output=True, timeout=30, check=True).stdout


@pytest.fixture
def block():
    """A block made by Corvane's code, with slot 3 marked as the last started."""
    if not BLOCK_TOOL.exists():
        pytest.fail(f"{BLOCK_TOOL} is missing: run tools/build.sh unit first")
    name = f"CorvaneTest{uuid.uuid4().hex[:12]}"
    tool("create", name, 3)
    yield name
    tool("remove", name)


SCRIPT = """
import corvane
corvane.log("ab")
corvane.log("c")

@corvane.counted
def f():
    return 42

@corvane.counted
def g():
    pass

assert f() == 42 and f.__name__ == "f"
f(); g()
print(corvane.slot())
"""


def test_a_script_writes_its_own_area_and_corvane_shows_it(block):
    assert run_python(SCRIPT, block).strip() == "3"
    assert tool("show", block, 3) == b"\r\nLOGFILE:abc\r\nF:f called 2 times\r\nF:g called 1 times"
    assert tool("show", block, 2) == b"\r\nLOGFILE:", "other slots' areas stay empty"


def test_a_later_script_counts_on_and_a_long_log_is_cut_to_its_field(block):
    run_python(SCRIPT, block)
    run_python("import corvane\ncorvane.log('x' * 20000)\ncorvane.log('more')\n"
               "f = corvane.counted(lambda: None)\nf()\n", block)
    shown = tool("show", block, 3)
    log_text = shown.split(b"\r\nF:")[0][len(b"\r\nLOGFILE:"):]
    assert log_text == b"abc" + b"x" * (15000 - 3), "the log fills its 15,000-byte field and stops"
    assert shown.endswith(b"\r\nF:f called 2 times\r\nF:g called 1 times\r\nF:<lambda> called 1 times")


def test_settings_come_from_the_programs_settings_copy(block):
    values = eval(run_python("import corvane\nprint(repr(corvane.settings()))", block))
    assert values["username"] == "ada"
    assert values["pypath"] == "/opt/py/bin/python3"
    assert values["pyversion"] == "3.11.7"
    assert values["keyRESTART"] == "F5"
    assert values["editor_font"] == "Courier New"
    assert values["editor_font_sz"] == 14
    assert values["wincx"] == -5
    assert "loginpass" not in values


def test_outside_corvane_every_call_is_harmless():
    out = run_python("import corvane\n"
                     "corvane.log('nobody reads this')\n"
                     "f = corvane.counted(lambda: 7)\n"
                     "print(corvane.slot(), corvane.settings(), f(), corvane.run('x.py'))\n",
                     f"NoSuchBlock{uuid.uuid4().hex[:8]}")
    assert out.strip() == "None {} 7 False"


def test_a_slot_number_out_of_range_gives_no_slot(block):
    # A block whose last-started field holds garbage must not send writes elsewhere.
    tool("create", block, 77)
    assert run_python("import corvane\ncorvane.log('x')\nprint(corvane.slot())", block).strip() == "None"


def test_the_block_name_is_the_users_own_and_the_same_on_both_sides():
    env = {k: v for k, v in os.environ.items() if k != "CORVANE_BLOCK_NAME"}
    corvanes = subprocess.run([str(BLOCK_TOOL), "name"], env=env, capture_output=True, text=True, timeout=30,
                              check=True).stdout.strip()
    packages = subprocess.run([sys.executable, "-c", "import corvane; print(corvane.block_name())"],
                              env=dict(env, PYTHONPATH=str(LIBS)), capture_output=True, text=True, timeout=60,
                              check=True).stdout.strip()
    assert corvanes == packages == f"VelmarMap-{os.getuid()}"
    # A name given in the environment wins on both sides.
    env["CORVANE_BLOCK_NAME"] = "Chosen"
    assert subprocess.run([str(BLOCK_TOOL), "name"], env=env, capture_output=True, text=True, timeout=30,
                          check=True).stdout.strip() == "Chosen"
    assert run_python("import corvane; print(corvane.block_name())", "Chosen").strip() == "Chosen"


@pytest.mark.parametrize("what", ["another size", "another user's"])
def test_the_package_leaves_a_block_alone_that_is_not_corvanes_of_this_user(block, what):
    path = Path("/dev/shm") / block
    if what == "another size":
        os.truncate(path, 4096 * 200)
    else:
        try:
            os.chown(path, 65534, 65534)
        except PermissionError:
            pytest.skip("only root can give a file to another user")
    before = path.read_bytes()
    assert run_python("import corvane\ncorvane.log('x')\nprint(corvane.slot(), corvane.settings())",
                      block).strip() == "None {}"
    assert path.read_bytes() == before


@pytest.fixture
def listener(tmp_path):
    """evillaugh.py from a Scripts/libs of its own; yields (libs, lines read)."""
    libs = tmp_path / "libs"
    shutil.copytree(LIBS / "corvane", libs / "corvane")
    shutil.copy(LIBS / "evillaugh.py", libs)
    block = f"NoSuchBlock{uuid.uuid4().hex[:8]}"
    env = dict(os.environ, CORVANE_BLOCK_NAME=block)
    child = subprocess.Popen([sys.executable, "-u", str(libs / "evillaugh.py")], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True, env=env)
    first = child.stdout.readline()
    assert first.startswith("listening for corvane.run() requests on 127.0.0.1:"), first
    yield libs, block, child
    child.kill()
    child.wait(timeout=10)


def test_corvane_run_reaches_the_listener_as_one_line_per_request(listener, tmp_path):
    libs, block, child = listener
    listener_file = libs / f".cv_listener_{block}"
    assert oct(listener_file.stat().st_mode & 0o777) == "0o600"
    script = tmp_path / "other script.py"
    out = run_python(f"import corvane\nprint(corvane.run({str(script)!r}), corvane.run('rel.py'))", block,
                     libs=libs)
    assert out.strip() == "True True"
    assert child.stdout.readline() == f"cv_sysexec {script}\n"
    assert child.stdout.readline() == f"cv_sysexec {Path.cwd() / 'rel.py'}\n"


def test_the_listener_refuses_a_request_without_its_token(listener):
    import socket
    libs, block, child = listener
    port = int((libs / f".cv_listener_{block}").read_text().split()[0])
    with socket.create_connection(("127.0.0.1", port)) as connection:
        connection.sendall(b"wrong-token\t/tmp/evil.py\n")
        assert connection.recv(16) == b"no\n"
    out = run_python("import corvane\nprint(corvane.run('/tmp/fine.py'))", block, libs=libs)
    assert out.strip() == "True"
    assert child.stdout.readline() == "cv_sysexec /tmp/fine.py\n", "the refused request printed nothing"


def listener_address(libs, block):
    port, token = (libs / f".cv_listener_{block}").read_text().split()
    return ("127.0.0.1", int(port)), token.encode()


MALFORMED = [
    ("a token that is not ASCII", lambda token: "tökén\t/tmp/evil.py\n".encode()),
    ("a token that is not UTF-8", lambda token: b"\xff\xfe\t/tmp/evil.py\n"),
    ("a path that is not UTF-8", lambda token: token + b"\t/tmp/\xff.py\n"),
    ("no tab", lambda token: token + b"\n"),
    ("an empty path", lambda token: token + b"\t\n"),
    ("a CR in the path", lambda token: token + b"\t/tmp/a\r.py\n"),
    ("a NUL in the path", lambda token: token + b"\t/tmp/a\0.py\n"),
    ("no line end before the limit", lambda token: token + b"\t/" + b"a" * 9000),
    ("no line end before the client stops sending", lambda token: token + b"\t/tmp/half"),
    ("nothing at all", lambda token: b""),
]


def test_the_listener_answers_no_to_malformed_requests_and_serves_on(listener):
    import socket
    libs, block, child = listener
    address, token = listener_address(libs, block)
    for what, request in MALFORMED:
        with socket.create_connection(address, timeout=10) as connection:
            try:
                connection.sendall(request(token))
                connection.shutdown(socket.SHUT_WR)
                reply = connection.recv(16)
            except OSError:
                reply = b""  # an over-long request may be answered and closed before it is sent whole
            assert reply == b"no\n" or (what == "no line end before the limit" and reply == b""), what
    out = run_python("import corvane\nprint(corvane.run('/tmp/fine.py'))", block, libs=libs)
    assert out.strip() == "True", "the listener still serves"
    assert child.stdout.readline() == "cv_sysexec /tmp/fine.py\n", "no malformed request printed anything"


def test_a_client_that_trickles_does_not_hold_the_listener(listener):
    import socket
    import threading
    libs, block, child = listener
    address, token = listener_address(libs, block)
    stop = threading.Event()

    def trickle():
        # One byte every half second, never a line end: each read comes in time.
        with socket.create_connection(address) as connection:
            while not stop.wait(0.5):
                try:
                    connection.sendall(b"x")
                except OSError:
                    return

    dripper = threading.Thread(target=trickle)
    dripper.start()
    try:
        time.sleep(0.5)  # the trickling client is served first
        started = time.monotonic()
        out = run_python("import corvane\nprint(corvane.run('/tmp/after.py'))", block, libs=libs)
        assert out.strip() == "True"
        assert time.monotonic() - started < 10, "served once the slow client's time ran out"
        assert child.stdout.readline() == "cv_sysexec /tmp/after.py\n"
    finally:
        stop.set()
        dripper.join(timeout=10)
