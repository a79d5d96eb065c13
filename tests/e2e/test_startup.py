"""Start-up in a base folder, the main window's frame and its pages, on every GUI build."""

import mmap
import os
import re
import struct
from pathlib import Path

DEFAULT_SETTINGS = [
    "username:guest", "loginpass:tarnwise", "keyRESTART:F5", "keyDEBUG:F12", "keyFOLDER:", "keyEDIT:",
    "pypath:", "asklibs:0", "askdriver:0", "searchtext:0", "searchsubs:0", "pydebugging:0", "wincx:0",
    "wincy:0", "winx:0", "winy:0", "wincmdshow:0", "editor:0", "showcpu:0", "editor_font:Courier New",
    "editor_font_sz:10", "editortabwidth:4", "editorusetabs:0", "editorlineshrink:1",
]

# Each fixed page's controls from its template, with their labels ("" for edits
# and lists whose text the program fills).
PAGE_CONTROLS = {
    0: {11928: None, 1023: None, 1111: "", 5041: "Refresh", 1030: "Log On", 1116: "", 1118: "Search"},
    1: {1000: None, 1085: "", 1094: None, 1032: "Search", 1092: "Include Text", 1093: "Subfolder", 1156: "All",
        1012: "New", 1015: None},
    2: {1033: "", 1034: None, 1035: "Github", 1037: "Download Folder", 1038: "Download", 1086: "Review",
        1106: "?"},
    3: {1018: None, 1022: None, 1004: "Choose Python", 1016: "Install Python", 1110: "Install Torch",
        1119: "Install Notepad", 1121: "Install Cygwin", 1095: "Choose Cuda", 1096: "Install Cuda",
        1017: "Settings File", 1107: "PythonHelp", 1103: "Main Install", 1019: "Cmd", 1077: "Install One Lib",
        1020: "PowerShell", 1082: "CheckUpdates", 1108: "LibraryHelp", 1120: "Get Load Times", 1115: "Search",
        1109: "Refresh", 1132: "Show CPU", 1005: "Show Warnings", 5033: "F5 = Restart", 1134: "Editor",
        1024: None, 1112: "", 1114: "Results"},
    4: {1154: None, 1081: "Install Driver", 1080: "Remove Driver", 65535: "Driver"},
}

TIMING_LINE = re.compile(r"startup:\d+ settings:\d+ python:\d+ LLibs2:\d+ LRes:\d+ tab0L:\d+ tab1L:\d+ "
                         r"tab3L:\d+ tab4S:\d+ tab4L:\d+")


def controls(corvane, page):
    """{id: (class, text, visible)} of a page's direct children."""
    found = {}
    for line in corvane.ui("controls", page).splitlines():
        fields = line.split("\t")
        found[int(fields[0])] = (fields[1], fields[2], fields[7] == "1")
    return found


def test_first_start_in_an_empty_folder(build, start_corvane, tmp_path, screenshot):
    base = tmp_path / "base"
    corvane = start_corvane(base)
    corvane.ui("wait", 10000, "text", 4, 1154, "contains", "tab4L:")

    lines = (base / "settings.txt").read_text().splitlines()
    pypath = lines[6].partition(":")[2]
    assert lines[:6] + lines[7:] == DEFAULT_SETTINGS[:6] + DEFAULT_SETTINGS[7:]
    if build.name == "linux":
        # The first start finds the python3 on PATH.
        assert Path(pypath).name.startswith("python3") and Path(pypath).exists()
    else:
        assert pypath == ""  # there is no Python inside Wine
    assert (base / "settings" / "shellcommands.txt").is_file()
    assert (base / "Scripts" / "download").is_dir()
    assert (base / "Scripts" / "Github").is_dir()

    tabs = [line.split("\t")[1].strip() for line in corvane.ui("tabs").splitlines()]
    assert tabs == ["Main", "Scripts", "Nothing", "Settings", "System"]
    assert "tab\t0" in corvane.ui("find")
    assert TIMING_LINE.search(corvane.text(4, 1154))
    screenshot(f"{build.name}-main")

    if build.has_posix_block:
        check_shared_block(Path("/dev/shm") / os.environ.get("CORVANE_BLOCK_NAME", "VelmarMap"))
    assert corvane.close() is not None


def check_shared_block(path):
    assert path.stat().st_size == 422016
    with open(path, "rb") as f, mmap.mmap(f.fileno(), 0, access=mmap.ACCESS_READ) as block:
        settings = 412088

        def text(offset):
            return block[settings + offset:settings + offset + 130].split(b"\0")[0].decode()

        assert text(780) == "guest"
        assert text(260) == "F5" and text(390) == "F12"
        assert text(9452) == "Courier New"
        restart_code, debug_code = struct.unpack_from("<ii", block, settings + 9292)[0], \
            struct.unpack_from("<i", block, settings + 9288)[0]
        assert (restart_code, debug_code) == (0x74, 0x7B)  # VK_F5, VK_F12
        assert struct.unpack_from("<i", block, settings + 9552)[0] == 10
        assert block[:412080].count(0) == 412080  # no run has written a slot area


def test_every_fixed_page_shows_its_controls(build, start_corvane, screenshot):
    corvane = start_corvane()
    for page, expected in PAGE_CONTROLS.items():
        corvane.ui("select-tab", page)
        corvane.ui("wait", 5000, "visible", "main", 20000 + page)
        screenshot(f"{build.name}-page{page}")
        found = controls(corvane, page)
        for control, label in expected.items():
            assert control in found, f"page {page} lacks control {control}"
            if label is not None:
                assert found[control][1] == label, f"page {page} control {control}"
        # Only the selected page is on show.
        for other in PAGE_CONTROLS:
            if other != page:
                corvane.ui("wait", 2000, "hidden", "main", 20000 + other)
    assert corvane.text(0, 1023).startswith("Welcome Guest.")
    assert controls(corvane, 3)[1114][2] is False  # the package results box stays hidden


def test_closing_saves_the_window_placement(build, start_corvane, tmp_path):
    base = tmp_path / "base"
    base.mkdir()
    lines = list(DEFAULT_SETTINGS)
    lines[12:16] = ["wincx:900", "wincy:700", "winx:40", "winy:30"]
    (base / "settings.txt").write_text("\n".join(lines) + "\n")
    corvane = start_corvane(base)
    rect = dict(line.split("\t", 1) for line in corvane.ui("find").splitlines())["rect"].split("\t")
    left, top, right, bottom = map(int, rect)
    assert (right - left, bottom - top) == (900, 700)
    assert corvane.close() is not None
    saved = (base / "settings.txt").read_text().splitlines()
    assert saved[12:16] == ["wincx:900", "wincy:700", f"winx:{left}", f"winy:{top}"]


def test_corrupt_settings_are_recreated_from_what_was_read(build, start_corvane, tmp_path):
    base = tmp_path / "base"
    base.mkdir()
    (base / "settings.txt").write_text("username:kept@example.org\nloginpass:abc\nkeyRESTART:F9\n"
                                       "keyDEBUG F12 without a colon\n")
    corvane = start_corvane(base)
    corvane.ui("wait", 10000, "text", 4, 1154, "contains", "tab4L:")
    lines = (base / "settings.txt").read_text().splitlines()
    assert len(lines) == 24
    assert lines[:4] == ["username:kept@example.org", "loginpass:abc", "keyRESTART:F9", "keyDEBUG:F12"]
    assert corvane.text(0, 1023) == ""  # a signed-in user gets no guest welcome
