"""Corvane's "LibraryHelp": help about one library - its version, where it is
installed, what it needs, and its documentation summary. Without a name (or
with an unknown one) it lists the installed distributions."""

import importlib
import importlib.metadata as metadata
import pydoc
import sys

SUMMARY_LINES = 60


def installed():
    names = sorted({(d.metadata["Name"] or "?") + " " + d.version for d in metadata.distributions()},
                   key=str.lower)
    return ["installed libraries:"] + [f"  {n}" for n in names]


def distribution_lines(name):
    try:
        dist = metadata.distribution(name)
    except metadata.PackageNotFoundError:
        return []
    meta = dist.metadata
    out = [f"{meta['Name']} {dist.version}"]
    for field in ("Summary", "Home-page", "License", "Requires-Python"):
        if meta.get(field):
            out.append(f"{field.lower()}: {meta[field]}")
    requires = dist.requires or []
    if requires:
        out.append("requires: " + ", ".join(requires))
    out.append(f"installed in: {dist.locate_file('')}")
    return out


def module_lines(name):
    module_name = name.replace("-", "_")
    try:
        module = importlib.import_module(module_name)
    except Exception as error:  # any import failure is worth telling, not raising
        return [f"import {module_name}: {type(error).__name__}: {error}"]
    out = [f"module {module_name}: {getattr(module, '__file__', None) or '(built in)'}"]
    text = pydoc.plain(pydoc.render_doc(module, "%s"))
    out += text.splitlines()[:SUMMARY_LINES]
    return out


def lines(name):
    if not name:
        return installed()
    found = distribution_lines(name)
    modules = module_lines(name)
    if not found and modules[0].startswith("import "):
        return [f"no library called {name!r}"] + installed()
    return found + [""] + modules


if __name__ == "__main__":
    print("\r\n".join(lines(sys.argv[1] if len(sys.argv) > 1 else "")), flush=True)
