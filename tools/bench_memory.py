#!/usr/bin/env python3
"""Resident memory of the Linux build: at idle, and after a search over a tree
of 20,000 scripts (the tree that tools/bench_scan.py generates).

Starts Corvane under an Xvfb of its own in a fresh base folder whose Scripts
folder is that tree, waits for the main window, reads VmRSS of the program's
process from /proc, types a search text through tools/uidrive, waits for the
count box to show the result, and reads VmRSS again.

Usage: tools/bench_memory.py   (after tools/build.sh linux)
"""

import os
import subprocess
import sys
import tempfile
import time
from pathlib import Path

ROOT = Path(__file__).resolve().parents[1]
OUT = Path(os.environ.get("CORVANE_OUT", ROOT))
sys.path.insert(0, str(ROOT / "tools"))
import bench_scan  # noqa: E402  (the tree generator)
from resource_ids import (IDC_LOG_PANE, IDC_SCRIPT_COUNT, IDC_SEARCH_TEXT, IDC_SUBFOLDER, TAB_SCRIPTS,
    TAB_SYSTEM)  # noqa: E402

PROGRAM = OUT / "dist/linux/corvane"
UIDRIVE = [str(ROOT / "tools/wine-run"), str(OUT / "build/linux/uidrive.exe.so")]


def ui(*args, timeout=60):
    result = subprocess.run(UIDRIVE + [str(a) for a in args], capture_output=True, text=True, timeout=timeout)
    if result.returncode != 0:
        raise RuntimeError(f"uidrive {args}: {result.stdout}{result.stderr}")
    return result.stdout.strip()


def program_pid(session):
    """The process of the session that runs the program (the launcher execs Wine)."""
    for entry in Path("/proc").iterdir():
        if not entry.name.isdigit():
            continue
        try:
            if os.getsid(int(entry.name)) != session:
                continue
            cmdline = (entry / "cmdline").read_bytes().replace(b"\0", b" ")
        except (OSError, ProcessLookupError):
            continue
        if b"corvane.exe" in cmdline and b"wineserver" not in cmdline:
            return int(entry.name)
    raise RuntimeError("the program's process was not found")


def resident_mb(pid):
    for line in Path(f"/proc/{pid}/status").read_text().splitlines():
        if line.startswith("VmRSS:"):
            return int(line.split()[1]) / 1024
    raise RuntimeError("no VmRSS")


def main():
    if not PROGRAM.exists():
        sys.exit("build the Linux program first: tools/build.sh linux")
    bench_scan.make_trees()
    display = next(n for n in range(150, 200) if not Path(f"/tmp/.X11-unix/X{n}").exists())
    xvfb = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.environ["DISPLAY"] = f":{display}"
    os.environ.setdefault("WINEPREFIX", str(OUT / "build/wineprefix"))
    os.environ["WINEDEBUG"] = "-all"
    corvane = None
    try:
        with tempfile.TemporaryDirectory() as folder:
            base = Path(folder) / "base"
            base.mkdir()
            (base / "Scripts").symlink_to(bench_scan.TREES / "tree" / "Scripts")
            corvane = subprocess.Popen([str(PROGRAM)], cwd=base, stdout=subprocess.DEVNULL,
                                       stderr=subprocess.DEVNULL, start_new_session=True)
            ui("wait", 60000, "window", timeout=90)
            ui("wait", 60000, "text", TAB_SYSTEM, IDC_LOG_PANE, "contains", "showwintm", timeout=90)
            time.sleep(3)
            pid = program_pid(corvane.pid)
            idle = resident_mb(pid)
            ui("select-tab", TAB_SCRIPTS)
            ui("check", TAB_SCRIPTS, IDC_SUBFOLDER, 1)  # "Subfolder": the result comes from every folder of the tree
            started = time.time()
            ui("set-text", TAB_SCRIPTS, IDC_SEARCH_TEXT, "t0")  # the first search scans the whole tree
            ui("wait", 600000, "text", TAB_SCRIPTS, IDC_SCRIPT_COUNT, "contains", "/19800", timeout=700)
            seconds = time.time() - started
            time.sleep(1)
            searched = resident_mb(pid)
            print(f"resident at idle: {idle:.1f} MB")
            print(f"resident after a search over the 20,000-script tree "
                  f"(count box {ui('get-text', TAB_SCRIPTS, IDC_SCRIPT_COUNT)}, {seconds:.1f} s): {searched:.1f} MB")
            ui("close")
            corvane.wait(timeout=30)
    finally:
        if corvane and corvane.poll() is None:
            os.killpg(corvane.pid, 9)
        xvfb.terminate()


if __name__ == "__main__":
    main()
