#!/usr/bin/env python3
"""The package inventory of the Linux build, timed against the tools it stands beside:

1. Refresh inventory (the Settings page's Refresh) against
   `python -m pip list --format=freeze` on the same interpreter, a virtual
   environment with 300 packages from a package index served on 127.0.0.1;
2. the start-up refresh from the cached listing of those 300 packages;
3. library sizes over this machine's own interpreter against `du -sk` of the
   same folders.

Every figure comes from the running program's own log lines ("inventory: ...",
"library sizes: ..."). Usage: tools/bench_packages.py [RUNS]
"""

import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent / "bench"))
sys.path.insert(0, str(Path(__file__).resolve().parents[1] / "tests"))
from harness import OUT, PROGRAM, prepare, ui  # noqa: E402
from pkgindex import Package, PackageIndex  # noqa: E402

PACKAGE_COUNT = 300


def make_base(base, python):
    """A base folder whose settings name the interpreter: the program writes its
    default settings on a first start, then the pypath line is replaced."""
    shutil.rmtree(base, ignore_errors=True)
    base.mkdir(parents=True)
    stop(start(base, subprocess.DEVNULL))
    settings = base / "settings.txt"
    lines = [f"pypath:{python}" if line.startswith("pypath:") else line
             for line in settings.read_text().splitlines()]
    settings.write_text("\n".join(lines) + "\n")
    for cached in ("temprequirements.txt", "libsizes.txt", "libloadsizes.txt", "builtinmodules.txt"):
        (base / "settings" / cached).unlink(missing_ok=True)


def start(base, log):
    process = subprocess.Popen([str(PROGRAM)], cwd=base, stdout=log, stderr=subprocess.STDOUT,
                               start_new_session=True)
    ui("wait", 30000, "text", 4, 1154, "contains", "showwintm")
    return process


def stop(process):
    ui("close")
    process.wait(timeout=30)


def log_text():
    return ui("get-text", 4, 1154)


def figures(pattern, text):
    return [float(m) for m in re.findall(pattern, text)]


def venv_with_packages(folder, index):
    python = folder / "bin" / "python3"
    marker = folder / "bench-ready"
    if marker.exists():
        return python
    shutil.rmtree(folder, ignore_errors=True)
    subprocess.run([sys.executable, "-m", "venv", str(folder)], check=True)
    names = [p.distribution for p in index.packages]
    subprocess.run([str(python), "-m", "pip", "install", "-q", *names], check=True, env=index.pip_environment())
    marker.write_text("ok\n")
    return python


def time_pip_list(python):
    began = time.perf_counter()
    subprocess.run([str(python), "-m", "pip", "list", "--format=freeze"], check=True, capture_output=True)
    return (time.perf_counter() - began) * 1000


def bench_refresh(python, scratch, runs):
    """Refreshes alternate with pip's own listing, so both meet the same machine load."""
    base = scratch / "refresh-base"
    make_base(base, python)
    pip, refresh, inside = [], [], []
    with open(scratch / "refresh-stdout.txt", "w") as log:
        process = start(base, log)
        ui("select-tab", 3)
        for i in range(runs + 1):  # the first one warms the file cache and asks for the built-in modules
            ui("click", 3, 1109)
            while len(re.findall(r"from pip in", log_text())) < i + 1:
                time.sleep(0.1)
            if i:
                pip.append(time_pip_list(python))
        text = log_text()
        refresh = figures(r"from pip in ([\d.]+) ms", text)[1:]
        inside = figures(r"from pip in [\d.]+ ms \(pip ([\d.]+) ms\)", text)[1:]
        entries = re.findall(r"inventory: (\d+) entries from pip", text)[-1]
        stop(process)
    # Start-ups that read the listing the refreshes cached.
    cached = []
    for _ in range(runs):
        with open(scratch / "cached-stdout.txt", "w") as log:
            process = start(base, log)
            stop(process)
        cached += figures(r"from the cached listing in ([\d.]+) ms", (scratch / "cached-stdout.txt").read_text())
    return pip, refresh, inside, cached, int(entries)


def measured_entries(python):
    """What the size measurement walks: the standard library's folders and .py files
    (its own site-packages folder among them) and each package's import folder
    (from top_level.txt), as the program finds them."""
    import json
    code = "import sysconfig, json; print(json.dumps([sysconfig.get_path('stdlib'), sysconfig.get_path('purelib')]))"
    stdlib, site = json.loads(subprocess.run([str(python), "-c", code], capture_output=True, text=True,
                                             check=True).stdout)
    entries = [str(p) for p in Path(stdlib).iterdir()
               if not p.name.startswith(".") and (p.is_dir() or (p.suffix == ".py" and p.stat().st_size))]
    for info in Path(site).glob("*.dist-info"):
        top = info / "top_level.txt"
        name = next((line for line in top.read_text().splitlines() if len(line) >= 2 and not line.startswith("_")),
                    None) if top.exists() else None
        if name and (Path(site) / name).is_dir():
            entries.append(str(Path(site) / name))
    return entries


def bench_sizes(python, scratch):
    base = scratch / "sizes-base"
    make_base(base, python)
    subprocess.run(["sync"], check=False)
    with open(scratch / "sizes-stdout.txt", "w") as log:
        process = start(base, log)
        ui("select-tab", 3)
        # The first fill measures what the start-up knew (no cached listing yet); then
        # Refresh: pip's listing, and the size measurement over all of it.
        ui("wait", 300000, "text", 4, 1154, "contains", "library sizes:", timeout=310)
        ui("click", 3, 1109)
        while len(re.findall(r"library sizes:", log_text())) < 2:
            time.sleep(0.2)
        line = re.findall(r"library sizes: (\d+) libraries in (\d+) ms", log_text())[-1]
        stop(process)
    sizes_file = base / "settings" / "libsizes.txt"
    corvane_kb = sum(int(line.rsplit(":", 1)[1]) for line in sizes_file.read_text().splitlines() if ":" in line)
    entries = measured_entries(python)
    # -l counts what two entries share (site-packages and a package in it) twice, as the program does.
    began = time.perf_counter()
    du = subprocess.run(["du", "-sklc", "--apparent-size", *entries], capture_output=True, text=True,
                        check=True).stdout
    du_ms = (time.perf_counter() - began) * 1000
    du_kb = int(du.splitlines()[-1].split()[0])
    return int(line[0]), float(line[1]), corvane_kb, du_ms, len(entries), du_kb


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    prepare(":57")
    scratch = OUT / "build" / "bench-packages"
    scratch.mkdir(parents=True, exist_ok=True)
    packages = tuple(Package(f"benchpkg{i:03d}", f"benchpkg{i:03d}", ("1.0",)) for i in range(PACKAGE_COUNT))
    with tempfile.TemporaryDirectory() as index_folder, PackageIndex(index_folder, packages) as index:
        python = venv_with_packages(scratch / "venv", index)
    pip, refresh, inside, cached, entries = bench_refresh(python, scratch, runs)
    listed = len(subprocess.run([str(python), "-m", "pip", "list", "--format=freeze"], capture_output=True,
                                text=True).stdout.splitlines())
    median = statistics.median
    print(f"interpreter: {python} ({listed} packages listed by pip, {entries} inventory entries)")
    print(f"pip list --format=freeze:           median {median(pip):7.1f} ms  (min {min(pip):.1f}, {len(pip)} runs)")
    print(f"Refresh inventory (from pip):       median {median(refresh):7.1f} ms  (min {min(refresh):.1f}, "
          f"{len(refresh)} runs)  = {median(refresh) / median(pip) * 100 - 100:+.1f}% vs pip")
    print(f"  of which pip's run from Corvane:  median {median(inside):7.1f} ms")
    print(f"start-up refresh (cached listing):  median {median(cached):7.1f} ms  (max {max(cached):.1f}, "
          f"{len(cached)} starts; goal under 20 ms)")
    own = Path(shutil.which("python3")).resolve()
    count, sizes_ms, corvane_kb, du_ms, measured, du_kb = bench_sizes(own, scratch)
    print(f"library sizes ({own}): {count} entries in {sizes_ms:.0f} ms, {corvane_kb} K (1000 bytes) in all")
    print(f"du -sklc --apparent-size over the same {measured} entries: {du_ms:.0f} ms, {du_kb} K (1024 bytes) "
          f"= {du_kb * 1.024:.0f} K of 1000 bytes")


if __name__ == "__main__":
    main()
