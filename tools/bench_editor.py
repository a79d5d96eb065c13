#!/usr/bin/env python3
"""Opening a 5 MB Python script in the built-in editor: from the Edit command to
the first paint, and to the whole text coloured.

Starts the Linux build in a fresh base folder with the Editor option on and one
generated script of about 5 MB (ordinary code: classes, functions, strings,
comments). Each round closes the previous tab, then times from posting Edit to:
  loaded   the editor control holds the whole file,
  painted  the control has coloured text for its first paint (Scintilla styles
           what it paints, so the first styled text marks the first paint),
  coloured every byte of the file is styled (the lexer runs on in idle time).
Reports medians.

Usage: tools/bench_editor.py [ROUNDS] [MEGABYTES]   (starts Xvfb when there is no display)
"""

import os
import statistics
import sys
import tempfile
import time
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent / "bench"))
from harness import click, prepare, start_corvane, ui  # noqa: E402
from resource_ids import read_ids  # noqa: E402

SCI_GETLENGTH, SCI_GETENDSTYLED = 2006, 2028


def script_text(megabytes):
    block = []
    for i in range(200):
        block.append(
            f"class Shape{i}(object):\n"
            f"    \"\"\"A shape with an area; number {i}.\"\"\"\n\n"
            f"    def __init__(self, width={i}, height={i + 1}):\n"
            f"        self.width = width  # the horizontal size\n"
            f"        self.height = height\n\n"
            f"    def area(self):\n"
            f"        return self.width * self.height + len('shape {i}') - 0x{i:x}\n\n"
            f"def describe_{i}(items):\n"
            f"    for n, item in enumerate(items):\n"
            f"        if n % 3 == 0 and item is not None:\n"
            f"            print(f\"item {{n}}: {{item!r}}\", [1.5, 2e3, {i}])\n"
            f"    return {{'count': len(items), 'name': \"describe_{i}\"}}\n\n\n")
    unit = "".join(block)
    return unit * max(1, int(megabytes * 1_000_000 / len(unit)))


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 5
    megabytes = float(sys.argv[2]) if len(sys.argv) > 2 else 5
    ID = read_ids()
    prepare(":58")
    base = Path(tempfile.mkdtemp())
    (base / "Scripts").mkdir()
    data = script_text(megabytes).encode()
    (base / "Scripts" / "big.py").write_bytes(data)
    corvane = start_corvane(base)
    host = f"{ID['TAB_FIRST_SCRIPT']}/{ID['IDC_EDITOR_HOST']}"
    editor = ID["IDC_EDITOR"]
    loaded, painted, coloured = [], [], []
    try:
        ui("select-tab", ID["TAB_SETTINGS"])
        ui("check", ID["TAB_SETTINGS"], ID["IDC_EDITOR_MODE"], 1)
        ui("select-tab", ID["TAB_SCRIPTS"])
        for _ in range(rounds):
            ui("select-row", ID["TAB_SCRIPTS"], ID["IDC_SCRIPT_LIST"], 0)
            start = time.perf_counter()
            ui("post-command", "main", ID["IDM_EDIT_SCRIPT"])
            ui("wait", 60000, "reply", host, editor, SCI_GETLENGTH, 0, "equals", len(data))
            loaded.append(time.perf_counter() - start)
            ui("wait", 60000, "reply", host, editor, SCI_GETENDSTYLED, 0, "at-least", 1)
            painted.append(time.perf_counter() - start)
            ui("wait", 300000, "reply", host, editor, SCI_GETENDSTYLED, 0, "equals", len(data))
            coloured.append(time.perf_counter() - start)
            tab = ui("tabs").splitlines()[ID["TAB_FIRST_SCRIPT"]].split("\t")  # close the tab with its own "x"
            click(int(tab[4]) - 10, (int(tab[3]) + int(tab[5])) // 2)
            ui("wait", 10000, "no-page", ID["TAB_FIRST_SCRIPT"])
            ui("select-tab", ID["TAB_SCRIPTS"])
    finally:
        os.killpg(corvane.pid, 9)
    ms = lambda values: statistics.median(values) * 1000  # noqa: E731
    lines = data.count(b"\n")
    print(f"editor, {len(data) / 1e6:.1f} MB script ({lines} lines), median of {rounds}: "
          f"loaded {ms(loaded):.0f} ms, first paint {ms(painted):.0f} ms, fully coloured {ms(coloured):.0f} ms")


if __name__ == "__main__":
    main()
