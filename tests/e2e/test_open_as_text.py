"""Edit opens a script as text on Linux: with the desktop's default application
for text/plain, else $VISUAL, else $EDITOR; when none can start, the user is
told and the log says so."""

import os
import shutil
import stat
import time

import pytest

from conftest import OUT
from resource_ids import IDC_EDIT, IDC_LOG_PANE, IDOK, MESSAGE_TEXT, TAB_SYSTEM
from test_script_runs import run_script, wait_pane, write

ENTRY = "corvane-test-editor.desktop"


def executable(path, text):
    path.write_text(text)
    path.chmod(path.stat().st_mode | stat.S_IXUSR)
    return path


@pytest.fixture
def desktop(build, tmp_path, monkeypatch):
    """A desktop of the test's own: xdg-mime answers from a file, and a recorder
    program notes each file it is asked to open, under the name it was started as."""
    if build.name != "linux":
        pytest.skip("the Linux desktop's openers")
    tools = tmp_path / "tools"
    tools.mkdir()
    opened = tmp_path / "opened.txt"
    default = tmp_path / "text-plain-default"
    executable(tools / "xdg-mime", f'#!/bin/sh\n[ "$*" = "query default text/plain" ] && cat "{default}"\nexit 0\n')
    recorder = executable(tools / "recorder", f'#!/bin/sh\necho "$CORVANE_OPENER $*" >> "{opened}"\n')
    applications = tmp_path / "share" / "applications"
    applications.mkdir(parents=True)
    (applications / ENTRY).write_text(
        f"[Desktop Entry]\nType=Application\nName=Test editor\nExec=env CORVANE_OPENER=entry {recorder} --new %F\n")
    monkeypatch.setenv("PATH", f"{tools}:{os.environ['PATH']}")
    monkeypatch.setenv("XDG_DATA_HOME", str(tmp_path / "share"))
    monkeypatch.delenv("VISUAL", raising=False)
    monkeypatch.delenv("EDITOR", raising=False)
    return {"default": default, "opened": opened, "recorder": recorder}


@pytest.fixture
def base(desktop, tmp_path):
    base = tmp_path / "base"
    shutil.copytree(OUT / "dist" / "linux" / "Scripts" / "libs", base / "Scripts" / "libs")
    return base


def edit(corvane, name):
    script = write(corvane.base, name, "print('ran')\n")
    tab = run_script(corvane, name)
    wait_pane(corvane, tab, "ended(runtime:")
    corvane.ui("click", tab, IDC_EDIT, 0)
    return script


def opened(desktop, timeout=10):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if desktop["opened"].exists() and desktop["opened"].read_text():
            return desktop["opened"].read_text().splitlines()
        time.sleep(0.1)
    return []


@pytest.mark.parametrize("default, visual, editor, opener", [
    (ENTRY, "", "", "entry --new"),                    # the text/plain default, even for a .py
    ("", "visual", "editor", "visual"),                # no default: $VISUAL
    ("", "", "editor", "editor"),                      # then $EDITOR
    ("missing.desktop", "", "editor", "editor"),       # a default whose entry is not there
    ("../share/x.desktop", "visual", "", "visual"),    # the query's answer is only a name
])
def test_edit_opens_the_script_with_the_first_text_opener_there(desktop, base, start_corvane, monkeypatch,
                                                                 default, visual, editor, opener):
    desktop["default"].write_text(default + "\n" if default else "")
    for variable, name in (("VISUAL", visual), ("EDITOR", editor)):
        if name:
            # A program and its options, as these variables hold them.
            monkeypatch.setenv(variable, f"env CORVANE_OPENER={name} {desktop['recorder']}")
    corvane = start_corvane(base)
    script = edit(corvane, "tool.py")
    assert opened(desktop) == [f"{opener} {script}"]


def test_edit_with_no_text_opener_says_so(desktop, base, start_corvane):
    desktop["default"].write_text("")
    corvane = start_corvane(base)
    script = edit(corvane, "tool.py")
    corvane.ui("wait", 10000, "page", "dialog:Corvane")
    message = corvane.text("dialog:Corvane", MESSAGE_TEXT)
    assert str(script) in message and "VISUAL" in message
    corvane.ui("click", "dialog:Corvane", IDOK)
    assert f"nothing could open {script}" in corvane.text(TAB_SYSTEM, IDC_LOG_PANE)
    assert not desktop["opened"].exists()
