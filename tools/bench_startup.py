#!/usr/bin/env python3
"""Start-up time of the Linux build: from process start to the main window
being mapped on the X server, median of repeated starts in an empty base folder.

Usage: tools/bench_startup.py [RUNS]   (needs a display; starts Xvfb when there is none)
"""

import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent / "bench"))
from harness import PROGRAM, ROOT, prepare  # noqa: E402


def build_waiter(folder):
    waiter = folder / "xmapwait"
    subprocess.run(["cc", "-O2", "-o", str(waiter), str(ROOT / "tools/bench/xmapwait.c"), "-lX11"], check=True)
    return waiter


def one_start(waiter, base):
    result = subprocess.run([str(waiter), "Corvane", "20000", str(PROGRAM)], cwd=base, capture_output=True,
                            text=True)
    first, pid = result.stdout.split()
    os.kill(int(pid), signal.SIGTERM)
    try:
        os.waitpid(int(pid), 0)
    except ChildProcessError:
        pass
    time.sleep(0.3)  # let the wineserver forget the process
    if first == "timeout":
        raise SystemExit("the main window did not appear within 20 s")
    return float(first)


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 15
    prepare(":57")
    with tempfile.TemporaryDirectory() as scratch:
        scratch = Path(scratch)
        waiter = build_waiter(scratch)
        one_start(waiter, tempfile.mkdtemp(dir=scratch))  # warm the prefix and the file cache
        times = [one_start(waiter, tempfile.mkdtemp(dir=scratch)) for _ in range(runs)]
    print(f"start-up to main window shown: median {statistics.median(times):.0f} ms "
          f"(min {min(times):.0f}, max {max(times):.0f}, {runs} runs)")


if __name__ == "__main__":
    main()
