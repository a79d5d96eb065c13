"""Scripts run from the Scripts page with the real python3 (the Linux build)."""

import os
import re
import shutil
import subprocess
import time
from pathlib import Path

import pytest

from conftest import OUT, descendants
from test_run_road import click_into, type_line
from resource_ids import (IDC_ALL, IDC_ARGS, IDC_STATUS_MIDDLE, IDC_CHOICE_LIST, IDC_CHOOSE_PYTHON, IDC_DEBUG, IDC_LOG_PANE,
    IDC_OUTPUT, IDC_REFRESH, IDC_RESTART, IDC_SCRIPT_LIST, IDC_TABSTRIP, IDM_RUN_SCRIPT, IDNO, IDOK, MESSAGE_TEXT,
    TAB_FIRST_SCRIPT, TAB_SCRIPTS, TAB_SETTINGS, TAB_SYSTEM)


@pytest.fixture
def builds_linux_only(build):
    if build.name != "linux":
        pytest.skip("scripts run with the real python3 in the Linux build only")


def write(base, name, text):
    path = base / "Scripts" / name
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text)
    return path


def row_of(corvane, name):
    rows = corvane.ui("rows", TAB_SCRIPTS, IDC_SCRIPT_LIST).splitlines()[1:]
    for index, row in enumerate(rows):
        if row.split("\t")[0] == name:
            return index
    raise AssertionError(f"{name} is not listed: {rows}")


def run_script(corvane, name):
    """Right-click the script's row and choose Run from its menu; returns the new tab's index."""
    corvane.ui("select-tab", TAB_SCRIPTS)
    corvane.ui("click", TAB_SCRIPTS, IDC_REFRESH)  # Refresh: the test wrote new files
    tabs_before = len(corvane.ui("tabs").splitlines())
    left, top, right, bottom = map(int, corvane.ui("row-rect", TAB_SCRIPTS, IDC_SCRIPT_LIST, row_of(corvane, name), "label").split())
    subprocess.run(["xdotool", "mousemove", str((left + right) // 2), str((top + bottom) // 2),
                    "click", "1", "click", "3"], check=True)
    corvane.ui("wait", 5000, "page", "dialog:", check=False)  # nothing to wait for on most hosts
    time.sleep(0.3)
    subprocess.run(["xdotool", "key", "Down", "Down", "Return"], check=True)
    corvane.ui("wait", 10000, "page", tabs_before)
    return tabs_before


def wait_pane(corvane, tab, text, timeout=20000):
    corvane.ui("wait", timeout, "text", tab, IDC_OUTPUT, "contains", text)
    return corvane.text(tab, IDC_OUTPUT)


@pytest.fixture
def corvane(builds_linux_only, start_corvane, tmp_path, monkeypatch):
    # Children must get UTF-8 streams whatever the user set.
    monkeypatch.setenv("PYTHONIOENCODING", "latin-1")
    # A program folder as it ships: the support scripts are in Scripts/libs.
    base = tmp_path / "base"
    shutil.copytree(OUT / "dist" / "linux" / "Scripts" / "libs", base / "Scripts" / "libs")
    shutil.copytree(OUT / "dist" / "linux" / "settings", base / "settings")
    instance = start_corvane(base)
    instance.base = base
    return instance


def test_output_streams_into_the_pane_and_the_run_ends_with_its_runtime(corvane):
    write(corvane.base, "slow.py", "import time\nprint('first', flush=True)\ntime.sleep(1.5)\nprint('second')\n")
    tab = run_script(corvane, "slow.py")
    wait_pane(corvane, tab, "first")
    assert "second" not in corvane.text(tab, IDC_OUTPUT), "output shows while the script still runs"
    assert corvane.text(tab, IDC_RESTART) == "F5 Stop"
    pane = wait_pane(corvane, tab, "ended(runtime:")
    assert re.search(r"first\s+second\s+slow\.py ended\(runtime:\d+\.\d ms\)$", pane)
    corvane.ui("wait", 5000, "text", tab, IDC_RESTART, "equals", "F5 Restart")


def test_restart_stops_a_running_script_and_debug_runs_it_under_the_debugger(corvane):
    script = write(corvane.base, "loop.py",
                   "import sys, time\nprint('args', sys.argv[1:], flush=True)\ntime.sleep(60)\n")
    tab = run_script(corvane, "loop.py")
    wait_pane(corvane, tab, "args []")
    corvane.ui("click", tab, IDC_RESTART)  # restart while running: only stops
    corvane.ui("wait", 10000, "text", tab, IDC_RESTART, "equals", "F5 Restart")
    pane = corvane.text(tab, IDC_OUTPUT)
    assert "args" not in pane and "loop.py ended(runtime:" in pane

    corvane.ui("set-text", tab, IDC_ARGS, "one two")
    corvane.ui("click", tab, IDC_RESTART)  # the next restart starts again, with the Args text
    pane = wait_pane(corvane, tab, "args ['one', 'two']")
    assert "ended(runtime:" not in pane, "a start empties the pane first"
    corvane.ui("click", tab, IDC_RESTART)
    corvane.ui("wait", 10000, "text", tab, IDC_RESTART, "equals", "F5 Restart")

    corvane.ui("click", tab, IDC_DEBUG)  # debug
    wait_pane(corvane, tab, "(cvdb)")
    libs = corvane.base / "Scripts" / "libs" / "qv_debugger.py"
    log = corvane.text(TAB_SYSTEM, IDC_LOG_PANE)
    assert f"-u -W ignore {libs} {script} started" in log  # the Args text follows on the child's command line
    type_line(corvane, tab, IDC_OUTPUT, "c")
    wait_pane(corvane, tab, "args ['one', 'two']")


def test_typed_lines_reach_the_script_and_the_clear_marker_empties_the_pane(corvane):
    write(corvane.base, "ask.py",
          "name = input('name? ')\nprint('hello', name)\nprint('__CVCLEARWINDOW', flush=True)\n"
          "import time; time.sleep(0.5)\nprint('after the clear')\n")
    tab = run_script(corvane, "ask.py")
    wait_pane(corvane, tab, "name? ")
    type_line(corvane, tab, IDC_OUTPUT, "Ada")
    pane = wait_pane(corvane, tab, "after the clear")
    assert "hello Ada" not in pane and "__CVCLEARWINDOW" not in pane
    assert "wrote 4:Ada" in corvane.text(TAB_SYSTEM, IDC_LOG_PANE)


def test_a_paste_larger_than_the_pipe_into_a_script_that_never_reads_leaves_the_window_answering(corvane):
    write(corvane.base, "deaf.py", "import time\nprint('deaf', flush=True)\ntime.sleep(120)\n")
    tab = run_script(corvane, "deaf.py")
    wait_pane(corvane, tab, "deaf")
    # 70 KB pasted after the output (more than a pipe holds), then Enter sends it.
    corvane.ui("paste", tab, IDC_OUTPUT, 70 * 1024)
    corvane.ui("type", tab, IDC_OUTPUT, "\r", timeout=10)
    rounds = [float(ms) for ms in corvane.ui("latency", tab, IDC_OUTPUT, 5, timeout=10).split()]
    assert len(rounds) == 5 and max(rounds) < 1000, rounds
    corvane.ui("click", tab, IDC_RESTART, timeout=10)  # Stop
    corvane.ui("wait", 10000, "text", tab, IDC_RESTART, "equals", "F5 Restart")
    assert "deaf.py ended(runtime:" in corvane.text(tab, IDC_OUTPUT)
    assert not descendants(corvane.process.pid, lambda args: "deaf.py" in args)


def test_a_run_ends_with_its_script_though_a_program_it_started_in_a_session_of_its_own_holds_the_output(corvane):
    write(corvane.base, "leaver.py",
          "import subprocess, sys\n"
          "p = subprocess.Popen(['setsid', sys.executable, '-c', 'import time; time.sleep(60)'])\n"
          "print('left', p.pid, flush=True)\n")
    tab = run_script(corvane, "leaver.py")
    pane = wait_pane(corvane, tab, "left")
    left = int(re.search(r"left (\d+)", pane).group(1))
    try:
        corvane.ui("wait", 10000, "text", tab, IDC_RESTART, "equals", "F5 Restart")
        assert "leaver.py ended(runtime:" in corvane.text(tab, IDC_OUTPUT)
        assert "holds its output open; the run ends here" in corvane.text(TAB_SYSTEM, IDC_LOG_PANE)
        os.kill(left, 0)  # still there, holding the pipe: the run ended without it
    finally:
        os.kill(left, 9)


def test_a_missing_module_is_offered_once(corvane):
    write(corvane.base, "needs_cv2.py", "import cv2\n")
    tab = run_script(corvane, "needs_cv2.py")
    corvane.ui("wait", 20000, "page", "dialog:Missing module")
    question = corvane.text("dialog:Missing module", MESSAGE_TEXT)
    assert "'cv2'" in question and "opencv-python" in question
    corvane.ui("click", "dialog:Missing module", IDNO)
    wait_pane(corvane, tab, "ended(runtime:")
    assert "No module named 'cv2'" in corvane.text(tab, IDC_OUTPUT)
    time.sleep(1)
    corvane.ui("wait", 100, "no-page", "dialog:Missing module")  # asked once
    assert "pip version indexer" not in corvane.text(TAB_SYSTEM, IDC_LOG_PANE)  # "No" asks pip nothing


def test_other_files_run_through_their_runner_and_requirements_through_pip(corvane):
    write(corvane.base, "LOUD.PY", "print('loud', 6 * 7)\n")
    write(corvane.base, "noext", "#!/usr/bin/env python3\nprint('no extension ran')\n")
    write(corvane.base, "requirements.txt", "pip\n")
    corvane.ui("select-tab", TAB_SCRIPTS)
    corvane.ui("check", TAB_SCRIPTS, IDC_ALL, 1)  # "All": list every file
    for name, expected in [("LOUD.PY", "loud 42"), ("noext", "no extension ran"),
                           ("requirements.txt", "Requirement already satisfied: pip")]:
        tab = run_script(corvane, name)
        wait_pane(corvane, tab, expected, timeout=60000)
    log = corvane.text(TAB_SYSTEM, IDC_LOG_PANE)
    # The words of each run as the log shows them (quoted only where they need it).
    assert re.search(r'/qv_runccode\.py \S*/LOUD\.PY\s+started', log)
    assert re.search(r'-m pip install -r \S*/requirements\.txt\s+started', log)


def test_twenty_runs_at_most_and_closing_a_tab_ends_its_child(corvane):
    for i in range(21):
        write(corvane.base, f"s{i:02}.py", f"import time\nprint('run {i}', flush=True)\ntime.sleep(120)\n")
    corvane.ui("select-tab", TAB_SCRIPTS)
    corvane.ui("click", TAB_SCRIPTS, IDC_REFRESH)
    for i in range(21):
        # A real click chooses the row; the Run command is what its menu item sends.
        left, top, right, bottom = map(int, corvane.ui("row-rect", TAB_SCRIPTS, IDC_SCRIPT_LIST, row_of(corvane, f"s{i:02}.py"),
                                                       "label").split())
        subprocess.run(["xdotool", "mousemove", str((left + right) // 2), str((top + bottom) // 2), "click", "1"],
                       check=True)
        corvane.ui("post-command", "main", IDM_RUN_SCRIPT)
        corvane.ui("wait", 10000, "page", TAB_FIRST_SCRIPT + i)
        corvane.ui("select-tab", TAB_SCRIPTS)
    for i in range(20):
        wait_pane(corvane, TAB_FIRST_SCRIPT + i, f"run ")
    assert "All 20 run slots are in use" in corvane.text(TAB_FIRST_SCRIPT + 20, IDC_OUTPUT)
    assert len(python_children(corvane)) == 20

    close_a_shown_run_tab(corvane, TAB_FIRST_SCRIPT + 20)
    assert len(python_children(corvane)) == 19

    # The tab that found no slot takes the freed one on Restart and runs its script.
    waiting = TAB_FIRST_SCRIPT + 19
    corvane.ui("select-tab", waiting)
    corvane.ui("click", waiting, IDC_RESTART)
    wait_pane(corvane, waiting, "run 20")
    assert "All 20 run slots" not in corvane.text(waiting, IDC_OUTPUT)
    corvane.ui("wait", 10000, "text", waiting, IDC_RESTART, "equals", "F5 Stop")
    assert len(python_children(corvane)) == 20

    # With every slot taken again a new tab waits; Enter in its Args box runs it,
    # with the Args text, once a slot is free.
    write(corvane.base, "late.py", "import sys\nprint('late', sys.argv[1:], flush=True)\n")
    tab = run_script(corvane, "late.py")
    assert "All 20 run slots are in use" in corvane.text(tab, IDC_OUTPUT)
    corvane.ui("set-text", tab, IDC_ARGS, "x y")
    press_enter_in(corvane, tab, IDC_ARGS)
    time.sleep(1)
    assert "late" not in corvane.text(tab, IDC_OUTPUT), "no slot is free yet"
    close_a_shown_run_tab(corvane, tab)
    tab -= 1  # the tabs after the closed one moved down
    corvane.ui("select-tab", tab)
    press_enter_in(corvane, tab, IDC_ARGS)
    wait_pane(corvane, tab, "late ['x', 'y']")


def close_a_shown_run_tab(corvane, last):
    """Closes the first run tab the strip shows (it scrolls with so many) with its "x"."""
    corvane.ui("select-tab", TAB_SCRIPTS)  # the strip at its start, where the buttons were placed
    strip_left, _, strip_right, _ = map(int, corvane.ui("screen-rect", "main", IDC_TABSTRIP).split())
    tabs = [line.split("\t") for line in corvane.ui("tabs").splitlines()[TAB_FIRST_SCRIPT:]]
    shown = [t for t in tabs if int(t[2]) >= strip_left and int(t[4]) <= strip_right - 40
             and int(t[4]) - int(t[2]) > 20]
    assert shown, tabs
    right, top = int(shown[0][4]), int(shown[0][3])
    children = len(python_children(corvane))
    subprocess.run(["xdotool", "mousemove", str(right - 8), str(top + 9), "click", "1"], check=True)
    corvane.ui("wait", 10000, "no-page", last)  # the tabs after it moved down by one
    deadline = time.time() + 10
    while len(python_children(corvane)) != children - 1 and time.time() < deadline:
        time.sleep(0.1)


def press_enter_in(corvane, tab, control):
    click_into(corvane, tab, control)
    subprocess.run(["xdotool", "key", "Return"], check=True)


def python_children(corvane):
    return descendants(corvane.process.pid, lambda args: "python" in args and "Scripts/s" in args)


def test_python_version_dialog_lists_the_installs_and_adopts_the_choice(corvane):
    # A second interpreter, listed by the user: a virtual environment.
    venv = corvane.base / "venv"
    subprocess.run(["python3", "-m", "venv", "--without-pip", str(venv)], check=True)
    (corvane.base / "settings" / "pythoninstalls.txt").write_text(f"{venv / 'bin'}\n")
    corvane.ui("select-tab", TAB_SETTINGS)
    corvane.ui("click", TAB_SETTINGS, IDC_CHOOSE_PYTHON, 0)  # "Choose Python": the dialog is modal
    corvane.ui("wait", 10000, "page", "dialog:Python Version")
    rows = corvane.ui("rows", "dialog:Python Version", IDC_CHOICE_LIST).splitlines()[1:]
    chosen = [i for i, row in enumerate(rows) if str(venv / "bin" / "python3") in row]
    assert chosen, rows
    assert rows[chosen[0]].startswith("Version:")
    corvane.ui("select-row", "dialog:Python Version", IDC_CHOICE_LIST, chosen[0])
    corvane.ui("click", "dialog:Python Version", IDOK, 0)
    # The new interpreter's packages are listed at once; this one has no pip, which is offered.
    corvane.ui("wait", 20000, "page", "dialog:Pip")
    corvane.ui("click", "dialog:Pip", IDNO, 0)
    corvane.ui("wait", 10000, "no-page", "dialog:Python Version")
    corvane.ui("wait", 5000, "text", TAB_SYSTEM, IDC_LOG_PANE, "contains", f"py loc {venv / 'bin' / 'python3'}")
    assert (corvane.base / "settings.txt").read_text().splitlines()[6] == f"pypath:{venv / 'bin' / 'python3'}"

    # Runs use the chosen interpreter, with the program's environment.
    write(corvane.base, "where.py", "import os, sys\nprint(sys.prefix, os.environ['PYTHONIOENCODING'])\n"
                                    "print('PATH=' + os.environ['PATH'])\nimport corvane_probe\n")
    write(corvane.base, "libs/corvane_probe.py", "print('imported from Scripts/libs')\n")
    tab = run_script(corvane, "where.py")
    pane = wait_pane(corvane, tab, "ended(runtime:")
    assert f"{venv} utf-8" in pane
    assert "imported from Scripts/libs" in pane
    # The chosen interpreter comes first; each of the user's own PATH entries is
    # still there (/bin as well as /usr/bin), and no entry comes twice, though
    # the environment was set once per interpreter.
    path = re.search(r"^PATH=(.*)$", pane, re.M).group(1).rstrip("\r").split(":")
    assert path[0] == f"{venv / 'bin'}/", path
    entries = [entry for entry in path if entry]
    assert len(entries) == len(set(entries)), path
    assert set(filter(None, os.environ["PATH"].split(":"))) <= set(entries), path


def other_pythons():
    """Interpreters on this machine of another version than the python3 that
    Corvane adopts, newest first (pyenv's versions, /usr/bin/python3.X)."""
    def version(exe):
        result = subprocess.run([exe, "-c", "import sys; print('%d.%d' % sys.version_info[:2])"],
                                capture_output=True, text=True)
        return result.stdout.strip() if result.returncode == 0 else None

    own = version(shutil.which("python3"))
    found = {}
    pyenv = Path(os.environ.get("PYENV_ROOT", Path.home() / ".pyenv")) / "versions"
    for exe in sorted(pyenv.glob("3.*/bin/python3")) + sorted(Path("/usr/bin").glob("python3.[0-9]*")):
        v = version(str(exe))
        if v and v != own and tuple(map(int, v.split("."))) >= (3, 8):
            found.setdefault(v, str(exe))
    return [found[v] for v in sorted(found, key=lambda v: tuple(map(int, v.split("."))), reverse=True)]


def test_the_status_line_names_the_interpreter_chosen(corvane):
    others = other_pythons()
    if not others:
        pytest.skip("this machine has no Python of another version")
    version = subprocess.run([others[0], "-c", "import sys; print('%d.%d' % sys.version_info[:2])"],
                             capture_output=True, text=True, check=True).stdout.strip()
    before = corvane.text("main", IDC_STATUS_MIDDLE)
    assert before.startswith("Python=") and f"Python={version} " not in before
    (corvane.base / "settings" / "pythoninstalls.txt").write_text(f"{Path(others[0]).parent}\n")
    corvane.ui("select-tab", TAB_SETTINGS)
    corvane.ui("click", TAB_SETTINGS, IDC_CHOOSE_PYTHON, 0)
    corvane.ui("wait", 10000, "page", "dialog:Python Version")
    rows = corvane.ui("rows", "dialog:Python Version", IDC_CHOICE_LIST).splitlines()[1:]
    chosen = [i for i, row in enumerate(rows) if others[0] in row]
    assert chosen, rows
    corvane.ui("select-row", "dialog:Python Version", IDC_CHOICE_LIST, chosen[0])
    corvane.ui("click", "dialog:Python Version", IDOK, 0)
    corvane.ui("wait", 30000, "text", TAB_SYSTEM, IDC_LOG_PANE, "contains", f"py loc {others[0]}")
    for title in ("Pip", "Install Torch?"):  # what this interpreter may lack is offered; not here
        if corvane.ui("wait", 3000, "page", f"dialog:{title}", check=False):
            corvane.ui("click", f"dialog:{title}", IDNO, 0)
    corvane.ui("wait", 10000, "no-page", "dialog:Python Version")
    # Without a resize of the window.
    corvane.ui("wait", 10000, "text", "main", IDC_STATUS_MIDDLE, "contains", f"Python={version} ")


def test_a_script_starts_other_pythons_and_each_finds_its_own_library(corvane):
    others = other_pythons()[:2]
    if not others:
        pytest.skip("this machine has no Python of another version")
    venv = corvane.base / "venv-other"
    subprocess.run([others[0], "-m", "venv", "--without-pip", str(venv)], check=True)
    interpreters = others + [str(venv / "bin" / "python3")]
    write(corvane.base, "starts_others.py",
          "import subprocess, sys\n"
          "import corvane  # the companion package still imports in the script itself\n"
          f"for exe in {interpreters!r}:\n"
          "    r = subprocess.run([exe, '-c', 'import json, asyncio, sys; print(sys.prefix, sys.version_info[:2])'],\n"
          "                       capture_output=True, text=True)\n"
          "    print('probe', exe, r.returncode, r.stdout.strip(), r.stderr.strip().splitlines()[-1:])\n"
          "print('all probes done')\n")
    tab = run_script(corvane, "starts_others.py")
    pane = wait_pane(corvane, tab, "ended(runtime:")
    assert "all probes done" in pane, pane
    for exe in interpreters:
        line = next((l for l in pane.splitlines() if l.startswith(f"probe {exe} ")), None)
        assert line is not None, pane
        assert line.startswith(f"probe {exe} 0 "), line  # no "SRE module mismatch"
    assert str(venv) in pane
