"""The Scripts page as a user drives it: listing, sorting, descriptions and their
in-place editor, search, the imports list, folder navigation and bookmarks, new
scripts and folders, and deleting. Linux build; every test makes its own tree."""

import os
import re
import shutil
import subprocess
import time
from pathlib import Path

import pytest

from conftest import ROOT
from resource_ids import (IDCANCEL, IDC_BOOKMARK_FIRST, IDC_BROWSE_FOLDER, IDC_DELETE_SCRIPT,
    IDC_DESCRIPTION_EDITOR, IDC_FOLDER, IDC_FOLDER_STRIP, IDC_IMPORTS_LIST, IDC_INCLUDE_TEXT, IDC_LOG_PANE,
    IDC_NEW_SCRIPT, IDC_PAGE_BASE, IDC_REFRESH, IDC_SCRIPT_COUNT, IDC_SCRIPT_LIST, IDC_SCRIPT_NAME,
    IDC_SEARCH_TEXT, IDC_SUBFOLDER, IDC_TABSTRIP, IDC_TEMPLATE_NEWGUI, IDM_DELETE_FOLDER, IDM_NEW_FOLDER,
    IDOK, MESSAGE_TEXT, TAB_SCRIPTS, TAB_SYSTEM)

SCRIPTS_PAGE = TAB_SCRIPTS
PATH_BOX, SEARCH_BOX, COUNT_BOX = IDC_FOLDER, IDC_SEARCH_TEXT, IDC_SCRIPT_COUNT
INCLUDE_TEXT, SUBFOLDER, REFRESH, NEW = IDC_INCLUDE_TEXT, IDC_SUBFOLDER, IDC_REFRESH, IDC_NEW_SCRIPT
SCRIPTS, FOLDERS, IMPORTS, EDITOR = IDC_SCRIPT_LIST, IDC_FOLDER_STRIP, IDC_IMPORTS_LIST, IDC_DESCRIPTION_EDITOR
BOOKMARK = {n: IDC_BOOKMARK_FIRST + n - 1 for n in (1, 2, 3)}
LOG = (TAB_SYSTEM, IDC_LOG_PANE)
COLUMN_WIDTHS = [170, 70, None, 120, 50]  # the Description column takes what the list leaves


@pytest.fixture
def base(build, tmp_path, monkeypatch):
    if build.name != "linux":
        pytest.skip("the catalogue's trees are driven in the Linux build")
    monkeypatch.setenv("VISUAL", "true")  # a new script is "opened as text" by a program that does nothing
    base = tmp_path / "base"
    (base / "Scripts").mkdir(parents=True)
    return base


def write(base, relative, text, mtime=None):
    path = base / relative
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(text.encode() if isinstance(text, str) else text)
    if mtime is not None:
        os.utime(path, (mtime, mtime))
    return path


def rows(corvane, control=SCRIPTS):
    # Reading 2,000 rows cell by cell takes a while on a busy machine.
    listing = corvane.ui("rows", SCRIPTS_PAGE, control, timeout=240)
    return [line.split("\t") for line in listing.splitlines()[1:]]


def names(corvane, control=SCRIPTS):
    return [row[0] for row in rows(corvane, control)]


def row_index(corvane, name, control=SCRIPTS):
    listed = names(corvane, control)
    assert name in listed, f"{name} is not listed: {listed}"
    return listed.index(name)


def mouse(*actions):
    subprocess.run(["xdotool", *map(str, actions)], check=True)
    time.sleep(0.3)


def centre(rect):
    left, top, right, bottom = map(int, rect.split())
    return (left + right) // 2, (top + bottom) // 2


def double_click_folder(corvane, name):
    x, y = centre(corvane.ui("row-rect", SCRIPTS_PAGE, FOLDERS, row_index(corvane, name, FOLDERS), "label"))
    mouse("mousemove", x, y, "click", "--repeat", 2, "--delay", 80, 1)


def description_cell(corvane, name):
    """Screen point inside the Description cell of the script's row."""
    left, top, right, bottom = map(int, corvane.ui("row-rect", SCRIPTS_PAGE, SCRIPTS, row_index(corvane, name)).split())
    return left + 170 + 70 + 30, (top + bottom) // 2


def click_header(corvane, column):
    """Clicks a column header of the scripts list; the Description column is as
    wide as the list laid out at start leaves (list width less 460)."""
    left, top, _, _ = map(int, corvane.ui("screen-rect", SCRIPTS_PAGE, SCRIPTS).split())
    tab_left, _, tab_right, _ = map(int, corvane.ui("screen-rect", "main", IDC_TABSTRIP).split())
    widths = list(COLUMN_WIDTHS)
    widths[2] = max(100, (tab_right - tab_left - 160) - 460)
    x = left + 2 + sum(widths[:column]) + widths[column] // 2
    mouse("mousemove", x, top + 10, "click", 1)


def type_into(corvane, control, text):
    x, y = centre(corvane.ui("screen-rect", SCRIPTS_PAGE, control))
    mouse("mousemove", x, y, "click", 1)
    subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)
    time.sleep(0.5)


def log(corvane):
    return corvane.text(*LOG)


def open_scripts_page(corvane):
    corvane.ui("select-tab", SCRIPTS_PAGE)
    corvane.ui("wait", 5000, "visible", "main", IDC_PAGE_BASE + TAB_SCRIPTS)


# --- listing and sorting ----------------------------------------------------------------

def test_a_folder_of_2500_lists_2000_rows_newest_first_and_sorts_per_column(base, start_corvane, screenshot):
    start = 1_600_000_000
    for i in range(2500):  # s0000 is the oldest, s2499 the newest
        write(base, f"Scripts/many/s{i:04d}.py", f"#Description: script {i}\n", mtime=start + i * 60)
    corvane = start_corvane(base)
    open_scripts_page(corvane)
    double_click_folder(corvane, "many")
    corvane.ui("wait", 10000, "text", SCRIPTS_PAGE, COUNT_BOX, "equals", "2500/2500")

    listed = names(corvane)
    assert len(listed) == 2000
    assert listed == [f"s{i:04d}.py" for i in range(2499, 499, -1)], "the newest 2000, newest first"
    screenshot("catalogue-2500")

    click_header(corvane, 3)  # "Last": descending first
    assert names(corvane)[:3] == ["s2499.py", "s2498.py", "s2497.py"]
    click_header(corvane, 3)  # and ascending on the second click
    assert names(corvane)[:3] == ["s0500.py", "s0501.py", "s0502.py"]
    click_header(corvane, 0)  # "Script" has a flag of its own: descending first
    assert names(corvane)[:2] == ["s2499.py", "s2498.py"]
    click_header(corvane, 0)
    assert names(corvane)[:2] == ["s0500.py", "s0501.py"]
    assert corvane.text(SCRIPTS_PAGE, COUNT_BOX) == "2500/2500"


# --- descriptions and the in-place editor --------------------------------------------------

HEADED = "#Description: Moves the mouse\r\nimport os\r\n\r\nprint('rest \\x00 stays')\r\n"


@pytest.fixture
def described(base):
    write(base, "Scripts/headed.py", HEADED, mtime=1_700_000_300)
    write(base, "Scripts/commented.py", "# tool\ndef main():\n    pass\n", mtime=1_700_000_200)
    write(base, "Scripts/plain.py", "x = 1\r\nprint(x)\r\n", mtime=1_700_000_100)
    write(base, "Scripts/big.py", "#Description: big\r\n" + "x" * (500_000 - 19), mtime=1_700_000_000)
    return base


def open_editor(corvane, name):
    x, y = description_cell(corvane, name)
    mouse("mousemove", x, y, "click", 1)
    time.sleep(0.8)  # longer than a double-click
    mouse("click", 1)
    corvane.ui("wait", 3000, "visible", SCRIPTS_PAGE, EDITOR)


def edit_description(corvane, name, text):
    open_editor(corvane, name)
    subprocess.run(["xdotool", "type", "--delay", "30", text], check=True)
    subprocess.run(["xdotool", "key", "Return"], check=True)
    corvane.ui("wait", 3000, "hidden", SCRIPTS_PAGE, EDITOR)


def test_descriptions_come_from_the_header_or_the_comments(described, start_corvane):
    corvane = start_corvane(described)
    open_scripts_page(corvane)
    shown = {row[0]: row[2] for row in rows(corvane)}
    assert shown["headed.py"] == " Moves the mouse"
    # Comments and def lines, each with its line end and a space; the cell
    # shows the line ends as spaces.
    assert shown["commented.py"] == " tool   main():  "
    assert shown["plain.py"] == ""


def test_editing_in_place_rewrites_only_the_header(described, start_corvane, screenshot):
    corvane = start_corvane(described)
    open_scripts_page(corvane)
    open_editor(corvane, "headed.py")
    assert corvane.text(SCRIPTS_PAGE, EDITOR) == " Moves the mouse"
    screenshot("catalogue-description-editor")
    subprocess.run(["xdotool", "type", "--delay", "30", "Clicks the button"], check=True)  # replaces the selection
    subprocess.run(["xdotool", "key", "Return"], check=True)
    corvane.ui("wait", 3000, "hidden", SCRIPTS_PAGE, EDITOR)

    assert (described / "Scripts/headed.py").read_bytes() == \
        HEADED.replace("#Description: Moves the mouse", "#Description:Clicks the button").encode()
    assert {r[0]: r[2] for r in rows(corvane)}["headed.py"] == "Clicks the button"

    # A script without a header gets one as its new first line.
    edit_description(corvane, "plain.py", "Prints one")
    assert (described / "Scripts/plain.py").read_bytes() == b"#Description:Prints one\r\nx = 1\r\nprint(x)\r\n"

    # Enter on a description read from comments stores what the editor shows:
    # one header line, the comment's line ends as spaces, the script intact.
    open_editor(corvane, "commented.py")
    assert corvane.text(SCRIPTS_PAGE, EDITOR) == " tool   main():  "
    subprocess.run(["xdotool", "key", "Return"], check=True)
    corvane.ui("wait", 3000, "hidden", SCRIPTS_PAGE, EDITOR)
    assert (described / "Scripts/commented.py").read_bytes() == \
        b"#Description: tool   main():  \r\n# tool\ndef main():\n    pass\n"


def test_the_editor_refuses_big_files_and_hides_without_storing(described, start_corvane):
    corvane = start_corvane(described)
    open_scripts_page(corvane)
    before = (described / "Scripts/big.py").read_bytes()
    edit_description(corvane, "big.py", "never")
    corvane.ui("wait", 3000, "text", *LOG, "contains", "file to large")
    assert (described / "Scripts/big.py").read_bytes() == before
    assert {r[0]: r[2] for r in rows(corvane)}["big.py"] == " big"

    headed = (described / "Scripts/headed.py").read_bytes()
    open_editor(corvane, "headed.py")
    subprocess.run(["xdotool", "type", "--delay", "30", "dropped"], check=True)
    subprocess.run(["xdotool", "key", "Escape"], check=True)
    corvane.ui("wait", 3000, "hidden", SCRIPTS_PAGE, EDITOR)
    open_editor(corvane, "headed.py")
    x, y = description_cell(corvane, "headed.py")
    mouse("mousemove", x, y + 25)  # more than 20 pixels down
    corvane.ui("wait", 3000, "hidden", SCRIPTS_PAGE, EDITOR)
    assert (described / "Scripts/headed.py").read_bytes() == headed


def test_a_second_click_after_4400_ms_is_a_first_click_again(described, start_corvane):
    corvane = start_corvane(described)
    open_scripts_page(corvane)
    x, y = description_cell(corvane, "plain.py")
    mouse("mousemove", x, y, "click", 1)
    time.sleep(5)
    mouse("click", 1)
    time.sleep(0.5)
    assert corvane.ui("wait", 500, "hidden", SCRIPTS_PAGE, EDITOR, check=False)
    corvane.ui("wait", 100, "hidden", SCRIPTS_PAGE, EDITOR)
    time.sleep(0.5)
    mouse("click", 1)  # within 4.4 s of the second click
    corvane.ui("wait", 3000, "visible", SCRIPTS_PAGE, EDITOR)


# --- search -----------------------------------------------------------------------------------

@pytest.fixture
def searchable(base):
    write(base, "Scripts/alpha_tool.py", "print('a')\n")
    write(base, "Scripts/beta.py", "needle_text = 1\n")
    write(base, "Scripts/games/nested/deep_tool.py", "needle_text = 2\n")
    write(base, "Scripts/libs/support_tool.py", "needle_text = 3\n")
    write(base, "Scripts/games/libs/game_tool.py", "x = 1\n")  # only Scripts/libs is left out
    return base


def test_search_by_name_content_and_subfolders(searchable, start_corvane, screenshot):
    corvane = start_corvane(searchable)
    open_scripts_page(corvane)
    type_into(corvane, SEARCH_BOX, "tool")
    corvane.ui("wait", 5000, "text", SCRIPTS_PAGE, COUNT_BOX, "equals", "1/4")
    assert names(corvane) == ["alpha_tool.py"]

    corvane.ui("check", SCRIPTS_PAGE, SUBFOLDER, 1)
    corvane.ui("wait", 5000, "text", SCRIPTS_PAGE, COUNT_BOX, "equals", "3/4")
    assert sorted(names(corvane)) == ["alpha_tool.py", "deep_tool.py", "game_tool.py"]
    screenshot("catalogue-search")

    corvane.ui("click", SCRIPTS_PAGE, REFRESH)
    corvane.ui("check", SCRIPTS_PAGE, INCLUDE_TEXT, 1)
    type_into(corvane, SEARCH_BOX, "needle_text")
    corvane.ui("wait", 5000, "text", SCRIPTS_PAGE, COUNT_BOX, "equals", "2/4")
    assert sorted(names(corvane)) == ["beta.py", "deep_tool.py"]
    assert "support_tool.py" not in names(corvane)


# --- the imports list -----------------------------------------------------------------------------

def test_choosing_an_import_keeps_the_scripts_that_import_it(base, start_corvane, screenshot):
    write(base, "Scripts/np_one.py", "import numpy as np\n")
    write(base, "Scripts/np_two.py", "import os, sys\nfrom numpy import array\n")
    write(base, "Scripts/web.py", "import requests\n")
    write(base, "Scripts/helper.py", "x = 1\n")
    write(base, "Scripts/uses_helper.py", "import helper\n")
    corvane = start_corvane(base)
    open_scripts_page(corvane)
    assert sorted(names(corvane, IMPORTS)) == ["helper", "numpy", "requests"]

    x, y = centre(corvane.ui("row-rect", SCRIPTS_PAGE, IMPORTS, row_index(corvane, "numpy", IMPORTS), "label"))
    mouse("mousemove", x, y, "click", 1)
    assert sorted(names(corvane)) == ["np_one.py", "np_two.py"]
    screenshot("catalogue-imports")

    corvane.ui("click", SCRIPTS_PAGE, REFRESH)
    assert len(names(corvane)) == 5
    # Choosing a script shows its own imports.
    corvane.ui("select-row", SCRIPTS_PAGE, SCRIPTS, row_index(corvane, "np_two.py"))
    assert names(corvane, IMPORTS) == ["os", "sys", "numpy"]


# --- navigation ------------------------------------------------------------------------------------

def test_up_and_bookmarks(base, start_corvane):
    write(base, "top.py", "print('base folder')\n")
    write(base, "Scripts/in_scripts.py", "x = 1\n")
    write(base, "Scripts/sub/in_sub.py", "x = 1\n")
    corvane = start_corvane(base)
    open_scripts_page(corvane)
    assert ".." in names(corvane, FOLDERS)

    double_click_folder(corvane, "..")
    corvane.ui("wait", 5000, "rows", SCRIPTS_PAGE, SCRIPTS, "equals", 1)
    assert names(corvane) == ["top.py"]
    double_click_folder(corvane, "Scripts")
    double_click_folder(corvane, "sub")
    assert names(corvane) == ["in_sub.py"]

    corvane.ui("wait", 1000, "disabled", SCRIPTS_PAGE, BOOKMARK[1])
    corvane.ui("click", SCRIPTS_PAGE, BOOKMARK[2])  # never used: the Scripts folder
    assert names(corvane) == ["in_scripts.py"]
    corvane.ui("wait", 1000, "disabled", SCRIPTS_PAGE, BOOKMARK[2])
    corvane.ui("wait", 1000, "enabled", SCRIPTS_PAGE, BOOKMARK[1])
    double_click_folder(corvane, "..")
    corvane.ui("click", SCRIPTS_PAGE, BOOKMARK[1])  # back where it was left
    assert names(corvane) == ["in_sub.py"]
    assert corvane.text(SCRIPTS_PAGE, PATH_BOX).endswith(os.path.join("Scripts", "sub"))
    corvane.ui("click", SCRIPTS_PAGE, BOOKMARK[2])
    assert names(corvane) == ["top.py"]


# --- new scripts and folders -----------------------------------------------------------------------

def new_script(corvane, name, template=None):
    corvane.ui("click", SCRIPTS_PAGE, NEW, 0)
    corvane.ui("wait", 5000, "page", "dialog:Script Name")
    corvane.ui("set-text", "dialog:Script Name", IDC_SCRIPT_NAME, name)
    if template:
        corvane.ui("check", "dialog:Script Name", template, 1)
    corvane.ui("click", "dialog:Script Name", IDOK, 0)


def test_new_scripts(base, start_corvane, screenshot):
    templates = base / "Scripts/libs/templates"
    shutil.copytree(ROOT / "python/templates", templates)
    corvane = start_corvane(base)
    open_scripts_page(corvane)
    scripts = base / "Scripts"

    new_script(corvane, "")
    corvane.ui("wait", 5000, "no-page", "dialog:Script Name")
    made = [p.name for p in scripts.glob("test*.py")]
    assert len(made) == 1 and re.fullmatch(r"test\d+\.py", made[0]) and int(made[0][4:-3]) < 32767
    assert (scripts / made[0]).read_bytes() == b"#New Project:\nfrom corvane import *"
    assert made[0] in names(corvane)

    new_script(corvane, "notes.txt")
    corvane.ui("wait", 5000, "no-page", "dialog:Script Name")
    assert (scripts / "notes.txt").exists() and not (scripts / "notes.txt.py").exists()

    new_script(corvane, "gui", template=IDC_TEMPLATE_NEWGUI)  # "New Gui"
    corvane.ui("wait", 5000, "no-page", "dialog:Script Name")
    assert (scripts / "gui.py").read_bytes() == (templates / "template6_newgui.py").read_bytes()

    (scripts / "notes.txt").write_text("mine")
    new_script(corvane, "notes.txt")
    corvane.ui("wait", 5000, "page", "dialog:Error")
    assert corvane.text("dialog:Error", MESSAGE_TEXT) == "FILE Already Exists!"
    screenshot("catalogue-file-exists")
    corvane.ui("click", "dialog:Error", IDOK, 0)
    corvane.ui("wait", 5000, "no-page", "dialog:Error")
    corvane.ui("wait", 1000, "page", "dialog:Script Name")  # still open for another name
    corvane.ui("click", "dialog:Script Name", IDCANCEL, 0)
    corvane.ui("wait", 5000, "no-page", "dialog:Script Name")
    assert (scripts / "notes.txt").read_text() == "mine"


def test_new_folder_and_deleting_it(base, start_corvane):
    corvane = start_corvane(base)
    open_scripts_page(corvane)
    corvane.ui("post-command", "main", IDM_NEW_FOLDER)
    corvane.ui("wait", 5000, "page", "dialog:New Folder")
    corvane.ui("set-text", "dialog:New Folder", IDC_SCRIPT_NAME, "projects")
    corvane.ui("click", "dialog:New Folder", IDOK, 0)
    corvane.ui("wait", 5000, "no-page", "dialog:New Folder")
    assert (base / "Scripts/projects").is_dir()
    assert "projects" in names(corvane, FOLDERS)

    write(base, "Scripts/projects/keep.py", "x = 1\n")
    for content, answer, gone in ((True, IDOK, False), (False, IDCANCEL, False), (False, IDOK, True)):
        if not content:
            (base / "Scripts/projects/keep.py").unlink(missing_ok=True)
        x, y = centre(corvane.ui("row-rect", SCRIPTS_PAGE, FOLDERS, row_index(corvane, "projects", FOLDERS), "label"))
        mouse("mousemove", x, y, "click", 3)  # the folder strip's menu takes the folder
        subprocess.run(["xdotool", "key", "Escape"], check=True)
        corvane.ui("post-command", "main", IDM_DELETE_FOLDER)
        corvane.ui("wait", 5000, "page", "dialog:Confirm Delete")
        question = corvane.text("dialog:Confirm Delete", MESSAGE_TEXT)
        assert question == "Directory must be empty. Are you sure you want to delete projects"
        corvane.ui("click", "dialog:Confirm Delete", answer, 0)
        corvane.ui("wait", 5000, "no-page", "dialog:Confirm Delete")
        corvane.ui("wait", 3000, "text", *LOG, "contains", f"projects{os.sep} {answer}")
        assert (base / "Scripts/projects").is_dir() != gone


def test_delete_script_asks_and_cancel_keeps_it(base, start_corvane):
    victim = write(base, "Scripts/victim.py", "x = 1\n")
    corvane = start_corvane(base)
    open_scripts_page(corvane)
    for answer in (IDCANCEL, IDOK):
        x, y = centre(corvane.ui("row-rect", SCRIPTS_PAGE, SCRIPTS, row_index(corvane, "victim.py"), "label"))
        mouse("mousemove", x, y, "click", 1)
        corvane.ui("post-command", "main", IDC_DELETE_SCRIPT)
        corvane.ui("wait", 5000, "page", "dialog:Confirm Delete")
        assert corvane.text("dialog:Confirm Delete", MESSAGE_TEXT) == "Are you sure you want to delete victim.py"
        corvane.ui("click", "dialog:Confirm Delete", answer, 0)
        corvane.ui("wait", 5000, "no-page", "dialog:Confirm Delete")
        corvane.ui("wait", 3000, "text", *LOG, "contains", f"deleting {victim} {answer}")
        assert victim.exists() == (answer == IDCANCEL)
    assert "victim.py" not in names(corvane)


def test_the_folder_browser_opens_at_the_open_folder_and_cancel_changes_nothing(base, start_corvane, screenshot):
    write(base, "Scripts/stay.py", "x = 1\n")
    corvane = start_corvane(base)
    open_scripts_page(corvane)
    corvane.ui("click", SCRIPTS_PAGE, IDC_BROWSE_FOLDER, 0)  # "Open"
    corvane.ui("wait", 10000, "page", "dialog:Browse for Folder")
    corvane.ui("wait", 10000, "visible", "dialog:Browse for Folder", IDCANCEL)
    screenshot("catalogue-folder-browser")
    corvane.ui("click", "dialog:Browse for Folder", IDCANCEL, 0)
    corvane.ui("wait", 5000, "no-page", "dialog:Browse for Folder")
    corvane.ui("wait", 3000, "text", *LOG, "contains", "newfolder")
    assert log(corvane).rstrip("\r\n").endswith("newfolder "), "the cancelled browser chose no folder"
    assert names(corvane) == ["stay.py"]
