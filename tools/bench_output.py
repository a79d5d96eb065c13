#!/usr/bin/env python3
"""Output throughput of a run tab and the window's responsiveness meanwhile.

Starts the Linux build in an empty base folder, opens a shell tab, makes its
child print 50 MB of text lines, and reports how fast that output passed through
the tab's pane (from Enter to the end of the run) and how long the window took
to answer text reads during the flood (median and 95th percentile).

Usage: tools/bench_output.py [MEGABYTES]   (starts Xvfb when there is no display)
"""

import os
import statistics
import subprocess
import sys
import tempfile
import threading
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent / "bench"))
from harness import prepare, start_corvane, ui  # noqa: E402
from resource_ids import IDC_CMD, IDC_OUTPUT, IDC_RESTART, TAB_FIRST_SCRIPT, TAB_SETTINGS  # noqa: E402


def main():
    megabytes = int(sys.argv[1]) if len(sys.argv) > 1 else 50
    prepare(":58")
    os.environ["SHELL"] = "/bin/sh"
    corvane = start_corvane(tempfile.mkdtemp())
    try:
        ui("select-tab", TAB_SETTINGS)
        ui("click", TAB_SETTINGS, IDC_CMD)
        ui("wait", 10000, "text", TAB_FIRST_SCRIPT, IDC_RESTART, "contains", "Stop")
        left, top, right, bottom = map(int, ui("screen-rect", TAB_FIRST_SCRIPT, IDC_OUTPUT).split())
        subprocess.run(["xdotool", "mousemove", str((left + right) // 2), str((top + bottom) // 2), "click", "1"])
        line = "abcdefghijklmnopqrstuvwxyz0123456789abcdefghijklmnopqrstuvwxy"
        subprocess.run(["xdotool", "type", "--delay", "5",
                        f'exec sh -c "yes {line} | head -c {megabytes * 1000000}"'], check=True)

        latencies = []
        def probe():
            time.sleep(0.3)
            out = ui("latency", TAB_FIRST_SCRIPT, IDC_RESTART, 100, 20)
            latencies.extend(float(x) for x in out.split())
        prober = threading.Thread(target=probe)
        start = time.perf_counter()
        subprocess.run(["xdotool", "key", "Return"], check=True)
        prober.start()
        ui("wait", 600000, "text", TAB_FIRST_SCRIPT, IDC_RESTART, "equals", "F5 Restart", timeout=700)
        elapsed = time.perf_counter() - start
        prober.join()
    finally:
        os.killpg(corvane.pid, 9)
    latencies.sort()
    p95 = latencies[int(len(latencies) * 0.95) - 1]
    print(f"{megabytes} MB through the pane in {elapsed:.1f} s: {megabytes / elapsed:.1f} MB/s")
    print(f"window answers during the flood: median {statistics.median(latencies):.1f} ms, "
          f"95th percentile {p95:.1f} ms, worst {latencies[-1]:.1f} ms ({len(latencies)} reads)")


if __name__ == "__main__":
    main()
