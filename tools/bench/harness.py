"""What the benchmarks share: a display, the project's Wine prefix, the GUI
driver and a Corvane started in a base folder of its own."""

import atexit
import os
import subprocess
import sys
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))  # resource_ids, for the benchmarks
from resource_ids import IDC_LOG_PANE, IDNO, TAB_SYSTEM  # noqa: E402
OUT = Path(os.environ.get("CORVANE_OUT", ROOT))
PROGRAM = OUT / "dist" / "linux" / "corvane"
UIDRIVE = [str(ROOT / "tools" / "wine-run"), str(OUT / "build" / "linux" / "uidrive.exe.so")]


def prepare(display=":57"):
    """A display (Xvfb when none is set) and a warm wineserver for the program."""
    if not PROGRAM.exists():
        raise SystemExit("build the Linux program first: tools/build.sh linux")
    if not os.environ.get("DISPLAY"):
        # Another program's display is never borrowed: the next free number instead.
        number = int(display[1:])
        while Path(f"/tmp/.X11-unix/X{number}").exists() or Path(f"/tmp/.X{number}-lock").exists():
            number += 1
        display = f":{number}"
        xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        atexit.register(xvfb.terminate)
        os.environ["DISPLAY"] = display
        while not Path(f"/tmp/.X11-unix/X{display[1:]}").exists():
            time.sleep(0.05)
    os.environ.setdefault("WINEPREFIX", str(OUT / "build" / "wineprefix"))
    os.environ["WINEDEBUG"] = "-all"
    block = os.environ.setdefault("CORVANE_BLOCK_NAME", f"corvane-bench-{os.getpid()}")  # not a user's block
    atexit.register(lambda: Path("/dev/shm", block).unlink(missing_ok=True))
    # Warm for the measurements and gone a minute after the last start. Its
    # output goes nowhere: a server left holding the caller's pipe would keep
    # a captured run of the benchmark from ending.
    subprocess.run(["/usr/lib/wine/wineserver", "-p60"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=False)
    # On a new machine the prefix is made first: that takes Wine many seconds,
    # longer than a start is given, and is no part of any start measured.
    if not Path(os.environ["WINEPREFIX"], "drive_c").exists():
        subprocess.run(["/usr/lib/wine/wine64", "wineboot", "-i"], stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, check=False)


def ui(*args, timeout=120):
    """Runs one GUI-driver command and gives its output."""
    return subprocess.run(UIDRIVE + [str(a) for a in args], capture_output=True, text=True, check=True,
                          timeout=timeout).stdout


def start_corvane(base):
    """Starts the program in base and waits until its window is set up."""
    first_run = not (Path(base) / "settings.txt").exists()
    process = subprocess.Popen([str(PROGRAM)], cwd=base, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    ui("wait", 30000, "text", TAB_SYSTEM, IDC_LOG_PANE, "contains", "showwintm")
    if first_run:
        # A first start asks about PyTorch once the window shows, however late
        # that is on a busy machine: the answer is no.
        question = "dialog:Install Torch?"
        ui("wait", 30000, "page", question)
        ui("click", question, IDNO, 0)
        ui("wait", 10000, "no-page", question)
    return process


def click(x, y, button=1):
    subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", str(button)], check=True)
