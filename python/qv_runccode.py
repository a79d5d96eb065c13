"""Runs a file that Corvane cannot hand to Python as a plain .py script.

Usage:
    python qv_runccode.py FILE [ARGS...]

Corvane uses this for any file that is not a .py/.pyc: an upper-case .PY, a
file without an extension, a C or C++ source, a shell or batch script.  The
program it starts runs in FILE's folder with ARGS, inherits stdin and stdout
(Corvane's pipes), and its exit status becomes ours.

* C (.c) and C++ (.cpp .cc .cxx .c++ .cp) sources are compiled with the
  compiler found on PATH ($CC, cc, gcc, clang for C; $CXX, c++, g++, clang++
  for C++), printing the command and whatever the compiler says.  The build
  is kept in the user's cache folder (~/.cache/corvane/builds, or
  %LOCALAPPDATA%\\Corvane\\builds) and reused while the source and the headers
  beside it are unchanged.  A small extra unit makes the program's stdout
  unbuffered: on a pipe the C library would otherwise hold a prompt back
  until the program ends.
* Python files (.PY .pyw .pyc .pyz, a "#!...python" line, or a file with no
  extension whose text is a Python program) run with this same interpreter
  as "-u -W ignore", like Corvane's own runs.
* Shell scripts (.sh .bash .zsh .ksh, or a "#!" line naming a shell) run
  with that shell; batch files (.bat .cmd) with cmd on Windows.
* Anything else gets one line saying what can be run, and exit status 2; so
  do a missing file and a missing compiler or shell.

On POSIX the program replaces this process (exec), so stopping the run in
Corvane stops the program itself.  Standard library only.
"""

import ast
import hashlib
import os
import shlex
import shutil
import subprocess
import sys
import tempfile
import warnings

NAME = "qv_runccode"

C_EXTENSIONS = {".c"}
CPP_EXTENSIONS = {".cpp", ".cc", ".cxx", ".c++", ".cp"}
PYTHON_EXTENSIONS = {".py", ".pyw", ".pyc", ".pyz"}
SHELL_EXTENSIONS = {".sh": "sh", ".bash": "bash", ".zsh": "zsh", ".ksh": "ksh"}
BATCH_EXTENSIONS = {".bat", ".cmd"}
HEADER_EXTENSIONS = {".h", ".hh", ".hpp", ".hxx", ".h++", ".inc", ".inl"}
SHELLS = {"sh", "bash", "dash", "zsh", "ksh", "mksh", "ash", "csh", "tcsh", "fish"}

COMPILERS = {
    "c": ("CC", ("cc", "gcc", "clang")),
    "c++": ("CXX", ("c++", "g++", "clang++")),
}

WHAT_RUNS = ("it runs Python files, C and C++ sources (.c .cpp .cc .cxx), shell scripts "
             "(.sh or a #! line naming a shell) and, on Windows, batch files (.bat .cmd)")

# Linked into every C/C++ build; see the module docstring.
UNBUFFERED_UNIT = """\
/* Linked in by Corvane: stdout is a pipe here, and unbuffered output shows
   a prompt before the program waits for input. */
#include <stdio.h>
__attribute__((constructor)) static void corvane_unbuffered_stdout(void)
{
    setvbuf(stdout, NULL, _IONBF, 0);
}
"""

SNIFF_LIMIT = 1 << 20  # larger extension-less files are not taken for Python


def say(text):
    print("{}: {}".format(NAME, text), flush=True)


def show_command(command):
    if os.name == "nt":
        return subprocess.list2cmdline(command)
    return " ".join(shlex.quote(part) for part in command)


# --- what kind of file ---------------------------------------------------

def shebang(head):
    """The interpreter and its options from a "#!" line, or None.
    "#!/usr/bin/env [-S] NAME ARGS" gives NAME ARGS."""
    if not head.startswith(b"#!"):
        return None
    words = head[2:].split(b"\n", 1)[0].decode("utf-8", "replace").split()
    if words and os.path.basename(words[0]) == "env":
        words = words[1:]
        while words and words[0].startswith("-"):
            words = words[1:]
    return words or None


def interpreter_kind(program):
    base = os.path.basename(program).lower()
    if base.endswith(".exe"):
        base = base[:-4]
    if base.startswith("python") or base.startswith("pypy"):
        return "python"
    if base in SHELLS:
        return "shell"
    return None


def is_python_program(data):
    """Whether text with no extension to go by is a Python program.

    Parsing alone is not enough: a one-word note parses as a name and
    "Note: x" as an annotation, so at least one statement must do something."""
    try:
        with warnings.catch_warnings():
            warnings.simplefilter("ignore")  # SyntaxWarnings from text that is not ours
            tree = ast.parse(data)
    except (SyntaxError, ValueError, UnicodeDecodeError, MemoryError, RecursionError):
        return False
    for statement in tree.body:
        if isinstance(statement, ast.Pass):
            continue
        if isinstance(statement, ast.Expr) and not isinstance(statement.value, ast.Call):
            continue
        if isinstance(statement, ast.AnnAssign) and statement.value is None:
            continue
        return True
    return False


def classify(path):
    """("c" | "c++" | "python" | "batch", None) or ("shell", [program, options...]),
    or (None, None) when the file is none of these."""
    extension = os.path.splitext(path)[1]
    lower = extension.lower()
    if lower in C_EXTENSIONS:
        return "c", None
    if lower in CPP_EXTENSIONS:
        return "c++", None
    if lower in PYTHON_EXTENSIONS:
        return "python", None
    if lower in BATCH_EXTENSIONS:
        return "batch", None
    with open(path, "rb") as f:
        head = f.read(SNIFF_LIMIT + 1)
    words = shebang(head)
    if words:
        kind = interpreter_kind(words[0])
        if kind == "python":
            return "python", None
        if kind == "shell":
            return "shell", words
    if lower in SHELL_EXTENSIONS:
        return "shell", [SHELL_EXTENSIONS[lower]]
    if not extension and len(head) <= SNIFF_LIMIT and is_python_program(head):
        return "python", None
    return None, None


# --- running -------------------------------------------------------------

def run(command, folder):
    """Run command in folder with our stdin and stdout; return its status.
    On POSIX it replaces this process and does not return."""
    sys.stdout.flush()
    if os.name == "nt":
        return subprocess.call(command, cwd=folder)
    os.chdir(folder)
    try:
        os.execv(command[0], command)
    except OSError as exc:
        say("cannot start {}: {}".format(command[0], exc.strerror or exc))
        return 2


def shell_command(path, words):
    program, options = words[0], words[1:]
    if os.path.isabs(program) and os.path.isfile(program):
        found = program
    else:
        found = shutil.which(os.path.basename(program))
    if found is None:
        say("no {} shell found on PATH to run {}".format(os.path.basename(program),
                                                       os.path.basename(path)))
        return None
    return [found] + options + [path]


def cmd_quote(word):
    """word as cmd.exe reads it back: in double quotes, so that & | < > ^ ( )
    and blanks are plain characters; a quote inside is doubled, which keeps
    cmd's quoting in step (the batch file sees it doubled).  What cmd would
    still change cannot be passed: ValueError saying why.  cmd expands %NAME%
    even inside quotes, and there is no escape for % on its command line."""
    for bad, why in (("%", "a % (cmd.exe would expand %NAME% in it)"),
                     ("\n", "a line end"), ("\r", "a line end"), ("\0", "a NUL character")):
        if bad in word:
            raise ValueError("{} holds {}".format(ascii(word), why))
    return '"' + word.replace('"', '""') + '"'


def system_cmd():
    """cmd.exe by its full path, never one found in the current folder."""
    comspec = os.environ.get("COMSPEC") or ""
    if os.path.isabs(comspec) and os.path.isfile(comspec):
        return comspec
    root = os.environ.get("SystemRoot") or os.environ.get("windir") or "C:\\Windows"
    return os.path.join(root, "System32", "cmd.exe")


def batch_command(path, args, cmd=None):
    """The command line that runs the batch file path with args through cmd
    (the system's cmd.exe when None), every word quoted for cmd.exe; None,
    after saying why, when one of them cannot be passed."""
    try:
        words = [cmd_quote(word) for word in [path] + args]
    except ValueError as exc:
        say("cannot run {}: {}, which cannot reach a batch file intact".format(os.path.basename(path), exc))
        return None
    # /s: cmd drops the outer pair of quotes and runs the rest as it stands;
    # /v:off: no !NAME! expansion either, whatever the registry says.
    return '"{}" /d /v:off /s /c "{}"'.format(cmd or system_cmd(), " ".join(words))


# --- compiling -----------------------------------------------------------

def find_compiler(language):
    variable, names = COMPILERS[language]
    wanted = [os.environ[variable]] if os.environ.get(variable) else []
    for name in wanted + list(names):
        found = shutil.which(name)
        if found:
            return found
    return None


def cache_root():
    if os.name == "nt":
        base = os.environ.get("LOCALAPPDATA") or tempfile.gettempdir()
        return os.path.join(base, "Corvane", "builds")
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return os.path.join(base, "corvane", "builds")


def build_stamp(path, compiler):
    """What the build depends on: the source, the headers beside it, the
    compiler and the extra unit.  Any change means a rebuild."""
    folder = os.path.dirname(path)
    parts = [compiler, hashlib.sha1(UNBUFFERED_UNIT.encode()).hexdigest()]
    names = [os.path.basename(path)] + sorted(
        name for name in os.listdir(folder)
        if os.path.splitext(name)[1].lower() in HEADER_EXTENSIONS)
    for name in names:
        try:
            st = os.stat(os.path.join(folder, name))
        except OSError:
            continue
        parts.append("{} {} {}".format(name, st.st_mtime_ns, st.st_size))
    return "\n".join(parts) + "\n"


def read_text(path):
    try:
        with open(path, encoding="utf-8") as f:
            return f.read()
    except (OSError, ValueError):
        return None


def remove_if_there(path):
    try:
        os.remove(path)
    except FileNotFoundError:
        pass


def build_folder(path, language):
    stem = os.path.splitext(os.path.basename(path))[0] or "program"
    key = hashlib.sha1("{}\0{}".format(os.path.normcase(path), language).encode()).hexdigest()[:16]
    folder = os.path.join(cache_root(), "{}-{}".format(stem, key))
    try:
        os.makedirs(folder, exist_ok=True)
        return folder, True
    except OSError:
        return tempfile.mkdtemp(prefix="corvane-build-"), False


def compile_program(path, language):
    """Build path; return (program, 0) or (None, exit status)."""
    compiler = find_compiler(language)
    if compiler is None:
        names = ", ".join(COMPILERS[language][1])
        say("no {} compiler found on PATH (looked for {}); install gcc{} and run again".format(
            "C" if language == "c" else "C++", names,
            " (MinGW-w64)" if os.name == "nt" else ""))
        return None, 2

    folder, cached = build_folder(path, language)
    suffix = ".exe" if os.name == "nt" else ""
    program = os.path.join(folder, os.path.splitext(os.path.basename(path))[0] + suffix)
    stamp_path = os.path.join(folder, "stamp")
    stamp = build_stamp(path, compiler)
    if cached and os.path.isfile(program) and read_text(stamp_path) == stamp:
        say("unchanged since the last build, running {}".format(program))
        return program, 0

    unit = os.path.join(folder, "corvane_unbuffered.c")
    with open(unit, "w", encoding="utf-8") as f:
        f.write(UNBUFFERED_UNIT)
    # The old build goes first: a failed build must never leave it to be run.
    try:
        remove_if_there(stamp_path)
        remove_if_there(program)
    except OSError:
        # Still running from another tab (Windows): build beside it, uncached.
        program = os.path.join(folder, "{}-{}{}".format(
            os.path.splitext(os.path.basename(program))[0], os.getpid(), suffix))
        cached = False
    command = [compiler, "-x", language, path, "-x", "c", unit, "-o", program]
    if language == "c":
        command.append("-lm")  # math.h functions live in libm on most systems
    print(show_command(command), flush=True)
    try:
        status = subprocess.call(command, cwd=os.path.dirname(path), stderr=subprocess.STDOUT)
    except OSError as exc:
        say("cannot start {}: {}".format(compiler, exc.strerror or exc))
        return None, 2
    if status != 0 or not os.path.isfile(program):
        say("compilation failed ({} exit status {})".format(os.path.basename(compiler), status))
        return None, status or 1
    if cached:
        with open(stamp_path, "w", encoding="utf-8") as f:
            f.write(stamp)
    return program, 0


# --- main ----------------------------------------------------------------

def main(argv):
    if not argv:
        print("usage: {}.py FILE [ARGS...]".format(NAME), flush=True)
        return 2
    target, args = argv[0], argv[1:]
    path = os.path.abspath(target)
    if os.path.isdir(path):
        say("{} is a folder, not a file to run".format(target))
        return 2
    if not os.path.isfile(path):
        say("no such file: {}".format(target))
        return 2
    name = os.path.basename(path)
    folder = os.path.dirname(path)
    try:
        kind, words = classify(path)
    except OSError as exc:
        say("cannot read {}: {}".format(name, exc.strerror or exc))
        return 2

    if kind == "python":
        return run([sys.executable, "-u", "-W", "ignore", path] + args, folder)
    if kind in ("c", "c++"):
        program, status = compile_program(path, kind)
        if program is None:
            return status
        return run([program] + args, folder)
    if kind == "shell":
        command = shell_command(path, words)
        return 2 if command is None else run(command + args, folder)
    if kind == "batch":
        if os.name != "nt":
            say("cannot run {}: batch files (.bat .cmd) run only on Windows".format(name))
            return 2
        command = batch_command(path, args)
        if command is None:
            return 2
        sys.stdout.flush()
        return subprocess.call(command, cwd=folder)
    say("cannot run {}: {}; this file is none of these".format(name, WHAT_RUNS))
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
