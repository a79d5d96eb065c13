#!/usr/bin/env python3
"""Checks the include graph between the folders of src/.

The layers, bottom up:
  platform/                 the operating-system services
  base/                     the log, the clock, settings, process-wide state, the tab table
  catalogue/ exec/ pyenv/ online/ installers/ editor/   the subsystems
  app/                      start-up, the main window, the pages' frame, command dispatch

A folder includes its own headers, those of the layers below it, and
resources/resource.h. Subsystems may include each other, but the folders'
include graph has no loop. Prints every breach and exits 1 when there is one.
"""
import re
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
SRC = ROOT / "src"
RANK = {"platform": 0, "base": 1, "app": 3}  # every other folder is a subsystem: 2
SHARED = {"resources"}  # the id table, included from every layer
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"/]+)/[^"]+"', re.M)


def rank(folder):
    return RANK.get(folder, 2)


def folder_edges():
    """(from, to) -> the first file that includes across it."""
    edges = {}
    for path in sorted(SRC.rglob("*")):
        if path.suffix not in (".h", ".cpp") or not path.is_file():
            continue
        source = path.relative_to(SRC).parts[0]
        for target in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
            if target != source and target not in SHARED:
                edges.setdefault((source, target), path.relative_to(ROOT))
    return edges


def find_loop(edges):
    graph = {}
    for a, b in edges:
        graph.setdefault(a, set()).add(b)
    state = {}

    def visit(node, trail):
        state[node] = "open"
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                return trail[trail.index(nxt):] + [nxt] if nxt in trail else trail + [nxt]
            if nxt not in state:
                loop = visit(nxt, trail + [nxt])
                if loop:
                    return loop
        state[node] = "done"
        return None

    for start in sorted(graph):
        if start not in state:
            loop = visit(start, [start])
            if loop:
                return loop
    return None


def main():
    edges = folder_edges()
    breaches = [f"{a}/ includes {b}/ ({where})" for (a, b), where in sorted(edges.items()) if rank(b) > rank(a)]
    loop = find_loop(edges)
    if loop:
        breaches.append("the folders include each other in a loop: " + " -> ".join(loop))
    for line in breaches:
        print("check_layers:", line)
    if not breaches:
        print(f"check_layers: {len(edges)} folder edges, all downward or between subsystems, no loop")
    return 1 if breaches else 0


if __name__ == "__main__":
    sys.exit(main())
