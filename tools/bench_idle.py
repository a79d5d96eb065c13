#!/usr/bin/env python3
"""What the idle program costs: the share of one core it uses while nobody
touches it, and the 10 ms timer's own work per tick, with no script tabs and
with 20 running tabs whose CPU figures are shown.

Each case starts the Linux build in a fresh base folder, lets it settle, then
reads the CPU time of the program's processes and of the wineserver that
serves them (/proc) over the measuring window. What the wineserver spends on
the prefix's own services is measured first, with no program running, and
taken off. The timer's work per tick is
what the program itself reports on its console when its window is closed.

Usage: tools/bench_idle.py [SECONDS]   (starts Xvfb when there is no display)
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent / "bench"))
from harness import OUT, PROGRAM, UIDRIVE, prepare, ui  # noqa: E402
from resource_ids import (IDC_CMD, IDC_LOG_PANE, IDC_SHOW_CPU, IDM_SHELL_TAB, TAB_SCRIPTS, TAB_SETTINGS,
    TAB_SYSTEM)  # noqa: E402

TICKS = os.sysconf("SC_CLK_TCK")
SETTLE_SECONDS = 3


def cpu_seconds(pids):
    total = 0
    for pid in pids:
        try:
            fields = Path(f"/proc/{pid}/stat").read_text().rsplit(")", 1)[1].split()
        except FileNotFoundError:
            continue
        total += int(fields[11]) + int(fields[12])  # utime, stime
    return total / TICKS


def session_processes(session):
    """The program's own processes: its session, less the scripts it runs."""
    out = subprocess.run(["ps", "-eo", "pid,sid,comm"], capture_output=True, text=True).stdout
    pids = []
    for line in out.splitlines()[1:]:
        pid, sid, comm = line.split(None, 2)
        if int(sid) == session and comm not in ("sh", "python3"):
            pids.append(int(pid))
    return pids


def wineserver_pids():
    """The wineserver of our prefix: it runs in /tmp/.wine-UID/server-DEV-INODE of the prefix folder."""
    st = os.stat(os.environ["WINEPREFIX"])
    folder = f"server-{st.st_dev:x}-{st.st_ino:x}"
    out = subprocess.run(["pgrep", "-f", "^/usr/lib/wine/wineserver"], capture_output=True, text=True).stdout
    pids = []
    for pid in out.split():
        try:
            if os.readlink(f"/proc/{pid}/cwd").endswith(folder):
                pids.append(int(pid))
        except OSError:
            pass
    return pids


def server_share(seconds):
    """The wineserver's share of one core over seconds, as things stand."""
    servers = wineserver_pids()
    start = time.monotonic(), cpu_seconds(servers)
    time.sleep(seconds)
    return 100 * (cpu_seconds(servers) - start[1]) / (time.monotonic() - start[0])


def measure(seconds, tabs):
    base = Path(tempfile.mkdtemp())
    shutil.copytree(OUT / "dist/linux/Scripts/libs", base / "Scripts/libs")
    console = base.parent / (base.name + "-console.txt")
    with open(console, "w") as out:
        process = subprocess.Popen([str(PROGRAM)], cwd=base, stdout=out, stderr=subprocess.STDOUT,
                                   start_new_session=True, env=dict(os.environ, SHELL="/bin/sh"))
        ui("wait", 30000, "text", TAB_SYSTEM, IDC_LOG_PANE, "contains", "showwintm")
        if tabs:
            ui("select-tab", TAB_SETTINGS)
            ui("check", TAB_SETTINGS, IDC_SHOW_CPU, 1)  # Show CPU: the meter samples every tab once a second
            ui("click", TAB_SETTINGS, IDC_CMD)
            ui("post-command", "main", IDM_SHELL_TAB, 0, tabs - 1)
            ui("wait", 30000, "page", TAB_SYSTEM + tabs)
            ui("select-tab", TAB_SCRIPTS)
        time.sleep(SETTLE_SECONDS)
        program = session_processes(process.pid)
        servers = wineserver_pids()
        start = time.monotonic(), cpu_seconds(program), cpu_seconds(servers)
        time.sleep(seconds)
        end = time.monotonic(), cpu_seconds(program), cpu_seconds(servers)
        ui("close")
        process.wait(timeout=30)
    wall = end[0] - start[0]
    trace = re.search(r"timer: (\d+) ticks, ([\d.]+) ms per tick, longest ([\d.]+) ms", console.read_text())
    shutil.rmtree(base, ignore_errors=True)
    console.unlink()
    return {
        "program": 100 * (end[1] - start[1]) / wall,
        "wineserver": 100 * (end[2] - start[2]) / wall,
        "ticks": int(trace.group(1)) if trace else 0,
        "per_tick_ms": float(trace.group(2)) if trace else float("nan"),
        "longest_ms": float(trace.group(3)) if trace else float("nan"),
    }


def main():
    seconds = float(sys.argv[1]) if len(sys.argv) > 1 else 20
    prepare(":58")
    subprocess.run(UIDRIVE + ["help"], capture_output=True)  # starts the prefix's services
    time.sleep(SETTLE_SECONDS)
    baseline = server_share(seconds)
    print(f"wineserver with no program: {baseline:.2f}% of one core")
    for label, tabs in (("idle, no script tabs", 0), ("20 running tabs, Show CPU", 20)):
        r = measure(seconds, tabs)
        print(f"{label}: program {r['program']:.2f}% of one core, wineserver {r['wineserver'] - baseline:.2f}% "
              f"for it; "
              f"timer {r['per_tick_ms'] * 1000:.1f} us per tick on average over {r['ticks']} ticks, "
              f"longest {r['longest_ms']:.2f} ms")


if __name__ == "__main__":
    main()
