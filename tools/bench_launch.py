#!/usr/bin/env python3
"""What the program adds to a script's start: from the Run command to the
script's first line running, against the interpreter started directly.

Starts the Linux build in a fresh base folder holding one script that prints the
clock as its first act. Each round opens the script's menu, then times from the
key press that chooses "Run" to the printed time; the baseline starts the same
interpreter on the same script with pipes, as the program does. Reports medians.

Usage: tools/bench_launch.py [ROUNDS]   (starts Xvfb when there is no display)
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent / "bench"))
from harness import OUT, prepare, start_corvane, ui  # noqa: E402
from resource_ids import IDC_OUTPUT, IDC_RESTART, IDC_SCRIPT_LIST, TAB_FIRST_SCRIPT, TAB_SCRIPTS  # noqa: E402

SCRIPT = "import time\nprint('t=%.6f' % time.time(), flush=True)\ntime.sleep(30)\n"


def printed_time(text):
    return float(text.split("t=", 1)[1].split("\\")[0].split()[0])


def baseline(interpreter, script, rounds):
    times = []
    for _ in range(rounds):
        start = time.time()
        child = subprocess.Popen([interpreter, "-u", "-W", "ignore", str(script)], stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, stdin=subprocess.PIPE, text=True)
        line = child.stdout.readline()
        times.append((printed_time(line) - start) * 1000)
        child.kill()
        child.wait()
    return times


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 10
    prepare(":59")
    base = Path(tempfile.mkdtemp())
    shutil.copytree(OUT / "dist/linux/Scripts/libs", base / "Scripts/libs")
    script = base / "Scripts" / "first.py"
    script.write_text(SCRIPT)
    corvane = start_corvane(base)
    through_program = []
    try:
        interpreter = (base / "settings.txt").read_text().splitlines()[6].partition(":")[2]
        for _ in range(rounds):
            ui("select-tab", TAB_SCRIPTS)
            left, top, right, bottom = map(int, ui("row-rect", TAB_SCRIPTS, IDC_SCRIPT_LIST, 0, "label").split())
            subprocess.run(["xdotool", "mousemove", str((left + right) // 2), str((top + bottom) // 2),
                            "click", "1", "click", "3"], check=True)
            time.sleep(0.3)
            subprocess.run(["xdotool", "key", "Down", "Down"], check=True)
            start = time.time()
            subprocess.run(["xdotool", "key", "Return"], check=True)
            pane = ui("wait", 20000, "text", TAB_FIRST_SCRIPT, IDC_OUTPUT, "contains", "t=")
            through_program.append((printed_time(pane) - start) * 1000)
            ui("post-command", TAB_FIRST_SCRIPT, IDC_RESTART)  # stop, then close the tab for the next round
            ui("wait", 10000, "text", TAB_FIRST_SCRIPT, IDC_RESTART, "contains", "Restart")
            tab = ui("tabs").splitlines()[TAB_FIRST_SCRIPT].split("\t")
            subprocess.run(["xdotool", "mousemove", str(int(tab[4]) - 8), str(int(tab[3]) + 9), "click", "1"])
            ui("wait", 10000, "no-page", TAB_FIRST_SCRIPT)
        direct = baseline(interpreter, script, rounds)
    finally:
        os.killpg(corvane.pid, 9)
    added = statistics.median(through_program) - statistics.median(direct)
    print(f"interpreter alone: median {statistics.median(direct):.1f} ms to its first line; "
          f"through the Run command: {statistics.median(through_program):.1f} ms; "
          f"the program adds {added:.1f} ms ({rounds} rounds)")


if __name__ == "__main__":
    main()
