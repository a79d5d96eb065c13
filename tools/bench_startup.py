#!/usr/bin/env python3
"""Start-up time: from process start to the main window being mapped on the X
server, side by side with floors started the same way in the same run:

  corvane      a start in a base folder that has been used before (settings,
               interpreter and inventory known): the start a user makes daily
  first start  a start in an empty base folder, which looks for the
               interpreter (for a pyenv shim that means running Python)

  bare floor   a Win32 dialog and nothing else (user32 only)
  full floor   the same dialog with Corvane's manifest (common controls 6) and
               the libraries Corvane links (on Linux its shared libraries too:
               the C++ runtime, zlib, pugixml)
  first look   the full floor making the windows Corvane shows at start-up,
               from Corvane's own resources, and nothing else: what those
               windows cost, apart from the rest of the program's start

Starts are interleaved in rotating order so that load on the machine falls on
all of them alike. Reports median and spread for the Linux build and, when it is
built, the Windows x64 build under Wine.

Usage: tools/bench_startup.py [RUNS]   (needs a display; starts Xvfb when there is none)
"""

import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent / "bench"))
from harness import OUT, PROGRAM, ROOT, prepare  # noqa: E402

BENCH = ROOT / "tools" / "bench"
WINE_RUN = str(ROOT / "tools" / "wine-run")
SCRATCH = None  # the run's scratch folder: base folders and the floors
GUI_LIBS = ["-lcomctl32", "-lgdi32", "-luser32", "-ladvapi32"]  # what Corvane links; the rest it opens on first use


def build_waiter(folder):
    waiter = folder / "xmapwait"
    subprocess.run(["cc", "-O2", "-o", str(waiter), str(BENCH / "xmapwait.c"), "-lX11"], check=True)
    return waiter


def shared_libraries(program):
    """The Linux shared libraries a Winelib program needs, as linker options
    that make a floor load them too."""
    dynamic = subprocess.run(["readelf", "-d", str(program)], capture_output=True, text=True, check=True).stdout
    names = [line.split("[", 1)[1].rstrip("]") for line in dynamic.splitlines() if "(NEEDED)" in line]
    names = [n for n in names if not n.startswith(("libc.so", "ld-linux"))]  # every program has these
    return ["-Wl,--no-as-needed," + ",".join(f"-l:{n}" for n in names)] if names else []


def build_floors_linux(folder):
    """The floors as Winelib programs; gives the commands that start them."""
    libs = GUI_LIBS + shared_libraries(OUT / "dist" / "linux" / "corvane.exe.so")
    res = folder / "floor.res"
    subprocess.run(["wrc-stable", f"-I{ROOT / 'resources'}", "-o", str(res), str(BENCH / "floor.rc")], check=True)
    bare, full, look = folder / "floor_bare", folder / "floor_full", folder / "first_look"
    subprocess.run(["winegcc-stable", "-O2", "-mwindows", "-o", str(bare), str(BENCH / "floor.c"), "-luser32"],
                   check=True)
    subprocess.run(["winegcc-stable", "-O2", "-mwindows", "-DFLOOR_FULL", "-o", str(full), str(BENCH / "floor.c"),
                    str(res)] + libs, check=True)
    subprocess.run(["winegcc-stable", "-O2", "-mwindows", "-DFLOOR_FULL", "-DFLOOR_FIRST_LOOK",
                    f"-I{ROOT / 'resources'}", "-o", str(look), str(BENCH / "floor.c"), str(BENCH / "first_look.c"),
                    str(OUT / "build" / "linux" / "corvane.res")] + libs, check=True)
    return {"bare floor": [WINE_RUN, f"{bare}.exe.so"], "full floor": [WINE_RUN, f"{full}.exe.so"],
            "first look": [WINE_RUN, f"{look}.exe.so"]}


def build_floors_windows(folder):
    """The floors as mingw x64 programs, run under Wine."""
    res = folder / "floor_res.o"
    subprocess.run(["x86_64-w64-mingw32-windres", f"-I{ROOT / 'resources'}", "-O", "coff", "-o", str(res),
                    str(BENCH / "floor.rc")], check=True)
    bare, full, look = folder / "floor_bare.exe", folder / "floor_full.exe", folder / "first_look.exe"
    gcc = "x86_64-w64-mingw32-gcc"
    subprocess.run([gcc, "-O2", "-mwindows", "-o", str(bare), str(BENCH / "floor.c"), "-luser32"], check=True)
    subprocess.run([gcc, "-O2", "-mwindows", "-DFLOOR_FULL", "-o", str(full), str(BENCH / "floor.c"), str(res)]
                   + GUI_LIBS, check=True)
    # The program's compiled resources, as the build left them.
    program_res = OUT / "build" / "win-x64" / "CMakeFiles" / "corvane.dir" / "resources" / "corvane.rc.res"
    subprocess.run([gcc, "-O2", "-mwindows", "-DFLOOR_FULL", "-DFLOOR_FIRST_LOOK", f"-I{ROOT / 'resources'}", "-o",
                    str(look), str(BENCH / "floor.c"), str(BENCH / "first_look.c"), str(program_res)] + GUI_LIBS,
                   check=True)
    return {"bare floor": [WINE_RUN, str(bare)], "full floor": [WINE_RUN, str(full)],
            "first look": [WINE_RUN, str(look)]}


def one_start(waiter, command, base=None):
    base = base or tempfile.mkdtemp(dir=SCRATCH)
    result = subprocess.run([str(waiter), "Corvane", "20000"] + command, cwd=base, capture_output=True, text=True)
    first, pid = result.stdout.split()
    os.kill(int(pid), signal.SIGTERM)
    try:
        os.waitpid(int(pid), 0)
    except ChildProcessError:
        pass
    time.sleep(0.3)  # let the wineserver forget the process
    if first == "timeout":
        raise SystemExit(f"{command[-1]}: no window within 20 s")
    return float(first)


def measure(title, programs, waiter, runs):
    """programs: name -> (command, base folder or None for a new empty one each start)."""
    names = list(programs)
    for name in names:  # warm the prefix and the file cache; a used base folder gets its first start
        one_start(waiter, *programs[name])
    times = {name: [] for name in names}
    for i in range(runs):
        for name in names[i % len(names):] + names[:i % len(names)]:
            times[name].append(one_start(waiter, *programs[name]))
    print(f"{title}: start-up to main window shown, {runs} runs each")
    floor = statistics.median(times["full floor"])
    for name in names:
        t = times[name]
        median = statistics.median(t)
        print(f"  {name:12} median {median:6.0f} ms  (min {min(t):.0f}, max {max(t):.0f})"
              f"  {median / floor:4.2f}x the full floor")


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 15
    prepare(":57")
    global SCRATCH
    with tempfile.TemporaryDirectory() as scratch:
        SCRATCH = Path(scratch)
        waiter = build_waiter(SCRATCH)

        def programs(corvane, floors):
            used = tempfile.mkdtemp(dir=SCRATCH)
            return {"corvane": (corvane, used), "first start": (corvane, None),
                    **{name: (command, None) for name, command in floors.items()}}

        measure("Linux build", programs([str(PROGRAM)], build_floors_linux(SCRATCH)), waiter, runs)
        windows = OUT / "dist" / "windows-x64" / "corvane.exe"
        if windows.exists():
            measure("Windows x64 build under Wine",
                    programs([WINE_RUN, str(windows)], build_floors_windows(SCRATCH)), waiter, runs)
        else:
            print("Windows x64 build: not built (tools/build.sh win-x64), left out")


if __name__ == "__main__":
    main()
