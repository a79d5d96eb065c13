"""The scripts that ship in Scripts/libs, run for real the way Corvane runs
them: a child process with stdin and stdout on pipes and stderr merged into
stdout, its output read in chunks as it arrives.

qv_debugger.py is driven command by command, waiting for each prompt before
sending the next line, so a prompt that is not flushed shows up as a hang.
qv_runccode.py compiles and runs C and C++ sources and runs the other kinds
of file it knows."""

import codecs
import os
import shutil
import subprocess
import sys
import threading
import time
from pathlib import Path

import pytest

LIBS = Path(__file__).resolve().parents[2] / "python"
DEBUGGER = LIBS / "qv_debugger.py"
RUNNER = LIBS / "qv_runccode.py"

TIMEOUT = 60  # seconds, for any one wait on a child
PROMPT = "(cvdb) "
FINISHED = "--- script finished, exit status {} ---"
STOPPED = "--- debugging stopped; the script did not finish ---"
POST_MORTEM = "--- uncaught exception: post-mortem debugging"
CRASHED = "--- script ended by an uncaught exception, exit status 1 ---"


class Child:
    """A child process on pipes; its output is collected by a thread."""

    def __init__(self, argv, cwd, env=None):
        self.proc = subprocess.Popen([str(a) for a in argv], cwd=str(cwd), env=env,
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                     stderr=subprocess.STDOUT)
        self._text = ""
        self._seen = 0
        self._eof = False
        self._changed = threading.Condition()
        self._reader = threading.Thread(target=self._read, daemon=True)
        self._reader.start()

    def _read(self):
        decoder = codecs.getincrementaldecoder("utf-8")("replace")
        while True:
            data = os.read(self.proc.stdout.fileno(), 4096)
            with self._changed:
                self._text = (self._text + decoder.decode(data, final=not data)).replace("\r\n", "\n")
                self._eof = not data
                self._changed.notify_all()
            if not data:
                return

    def expect(self, text, timeout=TIMEOUT):
        """Wait for text; return the output since the last expect, up to and including it."""
        deadline = time.monotonic() + timeout
        with self._changed:
            while True:
                found = self._text.find(text, self._seen)
                if found >= 0:
                    end = found + len(text)
                    part, self._seen = self._text[self._seen:end], end
                    return part
                left = deadline - time.monotonic()
                if self._eof or left <= 0:
                    raise AssertionError("{!r} never came; output after the last match:\n{}".format(
                        text, self._text[self._seen:]))
                self._changed.wait(left)

    @property
    def output(self):
        """All the output so far."""
        with self._changed:
            return self._text

    def send(self, line):
        self.proc.stdin.write((line + "\n").encode())
        self.proc.stdin.flush()

    def close_stdin(self):
        self.proc.stdin.close()

    def stop(self):
        if self.proc.poll() is None:
            self.proc.kill()
        self.proc.wait(TIMEOUT)
        # The reader must be done before its pipe closes: a closed descriptor
        # can be reused by the next test's pipe, and the reader would eat that.
        self._reader.join(TIMEOUT)
        if not self.proc.stdin.closed:
            try:
                self.proc.stdin.close()
            except BrokenPipeError:
                pass
        if not self._reader.is_alive():
            self.proc.stdout.close()

    def finish(self, timeout=TIMEOUT):
        """Wait for the end; return (the output not yet expected, exit status)."""
        status = self.proc.wait(timeout)
        self._reader.join(timeout)
        with self._changed:
            rest, self._seen = self._text[self._seen:], len(self._text)
        return rest, status


@pytest.fixture
def spawn():
    children = []

    def start(argv, cwd, env=None):
        child = Child(argv, cwd, env)
        children.append(child)
        return child

    yield start
    for child in children:
        child.stop()


# --- qv_debugger ---------------------------------------------------------

PROGRAM = """\
import sys

def add(a, b):
    total = a + b
    return total

x = 1
y = add(x, 41)
print("args", sys.argv[1:])
print("y is", y)
"""


def write_script(folder, name, text):
    folder.mkdir(parents=True, exist_ok=True)
    path = folder / name
    path.write_text(text)
    return path


@pytest.fixture
def program(tmp_path):
    return write_script(tmp_path / "proj", "prog.py", PROGRAM)


@pytest.fixture
def debug(spawn):
    """Start the debugger on a script, in the script's folder, as Corvane does."""
    def start(script, *args):
        return spawn([sys.executable, "-u", "-W", "ignore", DEBUGGER, script, *args], cwd=script.parent)
    return start


def converse(child, commands, at_prompt=False):
    """Send commands one at a time, each after the prompt; return the last reply."""
    if not at_prompt:
        child.expect(PROMPT)
    reply = ""
    for command in commands:
        child.send(command)
        reply = child.expect(PROMPT)
    return reply


def test_stops_at_first_line_with_banner_and_flushed_prompt(debug, program):
    child = debug(program)
    # Nothing is sent: the prompt has to arrive on its own.
    first = child.expect(PROMPT)
    assert first.startswith("Corvane debugger (pdb).")
    assert first.endswith("\n> {}(1)<module>()\n-> import sys\n(cvdb) ".format(program))


@pytest.mark.parametrize("commands, expected", [
    (["n"], "> {prog}(3)<module>()"),
    (["unt 9"], "> {prog}(9)<module>()"),
    (["b 8", "c"], "> {prog}(8)<module>()"),
    (["b prog.py:4", "c"], "> {prog}(4)add()"),
    (["b 4", "b 8", "cl 1", "c"], "> {prog}(8)<module>()"),
    (["b 8", "c", "s"], "--Call--\n> {prog}(3)add()"),
    (["b 4", "c", "r"], "--Return--\n> {prog}(5)add()->42"),
    (["b 4", "c", "p a, b"], "(1, 41)"),
    (["b 4", "c", "pp {'sum': a + b}"], "{'sum': 42}"),
    (["b 4", "c", "a"], "a = 1\nb = 41"),
    (["b 4", "c", "w"], "  {prog}(8)<module>()\n-> y = add(x, 41)\n> {prog}(4)add()"),
    (["b 4", "c", "u"], "> {prog}(8)<module>()"),
    (["b 4", "c", "u", "d"], "> {prog}(4)add()"),
    (["l"], "  1  ->\timport sys"),
    (["b 8", "c", "ll"], "  8 B->\ty = add(x, 41)"),
    (["unt 7", "display x", "n"], "display x: 1"),
    (["unt 8", "j 9", "p 'y' in globals()"], "False"),
    (["run"], "restarting is not available here"),
], ids=lambda value: " ; ".join(value) if isinstance(value, list) else None)
def test_commands(debug, program, commands, expected):
    child = debug(program)
    reply = converse(child, commands)
    assert expected.replace("{prog}", str(program)) in reply


def test_stack_starts_at_the_script(debug, program):
    child = debug(program)
    assert "*** Oldest frame" in converse(child, ["b 4", "c", "u", "u"])
    where = converse(child, ["w"], at_prompt=True)
    assert "bdb.py" not in where and "qv_debugger" not in where


def test_continue_runs_to_the_end_with_the_arguments(debug, program):
    child = debug(program, "alpha", "two words")
    converse(child, [])
    child.send("c")
    rest, status = child.finish()
    assert "args ['alpha', 'two words']\ny is 42\n" + FINISHED.format(0) + "\n" in rest
    assert PROMPT not in rest
    assert status == 0


def test_script_sees_a_plain_run_environment(debug, tmp_path):
    folder = tmp_path / "my scripts"
    write_script(folder, "helper.py", "VALUE = 'from helper'\n")
    script = write_script(folder, "env.py", """\
import os, sys
import helper
print("name", __name__)
print("file", __file__)
print("argv", sys.argv)
print("path0", sys.path[0])
print("cwd", os.getcwd())
print(helper.VALUE)
print("got", input())
""")
    child = debug(script, "--flag")
    converse(child, [])
    child.send("c")
    child.expect("from helper\n")
    child.send("typed in the pane")  # the script's own input() reads the same stdin
    rest, status = child.finish()
    assert status == 0
    out = child.output
    assert "name __main__\n" in out
    assert "file {}\n".format(script) in out
    assert "argv {!r}\n".format([str(script), "--flag"]) in out
    assert "path0 {}\n".format(folder) in out
    assert "cwd {}\n".format(folder) in out
    assert "got typed in the pane\n" + FINISHED.format(0) in rest


@pytest.mark.parametrize("body, status, shown", [
    ("print('done')", 0, "done\n"),
    ("import sys\nsys.exit(3)", 3, ""),
    ("raise SystemExit", 0, ""),
    ("import sys\nsys.exit('bad input')", 1, "bad input\n"),
])
def test_end_message_carries_the_exit_status(debug, tmp_path, body, status, shown):
    script = write_script(tmp_path, "ends.py", body + "\n")
    child = debug(script)
    converse(child, [])
    child.send("c")
    rest, code = child.finish()
    assert rest.endswith(shown + FINISHED.format(status) + "\n")
    assert code == status


@pytest.mark.parametrize("setup", [[], ["b 4", "c"]], ids=["first line", "in a function"])
@pytest.mark.parametrize("ending", ["q", None], ids=["q", "end of input"])
def test_quit_and_end_of_input_stop_the_script(debug, program, setup, ending):
    child = debug(program)
    converse(child, setup)
    if ending is None:
        child.close_stdin()
    else:
        child.send(ending)
    rest, status = child.finish()
    assert rest.rstrip("\n").endswith(STOPPED)
    assert "y is" not in rest and PROMPT not in rest
    assert status == 0


BOOM = """\
def divide(d):
    return 10 / d

divide(0)
print("not reached")
"""


@pytest.mark.parametrize("ending", ["c", "q", None], ids=["c", "q", "end of input"])
def test_uncaught_exception_enters_post_mortem_once(debug, tmp_path, ending):
    script = write_script(tmp_path, "boom.py", BOOM)
    child = debug(script)
    converse(child, [])
    child.send("c")
    reply = child.expect(PROMPT)
    traceback_text = reply[reply.index("Traceback"):reply.index(POST_MORTEM)]
    assert 'File "{}", line 4, in <module>'.format(script) in traceback_text
    assert 'line 2, in divide' in traceback_text
    assert traceback_text.rstrip().endswith("ZeroDivisionError: division by zero")
    assert "bdb.py" not in traceback_text and "qv_debugger" not in traceback_text
    assert reply.endswith("> {}(2)divide()\n-> return 10 / d\n(cvdb) ".format(script))

    assert converse(child, ["p d"], at_prompt=True) == "0\n(cvdb) "
    assert "> {}(4)<module>()".format(script) in converse(child, ["u"], at_prompt=True)

    if ending is None:
        child.close_stdin()
    else:
        child.send(ending)
    rest, status = child.finish()
    assert rest.rstrip("\n").endswith(CRASHED)
    assert "not reached" not in rest and PROMPT not in rest and "Traceback" not in rest
    assert status == 1


def test_breakpoint_call_stops_in_this_debugger(debug, tmp_path):
    script = write_script(tmp_path, "bp.py", "x = 1\nbreakpoint()\nprint('after', x)\n")
    child = debug(script)
    reply = converse(child, ["c"])
    assert reply.endswith("> {}(3)<module>()\n-> print('after', x)\n(cvdb) ".format(script))
    assert converse(child, ["p x"], at_prompt=True) == "1\n(cvdb) "
    child.send("c")
    rest, status = child.finish()
    assert "(Pdb)" not in child.output
    assert rest == "after 1\n" + FINISHED.format(0) + "\n"
    assert status == 0


@pytest.mark.parametrize("name, text, status, shown", [
    ("missing.py", None, 2, "cvdb: no such script: "),
    ("broken.py", "print('x'\n", 1, "SyntaxError"),
])
def test_script_that_cannot_start(tmp_path, name, text, status, shown):
    if text is not None:
        write_script(tmp_path, name, text)
    done = subprocess.run([sys.executable, "-u", "-W", "ignore", str(DEBUGGER), str(tmp_path / name)],
                          cwd=str(tmp_path), stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=TIMEOUT)
    out = done.stdout.decode()
    assert shown in out and PROMPT not in out
    assert done.returncode == status


# --- qv_runccode ---------------------------------------------------------

@pytest.fixture
def run_env(tmp_path):
    """Our environment with a build cache of the test's own."""
    env = dict(os.environ)
    env["XDG_CACHE_HOME"] = str(tmp_path / "cache")
    env.pop("CC", None)
    env.pop("CXX", None)
    return env


@pytest.fixture
def run_file(spawn, tmp_path, run_env):
    """Start the runner on a file from a folder other than the file's, as
    Corvane's command line has it (no -u: the runner must flush itself)."""
    def start(path, *args, env=None):
        return spawn([sys.executable, RUNNER, path, *args], cwd=tmp_path, env=env or run_env)
    return start


C_PROGRAM = r"""
#include <math.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char **argv)
{
    char line[100];
    for (int i = 1; i < argc; i++)
        printf("arg[%d]=%s\n", i, argv[i]);
    printf("root %.1f\n", sqrt(argc * 4.0));
    printf("name? ");
    if (!fgets(line, sizeof line, stdin))
        return 1;
    line[strcspn(line, "\n")] = 0;
    printf("hello %s\n", line);
    return 7;
}
"""

CPP_PROGRAM = r"""
#include <cmath>
#include <iostream>
#include <string>

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; i++)
        std::cout << "arg[" << i << "]=" << argv[i] << "\n";
    std::cout << "root " << std::sqrt(argc * 4.0) << "\n";
    std::cout << "name? ";
    std::string line;
    if (!std::getline(std::cin, line))
        return 1;
    std::cout << "hello " << line << "\n";
    return 7;
}
"""

COMPILER_NAMES = {"c": ("cc", "gcc", "clang"), "c++": ("c++", "g++", "clang++")}


def need_compiler(language):
    if not any(shutil.which(name) for name in COMPILER_NAMES[language]):
        pytest.skip("no {} compiler on this machine".format(language))


@pytest.mark.parametrize("language, name, source, root", [
    ("c", "hello.c", C_PROGRAM, "root 3.5"),
    ("c++", "hello.cpp", CPP_PROGRAM, "root 3.4641"),
])
def test_c_and_cpp_are_compiled_and_run(run_file, tmp_path, language, name, source, root):
    need_compiler(language)
    src = write_script(tmp_path / "src", name, source)
    child = run_file(src, "alpha", "two words")
    # The prompt must show before the program gets its input.
    before_input = child.expect("name? ")
    command = before_input.splitlines()[0]
    assert str(src) in command and " -o " in command
    assert os.path.basename(command.split()[0]) in COMPILER_NAMES[language]
    assert "arg[1]=alpha\narg[2]=two words\n" + root in before_input
    child.send("bob")
    rest, status = child.finish()
    assert rest == "hello bob\n"
    assert status == 7


def test_build_is_reused_until_the_source_or_a_header_changes(run_file, tmp_path):
    need_compiler("c")
    src_dir = tmp_path / "src"
    header = write_script(src_dir, "greeting.h", '#define GREETING "first"\n')
    src = write_script(src_dir, "greet.c",
                       '#include <stdio.h>\n#include "greeting.h"\n'
                       'int main(void) { puts(GREETING); return 0; }\n')

    def run_once():
        out, status = run_file(src).finish()
        assert status == 0, out
        return out

    def touch_later(path, text):
        stat = path.stat()
        path.write_text(text)
        later = stat.st_mtime_ns + 2_000_000_000
        os.utime(path, ns=(later, later))

    first = run_once()
    assert " -o " in first and first.endswith("first\n")
    again = run_once()
    assert " -o " not in again and "unchanged since the last build" in again
    assert again.endswith("first\n")

    touch_later(header, '#define GREETING "second"\n')
    after_header = run_once()
    assert " -o " in after_header and after_header.endswith("second\n")

    touch_later(src, src.read_text().replace("puts(GREETING)", 'printf("%s!\\n", GREETING)'))
    after_source = run_once()
    assert " -o " in after_source and after_source.endswith("second!\n")


def test_compile_error_is_reported_and_no_old_build_runs(run_file, tmp_path):
    need_compiler("c")
    src = write_script(tmp_path / "src", "prog.c",
                       '#include <stdio.h>\nint main(void) { puts("old build"); return 0; }\n')
    out, status = run_file(src).finish()
    assert out.endswith("old build\n") and status == 0

    src.write_text("int main(void) { return nope; }\n")
    later = src.stat().st_mtime_ns + 2_000_000_000
    os.utime(src, ns=(later, later))
    for _ in range(2):  # the second run must not take the old program as current
        out, status = run_file(src).finish()
        assert "nope" in out and "error" in out
        assert "qv_runccode: compilation failed" in out
        assert "old build" not in out
        assert status != 0


@pytest.mark.parametrize("language, name, shown", [
    ("c", "prog.c", "no C compiler found on PATH"),
    ("c++", "prog.cpp", "no C++ compiler found on PATH"),
])
def test_no_compiler_is_said_plainly(run_file, tmp_path, run_env, language, name, shown):
    src = write_script(tmp_path / "src", name, "int main(void) { return 0; }\n")
    empty = tmp_path / "empty"
    empty.mkdir()
    out, status = run_file(src, env=dict(run_env, PATH=str(empty))).finish()
    assert shown in out and "install gcc" in out
    assert len(out.splitlines()) == 1
    assert status == 2


PY_TOOL = """\
import os, sys, warnings
warnings.warn("a warning -W ignore hides")
print("args", sys.argv[1:])
print("cwd", os.getcwd())
sys.stdout.write("name? ")
print("hello", sys.stdin.readline().strip())
sys.exit(5)
"""


@pytest.mark.parametrize("name, text", [
    ("tool.PY", PY_TOOL),
    ("tool.pyw", PY_TOOL),
    ("tool", "#!/usr/bin/env python3\n" + PY_TOOL),
    ("tool", PY_TOOL),
], ids=["upper-case .PY", ".pyw", "#! python", "no extension, Python text"])
def test_python_files_run_with_this_interpreter(run_file, tmp_path, name, text):
    tool = write_script(tmp_path / "work", name, text)
    child = run_file(tool, "one", "two words")
    before_input = child.expect("name? ")  # stdout unbuffered, as with -u
    assert "args ['one', 'two words']\n" in before_input
    assert "cwd {}\n".format(tool.parent) in before_input
    child.send("ann")
    rest, status = child.finish()
    assert rest == "hello ann\n"
    assert "warning" not in child.output
    assert status == 5


SHELL_BODY = """\
echo "args $*"
echo "cwd $(pwd -P)"
printf 'name? '
read line
echo "hello $line"
exit 4
"""


@pytest.mark.skipif(os.name != "posix", reason="shell scripts run on POSIX")
@pytest.mark.parametrize("name, text", [
    ("job.sh", SHELL_BODY),
    ("job", "#!/bin/sh\n" + SHELL_BODY),
    ("job.txt", "#!/usr/bin/env bash\n" + SHELL_BODY),
], ids=[".sh", "#! /bin/sh", "#! env bash, other extension"])
def test_shell_scripts_run_with_their_shell(run_file, tmp_path, name, text):
    job = write_script(tmp_path / "work", name, text)
    child = run_file(job, "one", "two")
    before_input = child.expect("name? ")
    assert "args one two\ncwd {}\n".format(job.parent.resolve()) in before_input
    child.send("ann")
    rest, status = child.finish()
    assert rest == "hello ann\n"
    assert status == 4


NOT_RUNNABLE = "; this file is none of these"


@pytest.mark.parametrize("name, content, shown", [
    ("notes.txt", b"hello world\n", NOT_RUNNABLE),
    ("data.bin", bytes(range(256)), NOT_RUNNABLE),
    ("README", b"hello\n", NOT_RUNNABLE),  # parses as Python, does nothing
    ("TODO", b"Note: fix the tests\n", NOT_RUNNABLE),  # parses as an annotation
    ("empty", b"", NOT_RUNNABLE),
    ("script.pl", b"#!/usr/bin/perl\nprint 1;\n", NOT_RUNNABLE),
    ("header.h", b"int x;\n", NOT_RUNNABLE),
    pytest.param("run.bat", b"@echo off\r\necho hi\r\n", "batch files (.bat .cmd) run only on Windows",
                 marks=pytest.mark.skipif(os.name == "nt", reason="batch files run on Windows")),
    ("missing.c", None, "no such file: "),
    ("folder", "dir", "is a folder, not a file to run"),
])
def test_files_it_cannot_run_get_one_plain_line(run_file, tmp_path, name, content, shown):
    path = tmp_path / "work" / name
    path.parent.mkdir()
    if content == "dir":
        path.mkdir()
    elif content is not None:
        path.write_bytes(content)
    out, status = run_file(path).finish()
    assert out.count("\n") == 1 and out.startswith("qv_runccode: ")
    assert shown in out
    if shown == NOT_RUNNABLE:
        assert "cannot run {}: it runs Python files, C and C++ sources".format(name) in out
    assert status == 2


# --- batch files: quoted for cmd.exe ---------------------------------------

def runner_module():
    sys.path.insert(0, str(LIBS))
    try:
        import qv_runccode
    finally:
        sys.path.remove(str(LIBS))
    return qv_runccode


CMD = "C:\\Windows\\System32\\cmd.exe"


@pytest.mark.parametrize("path, args, line", [
    ("C:\\Scripts\\R&D\\build.bat", [],
     '"C:\\Windows\\System32\\cmd.exe" /d /v:off /s /c ""C:\\Scripts\\R&D\\build.bat""'),
    ("C:\\My Scripts\\b.cmd", ["a&calc", 'say "hi"', "(x)^|<y>", ""],
     '"C:\\Windows\\System32\\cmd.exe" /d /v:off /s /c '
     '""C:\\My Scripts\\b.cmd" "a&calc" "say ""hi""" "(x)^|<y>" """'),
])
def test_batch_files_get_every_word_in_double_quotes(path, args, line):
    assert runner_module().batch_command(path, args, CMD) == line


@pytest.mark.parametrize("path, args, why", [
    ("C:\\S\\b.bat", ["%PATH%"], "holds a % (cmd.exe would expand %NAME% in it)"),
    ("C:\\S\\b.bat", ["50%"], "holds a %"),
    ("C:\\100%\\b.bat", [], "holds a %"),
    ("C:\\S\\b.bat", ["a\nb"], "holds a line end"),
    ("C:\\S\\b.bat", ["a\rb"], "holds a line end"),
    ("C:\\S\\b.bat", ["a\0b"], "holds a NUL character"),
])
def test_batch_words_cmd_would_change_are_refused_with_the_reason(capsys, path, args, why):
    assert runner_module().batch_command(path, args, CMD) is None
    out = capsys.readouterr().out
    assert out.startswith("qv_runccode: cannot run ") and why in out and out.count("\n") == 1


WINE_RUN = LIBS.parent / "tools" / "wine-run"
# Starts the command line in the file named by its argument exactly as given,
# as Python's subprocess does with a string on Windows.
SPAWN_LINE_C = r"""
#include <windows.h>
#include <stdio.h>
int main(int argc, char **argv)
{
    static char line[32768];
    FILE *f = fopen(argv[1], "rb");
    if (!f) return 98;
    line[fread(line, 1, sizeof line - 1, f)] = 0;
    fclose(f);
    STARTUPINFOA si = {sizeof si};
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(NULL, line, NULL, NULL, FALSE, 0, NULL, NULL, &si, &pi)) return 99;
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(pi.hProcess, &code);
    return (int)code;
}
"""


@pytest.fixture(scope="module")
def spawn_line(tmp_path_factory):
    compiler = shutil.which("x86_64-w64-mingw32-gcc")
    if not compiler or not Path("/usr/lib/wine/wine64").exists():
        pytest.skip("needs mingw-w64 and Wine")
    folder = tmp_path_factory.mktemp("spawnline")
    (folder / "spawnline.c").write_text(SPAWN_LINE_C)
    subprocess.run([compiler, "-O1", str(folder / "spawnline.c"), "-o", str(folder / "spawnline.exe")], check=True)
    # The prefix tools/wine-run picks; Wine makes it on first use, but not its parent folder.
    out = Path(os.environ.get("CORVANE_OUT", str(LIBS.parent)))
    Path(os.environ.get("WINEPREFIX", str(out / "build" / "wineprefix"))).parent.mkdir(parents=True, exist_ok=True)
    return folder / "spawnline.exe"


def windows_path(path):
    return "Z:" + str(path).replace("/", "\\")


@pytest.mark.parametrize("args, seen", [
    (["a&echo INJECTED>injected.txt"], '["a&echo INJECTED>injected.txt"][][]'),
    (["two words", 'q"u', "(x)^|<y>"], '["two words"]["q""u"]["(x)^|<y>"]'),
    (["!PATH!", "a\\", ""], '["!PATH!"]["a\\"][""]'),
])
def test_cmd_runs_the_batch_file_with_its_arguments_intact(spawn_line, tmp_path, args, seen):
    folder = tmp_path / "R&D (x)"
    folder.mkdir()
    batch = folder / "build.bat"
    batch.write_bytes(b'@echo off\r\necho [%1][%2][%3]> "%~dp0out.txt"\r\n')
    line = runner_module().batch_command(windows_path(batch), args, "C:\\windows\\system32\\cmd.exe")
    (tmp_path / "line.txt").write_text(line)
    done = subprocess.run([str(WINE_RUN), str(spawn_line), windows_path(tmp_path / "line.txt")], cwd=str(tmp_path),
                          stdout=subprocess.PIPE, stderr=subprocess.STDOUT, timeout=120)
    assert done.returncode == 0, done.stdout
    assert (folder / "out.txt").read_text().strip() == seen
    assert sorted(p.name for p in tmp_path.rglob("*")) == sorted(["R&D (x)", "build.bat", "out.txt", "line.txt"])
