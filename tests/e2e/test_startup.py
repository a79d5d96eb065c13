"""Start-up in a base folder, the main window's frame and its pages, on every GUI build."""

import mmap
import os
import re
import struct
import subprocess
from pathlib import Path

import pytest
from resource_ids import (IDC_ACCOUNT_GROUP, IDC_ALL, IDC_CHECK_UPDATES, IDC_CHOOSE_CUDA, IDC_CHOOSE_PYTHON,
    IDC_CMD, IDC_CUDA_INFO, IDC_DOWNLOAD, IDC_DOWNLOAD_FOLDER, IDC_DOWNLOAD_FOLDER_LABEL, IDC_DRIVER_GROUP,
    IDC_EDITOR_MODE, IDC_FOLDER, IDC_GITHUB_LABEL, IDC_GLOBAL_HOTKEYS, IDC_INCLUDE_TEXT, IDC_INSTALL_CUDA,
    IDC_INSTALL_CYGWIN, IDC_INSTALL_DRIVER, IDC_INSTALL_NOTEPAD, IDC_INSTALL_ONE_LIB, IDC_INSTALL_PYTHON,
    IDC_INSTALL_TORCH, IDC_LIBRARY_HELP, IDC_LISTENER, IDC_LOAD_TIMES, IDC_LOGON, IDC_LOG_PANE,
    IDC_MAIN_INSTALL, IDC_MAIN_REFRESH, IDC_NEW_SCRIPT, IDC_PACKAGE_REFRESH, IDC_PACKAGE_RESULTS,
    IDC_PACKAGE_SEARCH, IDC_PACKAGE_SEARCH_BUTTON, IDC_PAGE_BASE, IDC_POWERSHELL, IDC_PYTHON_HELP,
    IDC_PYTHON_INFO, IDC_REFRESH, IDC_REMOVE_DRIVER, IDC_REPO_ADDRESS, IDC_REVIEW, IDC_SCRIPT_COUNT,
    IDC_SEARCH_BUTTON, IDC_SEARCH_TEXT, IDC_SETTINGS_FILE, IDC_SHOW_CPU, IDC_SHOW_WARNINGS, IDC_SITE_NEWS,
    IDC_SUBFOLDER, IDC_TRANSFER_STATUS, IDC_WEB_SEARCH, IDC_WEB_SEARCH_BUTTON, IDC_WELCOME, TAB_MAIN,
    TAB_NOTHING, TAB_SCRIPTS, TAB_SETTINGS, TAB_SYSTEM)

DEFAULT_SETTINGS = [
    "username:guest", "loginpass:tarnwise", "keyRESTART:F5", "keyDEBUG:F12", "keyFOLDER:", "keyEDIT:",
    "pypath:", "asklibs:0", "askdriver:0", "searchtext:0", "searchsubs:0", "pydebugging:0", "wincx:0",
    "wincy:0", "winx:0", "winy:0", "wincmdshow:0", "editor:0", "showcpu:0", "editor_font:Courier New",
    "editor_font_sz:10", "editortabwidth:4", "editorusetabs:0", "editorlineshrink:1",
]

# Each fixed page's controls from its template, with their labels ("" for edits
# and lists whose text the program fills).
PAGE_CONTROLS = {
    TAB_MAIN: {IDC_ACCOUNT_GROUP: None, IDC_WELCOME: None, IDC_SITE_NEWS: "", IDC_MAIN_REFRESH: "Refresh",
        IDC_LOGON: "Log On", IDC_WEB_SEARCH: "", IDC_WEB_SEARCH_BUTTON: "Search"},
    TAB_SCRIPTS: {IDC_FOLDER: None, IDC_SEARCH_TEXT: "", IDC_SCRIPT_COUNT: None, IDC_SEARCH_BUTTON: "Search",
        IDC_INCLUDE_TEXT: "Include Text", IDC_SUBFOLDER: "Subfolder", IDC_ALL: "All", IDC_NEW_SCRIPT: "New",
        IDC_REFRESH: None},
    TAB_NOTHING: {IDC_REPO_ADDRESS: "", IDC_DOWNLOAD_FOLDER: None, IDC_GITHUB_LABEL: "Github",
        IDC_DOWNLOAD_FOLDER_LABEL: "Download Folder", IDC_DOWNLOAD: "Download", IDC_REVIEW: "Review",
        IDC_LISTENER: "?"},
    TAB_SETTINGS: {IDC_PYTHON_INFO: None, IDC_CUDA_INFO: None, IDC_CHOOSE_PYTHON: "Choose Python",
        IDC_INSTALL_PYTHON: "Install Python", IDC_INSTALL_TORCH: "Install Torch",
        IDC_INSTALL_NOTEPAD: "Install Notepad", IDC_INSTALL_CYGWIN: "Install Cygwin",
        IDC_CHOOSE_CUDA: "Choose Cuda", IDC_INSTALL_CUDA: "Install Cuda", IDC_SETTINGS_FILE: "Settings File",
        IDC_PYTHON_HELP: "PythonHelp", IDC_MAIN_INSTALL: "Main Install", IDC_CMD: "Cmd",
        IDC_INSTALL_ONE_LIB: "Install One Lib", IDC_POWERSHELL: "PowerShell",
        IDC_CHECK_UPDATES: "CheckUpdates", IDC_LIBRARY_HELP: "LibraryHelp", IDC_LOAD_TIMES: "Get Load Times",
        IDC_PACKAGE_SEARCH_BUTTON: "Search", IDC_PACKAGE_REFRESH: "Refresh", IDC_SHOW_CPU: "Show CPU",
        IDC_SHOW_WARNINGS: "Show Warnings", IDC_GLOBAL_HOTKEYS: "F5 = Restart", IDC_EDITOR_MODE: "Editor",
        IDC_TRANSFER_STATUS: None, IDC_PACKAGE_SEARCH: "", IDC_PACKAGE_RESULTS: "Results"},
    TAB_SYSTEM: {IDC_LOG_PANE: None, IDC_INSTALL_DRIVER: "Install Driver", IDC_REMOVE_DRIVER: "Remove Driver",
        IDC_DRIVER_GROUP: None},  # the driver's status replaces "Driver" (test_installers.py)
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
    corvane.ui("wait", 10000, "text", TAB_SYSTEM, IDC_LOG_PANE, "contains", "tab4L:")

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
    assert TIMING_LINE.search(corvane.text(TAB_SYSTEM, IDC_LOG_PANE))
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


# The control each page starts in: the keyboard goes there when the page shows.
FOCUS_ON_SHOW = {TAB_MAIN: IDC_WEB_SEARCH, TAB_SCRIPTS: IDC_SEARCH_TEXT, TAB_NOTHING: IDC_REPO_ADDRESS,
                 TAB_SETTINGS: IDC_PACKAGE_SEARCH}


def test_every_fixed_page_shows_its_controls(build, start_corvane, screenshot):
    corvane = start_corvane()
    # The window takes the focus once it is painted, in the Main page's search box.
    corvane.ui("wait", 5000, "focused", TAB_MAIN, IDC_WEB_SEARCH)
    for page, expected in PAGE_CONTROLS.items():
        corvane.ui("select-tab", page)
        corvane.ui("wait", 5000, "visible", "main", IDC_PAGE_BASE + page)
        if page in FOCUS_ON_SHOW:
            corvane.ui("wait", 5000, "focused", page, FOCUS_ON_SHOW[page])
        screenshot(f"{build.name}-page{page}")
        found = controls(corvane, page)
        for control, label in expected.items():
            assert control in found, f"page {page} lacks control {control}"
            if label is not None:
                assert found[control][1] == label, f"page {page} control {control}"
        # Only the selected page is on show.
        for other in PAGE_CONTROLS:
            if other != page:
                corvane.ui("wait", 2000, "hidden", "main", IDC_PAGE_BASE + other)
    assert corvane.text(TAB_MAIN, IDC_WELCOME).startswith("Welcome Guest.")
    assert controls(corvane, TAB_SETTINGS)[IDC_PACKAGE_RESULTS][2] is False  # the package results box stays hidden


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
    corvane.ui("wait", 10000, "text", TAB_SYSTEM, IDC_LOG_PANE, "contains", "tab4L:")
    lines = (base / "settings.txt").read_text().splitlines()
    assert len(lines) == 24
    assert lines[:4] == ["username:kept@example.org", "loginpass:abc", "keyRESTART:F9", "keyDEBUG:F12"]
    assert corvane.text(TAB_MAIN, IDC_WELCOME) == ""  # a signed-in user gets no guest welcome


def folder_of_length(start, length):
    """A folder below start whose path is exactly length characters long."""
    path = str(start)
    while length - len(path) > 201:
        path = os.path.join(path, "b" * 100)
    path = os.path.join(path, "b" * (length - len(path) - 1))
    os.makedirs(path)
    return Path(path)


def program_length(build, path):
    # Under Wine the program sees the folder as Z: and its path with backslashes.
    return len(str(path)) + (0 if build.name == "linux" else 2)


# Every path the program builds in its base folder fits, up to the longest base
# folder it accepts; a longer one is refused at start-up, before any path is cut
# and names another file.
def test_a_base_folder_of_280_characters_works(build, start_corvane, tmp_path):
    if build.name != "linux":
        pytest.skip("on Windows a path past MAX_PATH depends on the system's long-path support")
    base = folder_of_length(tmp_path, 280 - program_length(build, ""))
    assert program_length(build, base) == 280
    corvane = start_corvane(base)
    corvane.ui("wait", 10000, "text", TAB_SYSTEM, IDC_LOG_PANE, "contains", "tab4L:")
    assert corvane.close() is not None
    history = base / "settings" / "shellcommands.txt"
    assert history.is_file()
    strays = [p.name for p in (base / "settings").iterdir() if "shellcommands.txt".startswith(p.name)]
    assert strays == ["shellcommands.txt"], "no file under a cut name"
    assert (base / "settings.txt").read_text().splitlines()[0] == "username:guest"


def test_a_longer_base_folder_is_refused_at_start_up(build, tmp_path):
    if build.name != "linux":
        pytest.skip("a Windows program's current folder is never longer than MAX_PATH, so never this long")
    if not build.available():
        pytest.fail(f"the {build.name} build is missing: run tools/build.sh first")
    base = folder_of_length(tmp_path, 281 - program_length(build, ""))
    with open(tmp_path / "stdout.txt", "w") as log:
        process = subprocess.Popen(build.program, cwd=base, stdout=log, stderr=subprocess.STDOUT,
                                   start_new_session=True)
    try:
        title = "dialog:Corvane: base folder too long"
        drive = lambda *args: subprocess.run(build.uidrive + [str(a) for a in args], capture_output=True,
                                             text=True, timeout=60)
        assert drive("wait", 30000, "page", title).returncode == 0, "the program says why it does not start"
        assert drive("click", title, 1, 0).returncode == 0  # IDOK
        assert process.wait(timeout=30) == 0
    finally:
        if process.poll() is None:
            os.killpg(process.pid, 9)
            process.wait(timeout=10)
    assert not (base / "settings.txt").exists() and not (base / "Scripts").exists()
    if build.name == "linux":
        assert "longer than 280 characters" in (tmp_path / "stdout.txt").read_text()
