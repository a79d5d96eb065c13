"""Scripts talk back (the Linux build with the real python3): the companion
package's log and counters shown by Logs, the last-started slot, the listener
and corvane.run(), the run history list and the typed-line history."""

import os
import re
import struct
import subprocess
import time
from pathlib import Path

import pytest

from conftest import Corvane
from test_run_road import click_into, type_line
from test_script_runs import builds_linux_only, corvane, run_script, wait_pane, write  # noqa: F401
from resource_ids import (IDC_ARGS, IDC_HISTORY_LIST, IDC_LISTENER, IDC_LOGS, IDC_LOG_PANE, IDC_OUTPUT,
    IDC_RESTART, TAB_NOTHING, TAB_SYSTEM)

LAST_STARTED = 412080


def last_started_slot():
    name = os.environ.get("CORVANE_BLOCK_NAME", "VelmarMap")
    with open(f"/dev/shm/{name}", "rb") as block:
        block.seek(LAST_STARTED)
        return struct.unpack("<I", block.read(4))[0]


def pane_text(corvane, tab):
    """The output pane's text; its CR LF line ends read as LF."""
    return corvane.text(tab, IDC_OUTPUT)


_restarted = []


@pytest.fixture(autouse=True)
def _end_restarted_instances():
    yield
    while _restarted:
        _restarted.pop().kill()


def restart(corvane):
    """Closes Corvane and starts it again on the same base folder."""
    corvane.close()
    again = Corvane(corvane.build, corvane.base)
    _restarted.append(again)
    again.base = corvane.base
    return again


TALKER = """import sys, corvane
@corvane.counted
def f():
    pass
if sys.argv[1:] != ['quiet']:
    corvane.log('abc')
    f(); f()
print('slot', corvane.slot(), 'done', flush=True)
"""


def test_logs_show_what_the_script_wrote_and_a_restart_empties_its_area(corvane):
    write(corvane.base, "talker.py", TALKER)
    tab = run_script(corvane, "talker.py")
    wait_pane(corvane, tab, "ended(runtime:")
    corvane.ui("click", tab, IDC_LOGS)  # Logs
    wait_pane(corvane, tab, "called 2 times")
    assert pane_text(corvane, tab).endswith("\nLOGFILE:abc\nF:f called 2 times")

    corvane.ui("set-text", tab, IDC_ARGS, "quiet")
    corvane.ui("click", tab, IDC_RESTART)  # the run ended: Restart starts it again
    wait_pane(corvane, tab, "ended(runtime:")
    corvane.ui("click", tab, IDC_LOGS)
    corvane.ui("wait", 5000, "text", tab, IDC_OUTPUT, "contains", "LOGFILE:")
    pane = pane_text(corvane, tab)
    assert pane.endswith(" ms)\nLOGFILE:") and "abc" not in pane, pane


def test_each_run_writes_its_own_area_and_the_last_started_slot_is_the_second(corvane):
    for name in ("first.py", "second.py"):
        write(corvane.base, name,
              "import sys, time, corvane\nimport os\n"
              f"corvane.log('{name}')\nprint('slot', corvane.slot(), flush=True)\ntime.sleep(60)\n")
    first = run_script(corvane, "first.py")
    wait_pane(corvane, first, "slot 0")
    second = run_script(corvane, "second.py")
    wait_pane(corvane, second, "slot 1")
    assert last_started_slot() == 1
    for tab, name in ((first, "first.py"), (second, "second.py")):
        corvane.ui("select-tab", tab)
        corvane.ui("click", tab, IDC_LOGS)
        wait_pane(corvane, tab, "LOGFILE:")
        assert pane_text(corvane, tab).endswith(f"\nLOGFILE:{name}")


def test_the_listener_toggles_an_open_script_and_opens_another(corvane, screenshot):
    target = write(corvane.base, "target.py", "import time\nprint('target running', flush=True)\ntime.sleep(60)\n")
    other = write(corvane.base, "sub/other.py", "print('other ran')\n")
    caller = write(corvane.base, "caller.py",
                   "import sys, corvane\nfor path in sys.argv[1:]:\n    print(path, corvane.run(path))\n")
    corvane.ui("select-tab", TAB_NOTHING)
    corvane.ui("click", TAB_NOTHING, IDC_LISTENER)  # "?": start the listener
    corvane.ui("wait", 20000, "text", TAB_SYSTEM, IDC_LOG_PANE, "contains", "listening for corvane.run() requests")

    target_tab = run_script(corvane, "target.py")
    wait_pane(corvane, target_tab, "target running")
    caller_tab = run_script(corvane, "caller.py")
    wait_pane(corvane, caller_tab, "ended(runtime:")
    corvane.ui("set-text", caller_tab, IDC_ARGS, f"{target} {other}")
    corvane.ui("click", caller_tab, IDC_RESTART)
    wait_pane(corvane, caller_tab, f"{other} True")

    # The running target was stopped in its tab ...
    corvane.ui("wait", 10000, "text", target_tab, IDC_RESTART, "equals", "F5 Restart")
    # ... and the other script opened in a new tab and ran.
    other_tab = caller_tab + 1
    corvane.ui("wait", 10000, "page", other_tab)
    wait_pane(corvane, other_tab, "other ran")
    log = corvane.text(TAB_SYSTEM, IDC_LOG_PANE)
    assert f"yo {target}" in log and f"found {target_tab}" in log and f"yo {other}" in log and "new" in log
    screenshot("talk_back_listener")

    # A second request for the stopped target starts it again.
    subprocess.run(["python3", "-c", f"import corvane; corvane.run({str(target)!r})"], check=True,
                   env=dict(os.environ, PYTHONPATH=str(corvane.base / "Scripts" / "libs")))
    wait_pane(corvane, target_tab, "target running")
    corvane.ui("wait", 10000, "text", target_tab, IDC_RESTART, "equals", "F5 Stop")


def test_the_history_grows_one_line_per_run_and_lists_the_newest_400(corvane, screenshot):
    history = corvane.base / "settings" / "corvane_hist.txt"
    old = "".join(f"old{i}.py|{1700000000 + i}|{i - 250}\r\n" for i in range(500)) + "broken.py|1700009999\r\n"
    history.write_text(old, newline="")
    write(corvane.base, "h.py", "print('hi')\n")
    start = int(time.time())
    tab = run_script(corvane, "h.py")
    wait_pane(corvane, tab, "ended(runtime:")
    corvane.ui("click", tab, IDC_RESTART)  # run it again in its tab
    wait_pane(corvane, tab, "ended(runtime:")
    added = history.read_bytes().decode()[len(old):].splitlines()
    assert len(added) == 1, "a restart in its tab is not a new history line"
    name, when, run_id = added[0].split("|")
    assert name == "h.py" and start - 2 <= int(when) <= time.time() + 2 and re.fullmatch(r"-?\d+", run_id)

    # The file was written after the start: the list holds only this session's
    # run, marked as its tab's run.
    rows = corvane.ui("rows", TAB_SYSTEM, IDC_HISTORY_LIST).splitlines()
    assert rows[0] == "count\t1"
    assert rows[1].startswith("h.py\t") and rows[1].endswith(" Stopped"), rows[1]

    write(corvane.base, "busy.py", "import time\nprint('busy', flush=True)\ntime.sleep(60)\n")
    busy = run_script(corvane, "busy.py")
    wait_pane(corvane, busy, "busy")
    rows = corvane.ui("rows", TAB_SYSTEM, IDC_HISTORY_LIST).splitlines()
    assert rows[1].startswith("busy.py\t") and rows[1].endswith(" Running"), rows[1]
    corvane.ui("select-tab", TAB_SYSTEM)
    screenshot("talk_back_history")

    corvane = restart(corvane)
    rows = corvane.ui("rows", TAB_SYSTEM, IDC_HISTORY_LIST).splitlines()
    assert rows[0] == "count\t400"
    names = [r.split("\t")[0] for r in rows[1:]]
    assert names[:4] == ["busy.py", "h.py", "old499.py", "old498.py"]
    assert not rows[1].endswith(("Running", "Stopped")), "no slot carries a run id of an earlier session"
    assert names[-1] == "old102.py", "the two-field line took no entry"


def test_typed_lines_are_remembered_walked_with_the_arrows_and_kept(corvane):
    echo = "while True:\n    print('got', input(), flush=True)\n"
    write(corvane.base, "echo.py", echo)
    tab = run_script(corvane, "echo.py")
    for line in ("dir", "cls", "dir"):
        type_line(corvane, tab, IDC_OUTPUT, line)
        wait_pane(corvane, tab, f"got {line}")
    commands = corvane.base / "settings" / "shellcommands.txt"
    assert commands.read_bytes().replace(b"\r", b"").split(b"\n")[:-1] == [b"dir", b"cls", b"dir"]

    def after_keys(*keys):
        click_into(corvane, tab, IDC_OUTPUT)
        subprocess.run(["xdotool", "key", *keys], check=True)
        time.sleep(0.3)
        pane = pane_text(corvane, tab)
        return pane[pane.rindex("got dir") + len("got dir"):].lstrip("\n")

    assert after_keys("Up") == "dir"
    assert after_keys("Up") == "cls"
    assert after_keys("Up", "Up") == "dir"  # the oldest, and no further
    assert after_keys("Down", "Down", "Down") == ""
    corvane.ui("click", tab, IDC_RESTART)  # stop

    corvane = restart(corvane)
    tab = run_script(corvane, "echo.py")
    click_into(corvane, tab, IDC_OUTPUT)
    subprocess.run(["xdotool", "key", "Up", "Up"], check=True)
    time.sleep(0.3)
    subprocess.run(["xdotool", "key", "Return"], check=True)
    wait_pane(corvane, tab, "got cls")
    assert commands.read_bytes().replace(b"\r", b"").split(b"\n")[:-1] == [b"dir", b"cls", b"dir", b"cls"]
