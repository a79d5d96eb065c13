"""Text as people write it: non-ASCII output, file names, descriptions and typed
input show as written. Controls are read as wide characters (uidrive --wide),
as the user sees them, not as the bytes the program keeps."""

import shutil
import subprocess
import time

import pytest

from conftest import OUT
from resource_ids import (IDC_CMD, IDC_DESCRIPTION_EDITOR, IDC_LOG_PANE, IDC_OUTPUT, IDC_REFRESH, IDC_RESTART,
    IDC_SCRIPT_LIST, IDM_RUN_SCRIPT, TAB_FIRST_SCRIPT, TAB_SCRIPTS, TAB_SETTINGS, TAB_SYSTEM)
from test_run_road import click_into, type_line

SHOWN = "naïve café ✓ 日本語"


def wide(corvane, *args, **kwargs):
    return corvane.ui("--wide", *args, **kwargs)


def wide_text(corvane, page, control):
    return wide(corvane, "get-text", page, control).rstrip("\n")


def type_wide_line(corvane, page, control, text):
    """Types the characters (keyboards differ, so as the characters they make) and presses Enter."""
    click_into(corvane, page, control)
    wide(corvane, "type", page, control, text)
    subprocess.run(["xdotool", "key", "Return"], check=True)


def wait_wide(corvane, page, control, text, timeout=20000):
    wide(corvane, "wait", timeout, "text", page, control, "contains", text, timeout=timeout / 1000 + 10)
    return wide_text(corvane, page, control)


def listed(corvane):
    """The Scripts list's rows as the user reads them: name, description."""
    corvane.ui("select-tab", TAB_SCRIPTS)
    corvane.ui("click", TAB_SCRIPTS, IDC_REFRESH)
    rows = wide(corvane, "rows", TAB_SCRIPTS, IDC_SCRIPT_LIST).splitlines()[1:]
    return {fields[0]: fields[2] for fields in (row.split("\t") for row in rows)}


def row_rect(corvane, name):
    names = list(listed(corvane))
    return map(int, corvane.ui("row-rect", TAB_SCRIPTS, IDC_SCRIPT_LIST, names.index(name), "label").split())


def run_listed(corvane, name):
    """Chooses the script's row with a real click and runs it; returns its tab."""
    tabs_before = len(corvane.ui("tabs").splitlines())
    left, top, right, bottom = row_rect(corvane, name)
    subprocess.run(["xdotool", "mousemove", str((left + right) // 2), str((top + bottom) // 2), "click", "1"],
                   check=True)
    corvane.ui("post-command", "main", IDM_RUN_SCRIPT)
    corvane.ui("wait", 10000, "page", tabs_before)
    return tabs_before


def edit_description(corvane, name, text):
    """The in-place editor: a click on the row's Description cell, a second one later."""
    left, top, right, bottom = row_rect(corvane, name)
    x, y = left + 170 + 70 + 30, (top + bottom) // 2
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)
    time.sleep(0.8)  # longer than a double-click
    subprocess.run(["xdotool", "click", "1"], check=True)
    corvane.ui("wait", 3000, "visible", TAB_SCRIPTS, IDC_DESCRIPTION_EDITOR)
    shown = wide_text(corvane, TAB_SCRIPTS, IDC_DESCRIPTION_EDITOR)
    wide(corvane, "type", TAB_SCRIPTS, IDC_DESCRIPTION_EDITOR, text)  # replaces the selection
    subprocess.run(["xdotool", "key", "Return"], check=True)
    corvane.ui("wait", 3000, "hidden", TAB_SCRIPTS, IDC_DESCRIPTION_EDITOR)
    return shown


@pytest.fixture
def base(build, tmp_path):
    if build.name == "win-x86":
        pytest.skip("shown in the Linux and the Windows x64 builds")
    base = tmp_path / "base"
    (base / "Scripts").mkdir(parents=True)
    if build.name == "linux":  # the support scripts, as the program folder ships them
        shutil.copytree(OUT / "dist" / "linux" / "Scripts" / "libs", base / "Scripts" / "libs")
    return base


def test_a_script_named_and_described_in_other_letters_is_listed_and_its_description_edits(base, start_corvane):
    script = base / "Scripts" / "café.py"
    script.write_bytes("#Description: für Grüße\r\nprint('hi')\r\n".encode())
    corvane = start_corvane(base)
    assert listed(corvane)["café.py"] == " für Grüße"

    assert edit_description(corvane, "café.py", "Grüße, 世界") == " für Grüße"
    assert script.read_bytes() == "#Description:Grüße, 世界\r\nprint('hi')\r\n".encode()
    assert listed(corvane)["café.py"] == "Grüße, 世界"


def test_output_typed_input_and_the_log_show_as_written(build, base, start_corvane):
    if build.name != "linux":
        pytest.skip("scripts run with the real python3 in the Linux build only")
    (base / "Scripts" / "café.py").write_bytes(
        f"print('{SHOWN}', flush=True)\nline = input('¿nombre? ')\nprint('got', line, len(line))\n".encode())
    corvane = start_corvane(base)
    tab = run_listed(corvane, "café.py")
    assert SHOWN in wait_wide(corvane, tab, IDC_OUTPUT, "¿nombre? ")
    # Typing starts after the output, though its characters take more bytes than
    # one: Backspace rubs out what was typed, and only that is sent.
    click_into(corvane, tab, IDC_OUTPUT)
    wide(corvane, "type", tab, IDC_OUTPUT, "ñandúx")
    subprocess.run(["xdotool", "key", "BackSpace", "Return"], check=True)
    assert "got ñandú 5" in wait_wide(corvane, tab, IDC_OUTPUT, "got ")
    # The log names the script and the line as the user wrote them: 7 bytes in UTF-8 and its line end.
    log = wide_text(corvane, TAB_SYSTEM, IDC_LOG_PANE)
    assert "café.py" in log and "wrote 8:ñandú" in log


# Writes of every length, so that characters of two, three and four bytes are
# cut at every place between reads; a line number shows where a fault is.
FLOOD = """import random, sys, time
random.seed(5)
data = ''.join('%05d é✓日本😀 naïve\\n' % i for i in range(12000)).encode()
at = 0
while at < len(data):
    n = random.randint(1, 9000)
    sys.stdout.buffer.write(data[at:at + n])
    sys.stdout.buffer.flush()
    at += n
    if random.random() < 0.3:
        time.sleep(0.002)
"""


def test_a_flood_cut_at_any_byte_never_shows_a_broken_character(build, base, start_corvane):
    if build.name != "linux":
        pytest.skip("scripts run with the real python3 in the Linux build only")
    (base / "Scripts" / "flood.py").write_text(FLOOD)
    corvane = start_corvane(base)
    tab = run_listed(corvane, "flood.py")
    wide(corvane, "wait", 60000, "text", tab, IDC_RESTART, "contains", "Restart", timeout=70)
    pane = wide_text(corvane, tab, IDC_OUTPUT).replace("\r", "")
    expected = "".join("%05d é✓日本😀 naïve\n" % i for i in range(12000))
    assert "\ufffd" not in pane, pane[max(0, pane.index("\ufffd") - 60):pane.index("\ufffd") + 20]
    assert pane.startswith(expected)


def test_a_shell_tab_shows_a_file_of_utf8_and_sends_typed_lines_as_utf8(build, base, start_corvane):
    (base / "utf8.txt").write_bytes(f"{SHOWN}\n".encode())
    corvane = start_corvane(base)
    corvane.ui("select-tab", TAB_SETTINGS)
    corvane.ui("click", TAB_SETTINGS, IDC_CMD)
    tab = TAB_FIRST_SCRIPT
    corvane.ui("wait", 10000, "page", tab)
    corvane.ui("wait", 10000, "text", tab, IDC_RESTART, "contains", "Stop")
    time.sleep(1)  # the shell's prompt
    shown = base / "utf8.txt"
    type_line(corvane, tab, IDC_OUTPUT, f"cat {shown}" if build.name == "linux" else f"type Z:{shown}".replace("/", "\\"))
    wait_wide(corvane, tab, IDC_OUTPUT, SHOWN)
    type_wide_line(corvane, tab, IDC_OUTPUT, "echo ñandú")
    # 13 bytes: the line in UTF-8 and its line end.
    wait_wide(corvane, TAB_SYSTEM, IDC_LOG_PANE, "wrote 13:echo ñandú")
