#!/usr/bin/env python3
"""Speed of the script catalogue's folder work, with warm caches.

Makes two trees of realistic small scripts (comment headers, imports, a few
functions): 20,000 scripts in nested folders and 2,500 in one folder. Then
times, as the median of several runs after a warm-up run:
  - the tree scan of the 20,000 (the search's first step),
  - the text filter over that scan (Include Text, every folder, a text that no
    script holds, so every file is read),
  - the I/O floor: a plain loop that opens the scanned files and reads them,
  - the listing of the folder of 2,500.
Targets: scan and text filter within 2x of the floor; the listing under 150 ms.

Usage: tools/bench_scan.py [RUNS]   (builds an optimised core in $CORVANE_OUT/build/bench)
"""

import random
import subprocess
import sys
from pathlib import Path

import os

ROOT = Path(__file__).resolve().parents[1]
BUILD = Path(os.environ.get("CORVANE_OUT", ROOT)) / "build" / "bench"
TREES = BUILD / "trees"
TREE_VERSION = "1"  # bump when the generator changes, so old trees are remade

TOP_FOLDERS = 25
SUBFOLDERS = 8
SCRIPTS_PER_SUBFOLDER = 100  # 25 * 8 * 100 = 20,000
FLAT_SCRIPTS = 2500

MODULES = ["os", "sys", "time", "json", "re", "random", "math", "requests", "numpy", "pyautogui", "PIL",
           "keyboard", "pandas", "subprocess", "pathlib", "tkinter"]
WORDS = ("moves the mouse clicks reads writes files folder window screen text image list "
         "download upload parse report game timer key press counts prints shows").split()


def phrase(rng, n):
    return " ".join(rng.choice(WORDS) for _ in range(n))


def script_text(rng, name):
    lines = ["#!/usr/bin/env python3"]
    if rng.random() < 0.8:
        lines.append(f"#Description: {phrase(rng, rng.randint(3, 9))}")
        lines.append(f"# {name}: {phrase(rng, 6)}")
    else:
        lines.append(f'"""{phrase(rng, 5)}')
        lines.append(f"{phrase(rng, 8)}")
        lines.append('"""')
    for module in rng.sample(MODULES, rng.randint(2, 6)):
        lines.append(f"import {module}")
    lines.append("")
    for f in range(rng.randint(2, 8)):
        lines.append(f"def step_{f}(value, count=3):")
        lines.append(f'    """{phrase(rng, 4)}"""')
        for _ in range(rng.randint(3, 12)):
            lines.append(f"    value = value + {rng.randint(1, 99)}  # {phrase(rng, 3)}")
        lines.append("    return value")
        lines.append("")
    lines.append('if __name__ == "__main__":')
    lines.append(f"    print(step_0({rng.randint(0, 9)}))")
    return "\n".join(lines) + "\n"


def write_scripts(folder, count, rng, prefix):
    folder.mkdir(parents=True, exist_ok=True)
    for i in range(count):
        name = f"{prefix}_{i:04d}.py"
        (folder / name).write_text(script_text(rng, name))


def make_trees():
    marker = TREES / "version"
    if marker.exists() and marker.read_text() == TREE_VERSION:
        return
    subprocess.run(["rm", "-rf", str(TREES)], check=True)
    rng = random.Random(2021)
    for top in range(TOP_FOLDERS):
        for sub in range(SUBFOLDERS):
            write_scripts(TREES / "tree" / "Scripts" / f"topic{top:02d}" / f"part{sub}", SCRIPTS_PER_SUBFOLDER, rng,
                          f"t{top:02d}p{sub}")
    write_scripts(TREES / "flat" / "Scripts" / "many", FLAT_SCRIPTS, rng, "flat")
    marker.write_text(TREE_VERSION)


def build_bench():
    if not (BUILD / "build.ninja").exists():
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(BUILD), "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release"],
                       check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", str(BUILD), "--target", "corvane_core"], check=True,
                   stdout=subprocess.DEVNULL)
    program = BUILD / "scan_bench"
    subprocess.run(["g++", "-O2", "-std=c++17", "-DCORVANE_POSIX_BACKEND=1", f"-I{ROOT / 'src'}", f"-I{ROOT}",
                    str(ROOT / "tools" / "bench" / "scan_bench.cpp"), str(BUILD / "libcorvane_core.a"),
                    "-lpthread", "-lrt", "-o", str(program)], check=True)
    return program


def main():
    runs = int(sys.argv[1]) if len(sys.argv) > 1 else 7
    program = build_bench()
    make_trees()
    subprocess.run([str(program), str(TREES / "tree" / "Scripts"), str(TREES / "flat" / "Scripts" / "many"),
                    str(runs)], check=True)


if __name__ == "__main__":
    main()
