"""The main window at work (Linux build): the tab table's limits and close rules,
the hotkeys polled by the timer, the CPU meter, the window placement and how
every page looks at two window sizes."""

import os
import re
import shutil
import subprocess
import time
from pathlib import Path

import pytest

from conftest import OUT, descendants
from test_script_runs import run_script, wait_pane
from test_startup import DEFAULT_SETTINGS
from resource_ids import (IDC_ACCOUNT_GROUP, IDC_ARGS, IDC_CMD, IDC_CPU, IDC_DRIVER_GROUP, IDC_LOG_PANE,
    IDC_OUTPUT, IDC_PACKAGE_SEARCH, IDC_PAGE_BASE, IDC_REFRESH, IDC_RESTART, IDC_SCRIPT_LIST, IDC_SHOW_CPU,
    IDC_TABSTRIP, IDM_SHELL_TAB, IDOK, TAB_FIRST_SCRIPT, TAB_RECORD_COUNT, TAB_SCRIPTS, TAB_SETTINGS,
    TAB_SYSTEM)

GROUP_BOXES = {IDC_ACCOUNT_GROUP, IDC_DRIVER_GROUP}
CPU_TEXT = re.compile(r"^CPU:(\d+\.\d{6})%$")


@pytest.fixture
def linux_only(build):
    if build.name != "linux":
        pytest.skip("driven with xdotool and the real python3 in the Linux build")


def settings_with(**values):
    """settings.txt lines: the defaults with some values replaced."""
    lines = []
    for line in DEFAULT_SETTINGS:
        key = line.partition(":")[0]
        lines.append(f"{key}:{values[key]}" if key in values else line)
    return "\n".join(lines) + "\n"


def prepare_base(tmp_path, name="base", scripts=None, **settings):
    """A base folder with the shipped Scripts/libs, the given settings and scripts."""
    base = tmp_path / name
    shutil.copytree(OUT / "dist" / "linux" / "Scripts" / "libs", base / "Scripts" / "libs")
    (base / "settings.txt").write_text(settings_with(pypath=shutil.which("python3"), **settings))
    for script, text in (scripts or {}).items():
        (base / "Scripts" / script).write_text(text)
    return base


# A window that fits the 1280x1024 screen, so the tab strip's right end is visible.
FITTING = dict(winx=0, winy=0, wincx=1270, wincy=1000)


def tab_rows(corvane):
    return [line.split("\t") for line in corvane.ui("tabs", timeout=120).splitlines()]


def current_tab(corvane):
    return int(next(l for l in corvane.ui("find").splitlines() if l.startswith("tab")).split("\t")[1])


def click_at(x, y):
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], check=True)


def click_tab_close(corvane, index):
    """Clicks the small "x" at the right end of tab index."""
    _, _, left, top, right, bottom = tab_rows(corvane)[index]
    click_at(int(right) - 8, int(top) + 9)


def close_all_button_area(corvane):
    """The screen rectangle of the close-all "X" (whether it is there or not)."""
    left, top, right, bottom = map(int, corvane.ui("screen-rect", "main", IDC_TABSTRIP).split())
    return right - 20, top + 1, 19, 18


def pixels(area):
    x, y, w, h = area
    return subprocess.run(["import", "-window", "root", "-crop", f"{w}x{h}+{x}+{y}", "rgb:-"],
                          capture_output=True, check=True).stdout


def open_shell_tabs(corvane, count):
    """Opens count shell tabs: "Cmd" once, then the shell-tab command it posts."""
    corvane.ui("select-tab", TAB_SETTINGS)
    corvane.ui("click", TAB_SETTINGS, IDC_CMD)
    corvane.ui("post-command", "main", IDM_SHELL_TAB, 0, count - 1)


def wait_tab_count(corvane, count, timeout=60):
    deadline = time.time() + timeout
    while len(tab_rows(corvane)) != count:
        assert time.time() < deadline, f"{len(tab_rows(corvane))} tabs, expected {count}"
        time.sleep(0.2)


def log(corvane):
    return corvane.text(TAB_SYSTEM, IDC_LOG_PANE)


def test_the_tab_table_fills_at_220_script_tabs(linux_only, start_corvane, tmp_path, monkeypatch):
    monkeypatch.setenv("SHELL", "/bin/sh")
    corvane = start_corvane(prepare_base(tmp_path, **FITTING))
    open_shell_tabs(corvane, TAB_RECORD_COUNT - TAB_FIRST_SCRIPT)
    corvane.ui("wait", 120000, "page", TAB_RECORD_COUNT - 1, timeout=130)
    wait_tab_count(corvane, TAB_RECORD_COUNT)
    assert log(corvane).count("newtab:") == TAB_RECORD_COUNT - TAB_FIRST_SCRIPT

    corvane.ui("post-command", "main", IDM_SHELL_TAB)  # the 221st
    corvane.ui("wait", 3000, "text", TAB_SYSTEM, IDC_LOG_PANE, "contains", f"newtab:{TAB_RECORD_COUNT}", check=False)
    assert len(tab_rows(corvane)) == TAB_RECORD_COUNT
    assert log(corvane).count("newtab:") == TAB_RECORD_COUNT - TAB_FIRST_SCRIPT
    corvane.ui("wait", 2000, "no-page", TAB_RECORD_COUNT)


def test_closing_tabs_keeps_or_moves_the_page_and_the_close_all_button_goes(linux_only, start_corvane,
                                                                              tmp_path, monkeypatch):
    monkeypatch.setenv("SHELL", "/bin/sh")
    corvane = start_corvane(prepare_base(tmp_path, **FITTING))
    without_button = pixels(close_all_button_area(corvane))  # only the fixed tabs: no "X"

    open_shell_tabs(corvane, 4)
    wait_tab_count(corvane, TAB_FIRST_SCRIPT + 4)
    for tab in range(TAB_FIRST_SCRIPT, TAB_FIRST_SCRIPT + 4):  # each page tells itself apart by its Args text
        corvane.ui("set-text", tab, IDC_ARGS, f"page-{tab}")
    time.sleep(0.3)
    assert pixels(close_all_button_area(corvane)) != without_button, "the X shows with script tabs"

    corvane.ui("select-tab", TAB_FIRST_SCRIPT + 3)
    click_tab_close(corvane, TAB_FIRST_SCRIPT + 1)  # left of the current tab: the same page stays on show
    wait_tab_count(corvane, TAB_FIRST_SCRIPT + 3)
    corvane.ui("wait", 3000, "tab", TAB_FIRST_SCRIPT + 2)
    assert corvane.text(TAB_FIRST_SCRIPT + 2, IDC_ARGS) == f"page-{TAB_FIRST_SCRIPT + 3}"
    corvane.ui("wait", 2000, "visible", "main", IDC_PAGE_BASE + TAB_FIRST_SCRIPT + 2)

    click_tab_close(corvane, TAB_FIRST_SCRIPT + 2)  # the current tab: the Scripts page comes
    wait_tab_count(corvane, TAB_FIRST_SCRIPT + 2)
    corvane.ui("wait", 3000, "tab", TAB_SCRIPTS)

    x, y, w, h = close_all_button_area(corvane)
    click_at(x + w // 2, y + h // 2)  # "X": every script tab goes, and the button with them
    wait_tab_count(corvane, TAB_FIRST_SCRIPT)
    time.sleep(0.3)
    assert pixels(close_all_button_area(corvane)) == without_button


FLOOD_SECONDS = 90  # at the most: the test stops the flood with a file once its tabs are closed
FLOOD = f"""import os, sys, time
stop = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stop-flood")
end = time.monotonic() + {FLOOD_SECONDS}
n = 0
while time.monotonic() < end and not os.path.exists(stop):
    sys.stdout.write("".join("f%07d\\n" % i for i in range(n, n + 500)))
    n += 500
    time.sleep(0.001)
sys.stdout.write("flood-done %d\\n" % n)
"""
WITNESS = "import time\nprint('witness-ready', flush=True)\ntime.sleep(300)\n"


def test_tabs_closed_during_a_flood_leave_every_line_in_its_own_pane(linux_only, start_corvane, tmp_path,
                                                                    monkeypatch):
    """Each close moves the flooding tab and the tab after it down the tab table
    while the flood's reader is handing output over: every line still lands in
    the flood's own pane, in order, and none in its neighbour's."""
    monkeypatch.setenv("SHELL", "/bin/sh")
    corvane = start_corvane(prepare_base(tmp_path, scripts={"flood.py": FLOOD, "witness.py": WITNESS}, **FITTING))
    victims = 6
    open_shell_tabs(corvane, victims)
    wait_tab_count(corvane, TAB_FIRST_SCRIPT + victims)
    flood = run_script(corvane, "flood.py")
    witness = run_script(corvane, "witness.py")
    assert (flood, witness) == (TAB_FIRST_SCRIPT + victims, TAB_FIRST_SCRIPT + victims + 1)
    wait_pane(corvane, witness, "witness-ready")
    wait_pane(corvane, flood, "f0")

    for closed in range(victims):  # the first script tab each time: the two run tabs move down
        click_tab_close(corvane, TAB_FIRST_SCRIPT)
        corvane.ui("wait", 10000, "no-page", TAB_FIRST_SCRIPT + victims + 1 - closed)  # the last index goes
    flood, witness = TAB_FIRST_SCRIPT, TAB_FIRST_SCRIPT + 1
    assert "flood-done" not in corvane.text(flood, IDC_OUTPUT), "the tabs closed after the flood, not during it"
    (tmp_path / "base" / "Scripts" / "stop-flood").write_text("")

    pane = wait_pane(corvane, flood, "ended(runtime", timeout=30000)
    lines = pane.replace("\r\n", "\n").split("\n")
    done = next(i for i, line in enumerate(lines) if line.startswith("flood-done "))
    # The pane keeps the flood's tail; its first line may be cut.
    numbers = [int(line[1:]) for line in lines[1:done] if re.fullmatch(r"f\d{7}", line)]
    assert len(numbers) == done - 1, [line for line in lines[1:done] if not re.fullmatch(r"f\d{7}", line)][:5]
    if numbers:  # none when the pane was emptied just before the last batch
        assert numbers == list(range(numbers[0], numbers[0] + len(numbers))), "lines lost, repeated or out of order"
        assert numbers[-1] + 1 == int(lines[done].split()[1]), "the flood's last lines are missing"
    neighbour = corvane.text(witness, IDC_OUTPUT)
    assert "witness-ready" in neighbour and not re.search(r"f\d{7}", neighbour), neighbour[:200]


def press(key, seconds=0.05):
    subprocess.run(["xdotool", "keydown", key], check=True)
    time.sleep(seconds)
    subprocess.run(["xdotool", "keyup", key], check=True)
    time.sleep(0.3)  # several timer ticks


@pytest.fixture
def other_window():
    """Another program's window in front of Corvane."""
    process = subprocess.Popen(["python3", "-c", "import tkinter as t; r = t.Tk(); r.title('other'); "
                                "r.geometry('300x200+900+700'); r.mainloop()"])
    time.sleep(1.5)
    subprocess.run(["xdotool", "search", "--sync", "--name", "^other$", "windowfocus", "--sync"],
                   check=False, timeout=10)
    yield
    process.terminate()
    process.wait(timeout=10)


def center(rect):
    left, top, right, bottom = map(int, rect.split())
    return (left + right) // 2, (top + bottom) // 2


def test_a_held_hotkey_acts_once_after_release_and_only_with_the_window_in_front(
        linux_only, start_corvane, tmp_path, request):
    base = prepare_base(tmp_path, scripts={"wait.py": "import time\nprint('waiting', flush=True)\ntime.sleep(60)\n"},
                        **FITTING)
    corvane = start_corvane(base)
    assert run_script(corvane, "wait.py") == TAB_FIRST_SCRIPT
    corvane.ui("wait", 10000, "text", TAB_FIRST_SCRIPT, IDC_OUTPUT, "contains", "waiting")
    click_at(*center(corvane.ui("screen-rect", TAB_FIRST_SCRIPT, IDC_OUTPUT)))

    press("F5")  # restart while running: stops
    corvane.ui("wait", 10000, "text", TAB_FIRST_SCRIPT, IDC_RESTART, "equals", "F5 Restart")
    assert log(corvane).count("started") == 1

    press("F12", 0.5)  # debug, held for half a second
    corvane.ui("wait", 10000, "text", TAB_FIRST_SCRIPT, IDC_OUTPUT, "contains", "(cvdb)")
    time.sleep(0.5)
    text = log(corvane)
    assert text.count("restarting:") == 1 and text.count("adding debugger") == 1, text
    assert "(cvdb)" in corvane.text(TAB_FIRST_SCRIPT, IDC_OUTPUT), "a second debug command would have stopped the run"
    corvane.ui("click", TAB_FIRST_SCRIPT, IDC_RESTART)  # stop it for what follows
    corvane.ui("wait", 10000, "text", TAB_FIRST_SCRIPT, IDC_RESTART, "equals", "F5 Restart")

    # Once all is quiet the timer slows down; a tap far shorter than a tick
    # (xdotool holds the key 6 ms) must still count, once.
    time.sleep(1)
    starts = log(corvane).count("started")
    subprocess.run(["xdotool", "key", "F5"], check=True)
    corvane.ui("wait", 10000, "text", TAB_FIRST_SCRIPT, IDC_OUTPUT, "contains", "waiting")
    time.sleep(0.5)
    assert corvane.text(TAB_FIRST_SCRIPT, IDC_RESTART) == "F5 Stop"
    assert log(corvane).count("started") == starts + 1
    corvane.ui("click", TAB_FIRST_SCRIPT, IDC_RESTART)
    corvane.ui("wait", 10000, "text", TAB_FIRST_SCRIPT, IDC_RESTART, "equals", "F5 Restart")

    # Another window in front and "F5 = Restart" clear: F5 does nothing.
    other = request.getfixturevalue("other_window")
    restarts = log(corvane).count("restarting:")
    press("F5", 0.2)
    time.sleep(0.5)
    assert log(corvane).count("restarting:") == restarts
    # (With the box ticked F5 would act from any application; under Wine on X the
    # key state of keys typed into another X client never reaches the program.)


def no_question(corvane):
    return corvane.ui("wait", 1000, "page", "dialog:Confirm Delete", check=False) == ""


def test_delete_acts_only_on_the_scripts_tab_with_the_window_in_front(linux_only, start_corvane, tmp_path,
                                                                       request):
    base = prepare_base(tmp_path, scripts={"doomed.py": "print(1)\n"}, **FITTING)
    corvane = start_corvane(base)
    corvane.ui("select-tab", TAB_SCRIPTS)
    corvane.ui("click", TAB_SCRIPTS, IDC_REFRESH)
    click_at(*center(corvane.ui("row-rect", TAB_SCRIPTS, IDC_SCRIPT_LIST, 0, "label")))  # the chosen script

    corvane.ui("select-tab", TAB_SETTINGS)  # another tab: Delete is not sent
    click_at(*center(corvane.ui("screen-rect", TAB_SETTINGS, IDC_PACKAGE_SEARCH)))
    press("Delete")
    assert no_question(corvane)

    corvane.ui("select-tab", TAB_SCRIPTS)  # the Scripts tab, but another window in front
    request.getfixturevalue("other_window")
    press("Delete")
    assert no_question(corvane)
    assert (base / "Scripts" / "doomed.py").exists()

    subprocess.run(["xdotool", "search", "--name", "^Corvane$", "windowfocus"], check=False, timeout=10)
    click_at(*center(corvane.ui("row-rect", TAB_SCRIPTS, IDC_SCRIPT_LIST, 0, "label")))  # in front again
    press("Delete")
    corvane.ui("wait", 5000, "page", "dialog:Confirm Delete")
    corvane.ui("click", "dialog:Confirm Delete", IDOK, 0)
    deadline = time.time() + 5
    while (base / "Scripts" / "doomed.py").exists():
        assert time.time() < deadline, "the script was not deleted"
        time.sleep(0.1)


def process_cpu(pid):
    fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def cpu_figures(corvane, tab, count):
    """count readings of the CPU display, each after the next once-a-second update."""
    figures, last = [], corvane.text(tab, IDC_CPU)
    for _ in range(count):
        corvane.ui("wait", 3000, "text", tab, IDC_CPU, "not-equals", last)
        last = corvane.text(tab, IDC_CPU)
        match = CPU_TEXT.match(last)
        assert match, last
        figures.append(float(match.group(1)))
    return figures


def test_the_cpu_meter_shows_a_busy_scripts_share_only_with_show_cpu(linux_only, start_corvane, tmp_path,
                                                                      monkeypatch):
    monkeypatch.setenv("NUMBER_OF_PROCESSORS", "2")
    base = prepare_base(tmp_path, scripts={"busy.py": "print('busy', flush=True)\nwhile True:\n    pass\n"},
                        **FITTING)
    corvane = start_corvane(base)
    assert run_script(corvane, "busy.py") == TAB_FIRST_SCRIPT
    corvane.ui("wait", 10000, "text", TAB_FIRST_SCRIPT, IDC_OUTPUT, "contains", "busy")
    [busy] = descendants(corvane.process.pid, lambda args: "busy.py" in args)
    time.sleep(2.5)
    assert corvane.text(TAB_FIRST_SCRIPT, IDC_CPU) == "", "nothing is written while Show CPU is clear"

    corvane.ui("select-tab", TAB_SETTINGS)
    corvane.ui("check", TAB_SETTINGS, IDC_SHOW_CPU, 1)
    corvane.ui("select-tab", TAB_FIRST_SCRIPT)
    cpu_figures(corvane, TAB_FIRST_SCRIPT, 1)
    started, cpu_before = time.time(), process_cpu(busy)
    figures = cpu_figures(corvane, TAB_FIRST_SCRIPT, 4)
    elapsed, cpu_after = time.time() - started, process_cpu(busy)
    assert 2.5 <= elapsed <= 6.5, f"four updates took {elapsed:.1f} s"
    # The figure is the script's share of both processors: one kept busy reads
    # about 50, less when the machine is shared. Compare with /proc over the same span.
    share = 100 * (cpu_after - cpu_before) / elapsed / 2
    assert abs(sum(figures) / len(figures) - share) < 10, (figures, share)
    assert all(f > 1 for f in figures), figures
    corvane.ui("wait", 2000, "visible", TAB_FIRST_SCRIPT, IDC_CPU)

    corvane.ui("click", TAB_FIRST_SCRIPT, IDC_RESTART)  # stopped: the display hides
    corvane.ui("wait", 5000, "hidden", TAB_FIRST_SCRIPT, IDC_CPU)
    corvane.ui("select-tab", TAB_SETTINGS)
    corvane.ui("check", TAB_SETTINGS, IDC_SHOW_CPU, 0)
    corvane.ui("select-tab", TAB_FIRST_SCRIPT)
    shown = corvane.text(TAB_FIRST_SCRIPT, IDC_CPU)
    corvane.ui("click", TAB_FIRST_SCRIPT, IDC_RESTART)
    time.sleep(2.5)
    assert corvane.text(TAB_FIRST_SCRIPT, IDC_CPU) == shown, "the figure stays as it was with Show CPU clear"


def window_rect(corvane):
    line = next(l for l in corvane.ui("find").splitlines() if l.startswith("rect"))
    return tuple(map(int, line.split("\t")[1:]))


def saved_placement(base):
    values = dict(line.split(":", 1) for line in (base / "settings.txt").read_text().splitlines())
    return tuple(int(values[k]) for k in ("winx", "winy", "wincx", "wincy"))


def test_the_window_reopens_where_it_was_saved(linux_only, start_corvane, tmp_path):
    base = prepare_base(tmp_path)  # a saved width of 0: the template's size
    corvane = start_corvane(base)
    left, top, right, bottom = window_rect(corvane)
    template = (right - left, bottom - top)
    assert template[0] > 1000 and template[1] > 1000
    corvane.close()
    assert saved_placement(base)[2:] == template

    (base / "settings.txt").write_text(settings_with(pypath=shutil.which("python3"), winx=60, winy=40,
                                                     wincx=900, wincy=700))
    corvane = start_corvane(base)
    assert window_rect(corvane) == (60, 40, 960, 740)
    corvane.close()
    assert saved_placement(base) == (60, 40, 900, 700)


@pytest.mark.parametrize("size", [(1280, 1024), (900, 700)], ids=["1280x1024", "900x700"])
def test_every_page_at_two_sizes(linux_only, start_corvane, tmp_path, screenshot, monkeypatch, size):
    """Screenshots for a person to look at; the checks catch controls pushed off
    their page or on top of one another."""
    monkeypatch.setenv("SHELL", "/bin/sh")
    width, height = size
    corvane = start_corvane(prepare_base(tmp_path, winx=0, winy=0, wincx=width, wincy=height))
    open_shell_tabs(corvane, 1)
    wait_tab_count(corvane, TAB_FIRST_SCRIPT + 1)
    for page in range(6):
        corvane.ui("select-tab", page)
        time.sleep(0.3)
        screenshot(f"main-window-{width}x{height}-page{page}")
        check_page_controls(corvane, page)


def check_page_controls(corvane, page):
    page_rect = tuple(map(int, corvane.ui("screen-rect", "main", IDC_PAGE_BASE + page).split()))
    shown = []
    for line in corvane.ui("controls", page).splitlines():
        fields = line.split("\t")
        ident, cls, visible = int(fields[0]), fields[1], fields[7] == "1"
        left, top, right, bottom = map(int, fields[3:7])
        if not visible or right <= left or bottom <= top:
            continue
        assert left >= page_rect[0] and top >= page_rect[1] and right <= page_rect[2] + 1 \
            and bottom <= page_rect[3] + 1, f"page {page}: control {ident} leaves the page"
        if ident not in GROUP_BOXES:  # these frame other controls
            shown.append((ident, cls, (left, top, right, bottom)))
    for i, (a, ca, ra) in enumerate(shown):
        for b, cb, rb in shown[i + 1:]:
            overlap = min(ra[2], rb[2]) - max(ra[0], rb[0]), min(ra[3], rb[3]) - max(ra[1], rb[1])
            assert overlap[0] <= 1 or overlap[1] <= 1, f"page {page}: controls {a} and {b} overlap"
