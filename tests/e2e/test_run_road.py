"""The road of one run: a tab whose child is fed typed lines, stopped, restarted and closed."""

import shutil
import subprocess
import time

import pytest

from conftest import descendants
from resource_ids import (IDC_CMD, IDC_LOG_PANE, IDC_OUTPUT, IDC_RESTART, TAB_FIRST_SCRIPT, TAB_SCRIPTS,
    TAB_SETTINGS, TAB_SYSTEM)


def click_into(corvane, page, control):
    """A real mouse click into a control, so that real key presses go there."""
    left, top, right, bottom = map(int, corvane.ui("screen-rect", page, control).split())
    subprocess.run(["xdotool", "mousemove", str((left + right) // 2), str((top + bottom) // 2), "click", "1"],
                   check=True)
    time.sleep(0.2)


def type_line(corvane, page, control, text):
    click_into(corvane, page, control)
    subprocess.run(["xdotool", "type", "--delay", "20", text], check=True)
    subprocess.run(["xdotool", "key", "Return"], check=True)


def test_shell_tab_runs_typed_commands_and_stops(build, start_corvane, screenshot, monkeypatch):
    monkeypatch.setenv("SHELL", "/bin/sh")
    corvane = start_corvane()
    corvane.ui("select-tab", TAB_SETTINGS)
    corvane.ui("click", TAB_SETTINGS, IDC_CMD)  # "Cmd"
    corvane.ui("wait", 10000, "page", TAB_FIRST_SCRIPT)
    corvane.ui("wait", 10000, "text", TAB_FIRST_SCRIPT, IDC_RESTART, "contains", "Stop")

    type_line(corvane, TAB_FIRST_SCRIPT, IDC_OUTPUT, "echo corvane-ok")
    corvane.ui("wait", 10000, "text", TAB_FIRST_SCRIPT, IDC_OUTPUT, "contains", "corvane-ok\r\n")
    assert "wrote 16:echo corvane-ok" in corvane.text(TAB_SYSTEM, IDC_LOG_PANE)
    screenshot(f"{build.name}-shell-tab")

    corvane.ui("click", TAB_FIRST_SCRIPT, IDC_RESTART)  # stop
    corvane.ui("wait", 10000, "text", TAB_FIRST_SCRIPT, IDC_RESTART, "equals", "F5 Restart")
    pane = corvane.text(TAB_FIRST_SCRIPT, IDC_OUTPUT)
    assert "corvane-ok" not in pane, "a stop empties the pane"
    assert "ended(runtime:" in pane

    corvane.ui("click", TAB_FIRST_SCRIPT, IDC_RESTART)  # start again
    corvane.ui("wait", 10000, "text", TAB_FIRST_SCRIPT, IDC_RESTART, "equals", "F5 Stop")
    if build.name == "linux":
        assert shell_children(corvane.process.pid), "the shell runs as Corvane's child"
    # The tab's own "x" closes it and ends its child.
    tab = corvane.ui("tabs").splitlines()[TAB_FIRST_SCRIPT].split("\t")
    right, top = int(tab[4]), int(tab[3])
    subprocess.run(["xdotool", "mousemove", str(right - 8), str(top + 9), "click", "1"], check=True)
    corvane.ui("wait", 10000, "no-page", TAB_FIRST_SCRIPT)
    corvane.ui("wait", 5000, "tab", TAB_SCRIPTS)  # closing the tab on show shows the Scripts page
    assert len(corvane.ui("tabs").splitlines()) == TAB_FIRST_SCRIPT
    if build.name == "linux":
        assert not shell_children(corvane.process.pid)


def test_shell_tab_starts_the_systems_cmd_not_one_in_the_current_folder(build, start_corvane, tmp_path):
    if build.name == "linux":
        pytest.skip("the Linux build's shell is $SHELL by its full path")
    base = tmp_path / "base"
    base.mkdir()
    # A planted cmd.exe in the current folder (the Scripts folder the catalogue
    # opens): the driver, which prints its usage when started without a command.
    (base / "Scripts").mkdir()
    shutil.copy(build.uidrive[-1], base / "Scripts" / "cmd.exe")
    corvane = start_corvane(base)
    corvane.ui("select-tab", TAB_SETTINGS)
    corvane.ui("click", TAB_SETTINGS, IDC_CMD)
    corvane.ui("wait", 10000, "page", TAB_FIRST_SCRIPT)
    type_line(corvane, TAB_FIRST_SCRIPT, IDC_OUTPUT, "echo corvane-ok")
    corvane.ui("wait", 10000, "text", TAB_FIRST_SCRIPT, IDC_OUTPUT, "contains", "corvane-ok\r\n")
    assert "uidrive" not in corvane.text(TAB_FIRST_SCRIPT, IDC_OUTPUT)
    assert corvane.ui("tabs").splitlines()[TAB_FIRST_SCRIPT].split("\t")[1].strip() == "cmd"  # the label stays


def shell_children(pid):
    """The /bin/sh processes in Corvane's process tree."""
    return descendants(pid, lambda args: args.startswith("/bin/sh"))
