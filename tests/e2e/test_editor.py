"""The built-in editor: scripts open in a Scintilla control in their tab, coloured,
save byte for byte, show the unsaved mark, call tips, find and replace, and ask
before unsaved changes are closed."""

import re
import shutil
import subprocess
import time

import pytest

from conftest import OUT
from resource_ids import IDCANCEL, IDOK, MESSAGE_TEXT, read_ids

ID = read_ids()
EDITOR = ID["IDC_EDITOR"]
IDYES, IDNO = 6, 7  # a message box's buttons

# Scintilla messages (Scintilla.h)
SCI_GETLENGTH = 2006
SCI_GETCHARAT = 2007
SCI_GETCURRENTPOS = 2008
SCI_GETSTYLEAT = 2010
SCI_GOTOPOS = 2025
SCI_GETENDSTYLED = 2028
SCI_GETREADONLY = 2140
SCI_SETSEL = 2160
SCI_GETMODIFY = 2159
SCI_CALLTIPCANCEL = 2201
SCI_CALLTIPACTIVE = 2202
SCI_NEWLINE = 2329
SCI_GETLEXER = 4002
SCLEX_PYTHON, SCLEX_CPP = 2, 3
SCE_P_WORD, SCE_P_COMMENTLINE = 5, 1


class Editor:
    """The editor of one script tab."""

    def __init__(self, corvane, tab):
        self.corvane, self.tab = corvane, tab
        self.host = f"{tab}/{ID['IDC_EDITOR_HOST']}"

    def sci(self, message, wparam=0, lparam=0):
        return int(self.corvane.ui("send", self.host, EDITOR, message, wparam, lparam))

    def command(self, name):
        self.corvane.ui("post-command", self.host, ID[name])
        self.corvane.ui("send", self.host, EDITOR, 0)  # a round trip: the command has been handled

    def type(self, text):
        self.corvane.ui("type", self.host, EDITOR, text)

    def text(self):
        """The control's text, with its line ends read as "\\n" (the driver's output is text)."""
        return self.corvane.ui("get-text", self.host, EDITOR)[:-1]

    def newline(self):
        """What the Enter key does."""
        self.sci(SCI_NEWLINE)


@pytest.fixture
def corvane(build, start_corvane, tmp_path):
    base = tmp_path / "base"
    (base / "Scripts").mkdir(parents=True)
    dist = OUT / "dist" / {"linux": "linux", "win-x64": "windows-x64", "win-x86": "windows-x86"}[build.name]
    shutil.copytree(dist / "settings", base / "settings")  # the call-tip definitions ship there
    instance = start_corvane(base)
    instance.base = base
    instance.ui("select-tab", ID["TAB_SETTINGS"])
    instance.ui("check", ID["TAB_SETTINGS"], ID["IDC_EDITOR_MODE"], 1)
    return instance


def lite(build):
    return build.name == "win-x86"  # the 32-bit program leaves out parts of the editor


def write(corvane, name, data):
    path = corvane.base / "Scripts" / name
    path.write_bytes(data)
    return path


def open_in_editor(corvane, name):
    """Selects the file in the scripts list and chooses Edit; gives its editor."""
    scripts = ID["TAB_SCRIPTS"]
    corvane.ui("select-tab", scripts)
    corvane.ui("check", scripts, ID["IDC_ALL"], 1)  # every file, not only scripts
    corvane.ui("click", scripts, ID["IDC_REFRESH"])
    rows = corvane.ui("rows", scripts, ID["IDC_SCRIPT_LIST"]).splitlines()[1:]
    row = [r.split("\t")[0] for r in rows].index(name)
    tabs_before = len(corvane.ui("tabs").splitlines())
    corvane.ui("select-row", scripts, ID["IDC_SCRIPT_LIST"], row)
    corvane.ui("post-command", "main", ID["IDM_EDIT_SCRIPT"])
    if corvane.build.name != "linux":
        # Wine has no interpreter: opening a script offers the installers first.
        corvane.ui("wait", 10000, "page", "dialog:Installers")
        corvane.ui("click", "dialog:Installers", IDCANCEL, 0)  # "Do Not Install"
    corvane.ui("wait", 10000, "page", f"{tabs_before}/{ID['IDC_EDITOR_HOST']}")
    return Editor(corvane, tabs_before)


def tab_is_magenta(corvane, tab):
    """Whether the tab's label is drawn in the unsaved colour, read off the screen."""
    left, top, right, bottom = map(int, corvane.ui("tabs").splitlines()[tab].split("\t")[2:6])
    time.sleep(0.3)
    pixels = subprocess.run(["import", "-window", "root", "-crop", f"{right - left}x{bottom - top}+{left}+{top}",
                             "txt:-"], capture_output=True, text=True, check=True).stdout
    for match in re.finditer(r"\((\d+),(\d+),(\d+)", pixels):
        r, g, b = map(int, match.groups())
        if r > 200 and g < 100 and b > 200:
            return True
    return False


def test_a_script_opens_coloured_and_runs_only_on_restart(build, corvane, screenshot):
    write(corvane, "hello.py", b"import sys  # a comment\nprint('ran', sys.argv[0])\n")
    editor = open_in_editor(corvane, "hello.py")
    assert editor.sci(SCI_GETLEXER) == SCLEX_PYTHON
    editor.corvane.ui("wait", 5000, "text", editor.tab, ID["IDC_RESTART"], "equals", "F5 Start")
    time.sleep(1)
    assert "ran" not in corvane.text(editor.tab, ID["IDC_OUTPUT"]), "the script ran before it was started"
    # Colours: "import" is a keyword, "# a comment" a comment line.
    deadline = time.time() + 5
    while editor.sci(SCI_GETENDSTYLED) < editor.sci(SCI_GETLENGTH) and time.time() < deadline:
        time.sleep(0.1)
    assert editor.sci(SCI_GETSTYLEAT, 0) == SCE_P_WORD
    assert editor.sci(SCI_GETSTYLEAT, 14) == SCE_P_COMMENTLINE
    screenshot(f"editor-python-{build.name}")
    if build.name != "linux":
        return  # scripts run with the real python3 in the Linux build only
    # F5 runs it, the file as it is on disk.
    left, top, right, bottom = map(int, corvane.ui("screen-rect", editor.host, EDITOR).split())
    subprocess.run(["xdotool", "mousemove", str((left + right) // 2), str((top + bottom) // 2), "click", "1"],
                   check=True)
    subprocess.run(["xdotool", "key", "F5"], check=True)
    try:
        corvane.ui("wait", 20000, "text", editor.tab, ID["IDC_OUTPUT"], "contains", "ran")
    except AssertionError:
        raise AssertionError(corvane.text(ID["TAB_SYSTEM"], ID["IDC_LOG_PANE"]))


def test_saving_unchanged_gives_the_same_bytes_and_the_tab_shows_unsaved_changes(build, corvane):
    data = ("# -*- coding: utf-8 -*-\r\n# café, naïve, 日本語, ёлка\r\nif True:\r\n\tprint('tab')\r\n"
            ).encode("utf-8")
    path = write(corvane, "roundtrip.py", data)
    editor = open_in_editor(corvane, "roundtrip.py")
    assert editor.sci(SCI_GETLENGTH) == len(data)
    editor.command("IDM_EDITOR_SAVE")
    assert path.read_bytes() == data
    assert not tab_is_magenta(corvane, editor.tab)

    editor.type("x")
    assert editor.sci(SCI_GETMODIFY) == 1
    assert tab_is_magenta(corvane, editor.tab)
    editor.command("IDM_EDITOR_UNDO")  # back at the save point
    assert editor.sci(SCI_GETMODIFY) == 0
    assert not tab_is_magenta(corvane, editor.tab)

    editor.sci(SCI_GOTOPOS, len(data))
    editor.type("y")
    assert tab_is_magenta(corvane, editor.tab)
    editor.command("IDM_EDITOR_SAVE")
    assert not tab_is_magenta(corvane, editor.tab)
    assert path.read_bytes() == data + b"y"
    # Enter gives a new line in the file's own line ends, indented as deep as the line
    # before (with spaces: "editorusetabs" is 0, the tab width 4).
    editor.sci(SCI_GOTOPOS, data.index(b"\r\n", data.index(b"\tprint")))
    editor.newline()
    editor.command("IDM_EDITOR_SAVE")
    assert path.read_bytes() == data.replace(b"('tab')\r\n", b"('tab')\r\n    \r\n") + b"y"
    if not lite(build):
        corvane.ui("wait", 5000, "text", "main", ID["IDC_STATUS_RIGHT"], "contains", "Ln:5 Col:")


def test_a_binary_text_file_shows_as_a_hex_dump_and_is_never_saved(build, corvane):
    data = b"caf\xe9 latin-1 text\n"
    txt = write(corvane, "notes.txt", data)
    editor = open_in_editor(corvane, "notes.txt")
    shown = editor.text()
    assert shown.startswith(data.hex().upper()), shown
    assert shown.rstrip("\n").endswith(" caf??latin-1?text?")  # a space shows as "?" too
    assert editor.sci(SCI_GETREADONLY) == 1
    txt.write_bytes(b"changed on disk\n")
    editor.command("IDM_EDITOR_SAVE")
    assert txt.read_bytes() == b"changed on disk\n", "a hex dump was saved over the file"

    # The same byte in a Python script is text, and saves back as it was; a save
    # that cannot replace the file says so and keeps the text.
    py = write(corvane, "latin.py", b"x = 'caf\xe9'\n")
    editor = open_in_editor(corvane, "latin.py")
    assert editor.sci(SCI_GETLENGTH) == len(py.read_bytes())
    editor.command("IDM_EDITOR_SAVE")
    assert py.read_bytes() == b"x = 'caf\xe9'\n"
    editor.type("y")
    py.unlink()
    py.mkdir()  # a folder now has the script's name
    corvane.ui("post-command", editor.host, ID["IDM_EDITOR_SAVE"])
    corvane.ui("wait", 5000, "page", "dialog:ZEDir")
    assert "Could not save file" in corvane.text("dialog:ZEDir", MESSAGE_TEXT)
    corvane.ui("click", "dialog:ZEDir", IDOK, 0)
    assert editor.sci(SCI_GETMODIFY) == 1


def test_a_cpp_file_gets_the_cpp_lexer(build, corvane, screenshot):
    write(corvane, "prog.cpp", b'#include <stdio.h>\n// a C++ file\nint main() {\n'
                               b'    for (int i = 0; i < 3; i++) printf("%d\\n", i);\n    return 0;\n}\n')
    editor = open_in_editor(corvane, "prog.cpp")
    if lite(build):
        assert editor.sci(SCI_GETLEXER) != SCLEX_CPP
    else:
        assert editor.sci(SCI_GETLEXER) == SCLEX_CPP
    editor.sci(SCI_GOTOPOS, 60)  # a caret inside the for loop's parentheses
    screenshot(f"editor-cpp-{build.name}")


def test_print_paren_shows_the_call_tip(build, corvane):
    if lite(build):
        pytest.skip("the 32-bit program has no call tips")
    write(corvane, "tips.py", b"\n")
    editor = open_in_editor(corvane, "tips.py")
    editor.type("print (")
    assert editor.sci(SCI_CALLTIPACTIVE) == 0, "a space between the name and ( shows no tip"
    editor.newline()
    editor.type("print(")
    assert editor.sci(SCI_CALLTIPACTIVE) == 1


def search(corvane, editor, find, replacement=None):
    replace = replacement is not None
    editor.corvane.ui("post-command", editor.host, ID["IDM_EDITOR_REPLACE" if replace else "IDM_EDITOR_FIND"])
    title = "Search and Replace" if replace else "Search"
    dialog = f"dialog:{title}"
    corvane.ui("wait", 5000, "page", dialog)
    corvane.ui("set-text", dialog, ID["IDC_SEARCH_FIND"], find)
    if replace:
        corvane.ui("set-text", dialog, ID["IDC_SEARCH_REPLACEMENT"], replacement)
    return dialog


def test_find_lists_lines_and_replace_keeps_to_the_selection(build, corvane):
    if lite(build):
        pytest.skip("the 32-bit program has no search and replace")
    text = "alpha = 1\nbeta = alpha + alpha\ngamma = 3\nalpha_2 = alpha\n"
    path = write(corvane, "find.py", text.encode())
    editor = open_in_editor(corvane, "find.py")
    pane = ID["IDC_OUTPUT"]

    dialog = search(corvane, editor, "alpha")
    corvane.ui("click", dialog, ID["IDC_SEARCH_ACTION"])
    corvane.ui("wait", 5000, "no-page", dialog)
    assert corvane.text(editor.tab, pane) == (
        "Results\nLine 1:alpha = 1\nLine 2:beta = alpha + alpha\nLine 4:alpha_2 = alpha")

    # Replace within the selection: line 2 only.
    start = text.index("beta")
    editor.sci(SCI_SETSEL, start, text.index("\n", start))
    dialog = search(corvane, editor, "alpha", "")
    assert corvane.text(dialog, ID["IDC_SEARCH_ACTION"]) == "Replace All Select"
    corvane.ui("click", dialog, ID["IDC_SEARCH_ACTION"])  # an empty replacement is refused
    corvane.ui("wait", 1000, "visible", dialog, ID["IDC_SEARCH_FIND"])
    corvane.ui("set-text", dialog, ID["IDC_SEARCH_REPLACEMENT"], "omega_long")
    corvane.ui("click", dialog, ID["IDC_SEARCH_ACTION"])
    corvane.ui("wait", 5000, "no-page", dialog)
    expected = text.replace("beta = alpha + alpha", "beta = omega_long + omega_long")
    assert editor.text() == expected
    assert "repLine 1" not in corvane.text(editor.tab, pane)
    assert "repLine 2:beta = alpha + alpha" in corvane.text(editor.tab, pane)
    editor.command("IDM_EDITOR_SAVE")
    assert path.read_text() == expected


def test_five_hundred_matching_lines_list_three_hundred(build, corvane):
    if lite(build):
        pytest.skip("the 32-bit program has no search and replace")
    write(corvane, "many.py", "".join(f"x{i} = 'needle'\n" for i in range(500)).encode())
    editor = open_in_editor(corvane, "many.py")
    dialog = search(corvane, editor, "needle")
    corvane.ui("click", dialog, ID["IDC_SEARCH_ACTION"])
    corvane.ui("wait", 5000, "no-page", dialog)
    listing = corvane.text(editor.tab, ID["IDC_OUTPUT"])
    assert listing.count("Line ") == 300
    assert "Line 300:x299 = 'needle'" in listing


def close_tab(corvane, tab):
    """Clicks the tab's own close button, at the right end of the tab."""
    left, top, right, bottom = map(int, corvane.ui("tabs").splitlines()[tab].split("\t")[2:6])
    subprocess.run(["xdotool", "mousemove", str(right - 10), str((top + bottom) // 2), "click", "1"], check=True)


def test_closing_unsaved_changes_asks_first(build, corvane):
    data = b"value = 1\n"
    path = write(corvane, "ask.py", data)
    editor = open_in_editor(corvane, "ask.py")
    editor.type("# typed")
    editor.newline()

    # Closing the tab, No: the tab goes and the file on disk is as it was.
    close_tab(corvane, editor.tab)
    corvane.ui("wait", 5000, "page", "dialog:ZEDir")
    assert "ask.py" in corvane.text("dialog:ZEDir", MESSAGE_TEXT)
    corvane.ui("click", "dialog:ZEDir", IDNO, 0)
    corvane.ui("wait", 5000, "no-page", editor.tab)
    assert path.read_bytes() == data

    # Closing the program, Cancel keeps it open; Yes saves and the program ends.
    editor = open_in_editor(corvane, "ask.py")
    editor.type("# kept")
    editor.newline()
    corvane.ui("close")
    corvane.ui("wait", 5000, "page", "dialog:ZEDir")
    corvane.ui("click", "dialog:ZEDir", IDCANCEL, 0)
    corvane.ui("wait", 5000, "no-page", "dialog:ZEDir")
    time.sleep(0.5)
    corvane.ui("wait", 1000, "page", editor.tab)
    assert path.read_bytes() == data
    corvane.ui("close")
    corvane.ui("wait", 5000, "page", "dialog:ZEDir")
    corvane.ui("click", "dialog:ZEDir", IDYES, 0)
    corvane.process.wait(timeout=20)
    assert path.read_bytes() == b"# kept\n" + data
