"""Debugger for a script run from Corvane's Debug button.

Usage:
    python -u -W ignore qv_debugger.py SCRIPT [ARGS...]

Corvane starts this in the script's folder with stdin and stdout on pipes
(stderr merged into stdout) and shows the output in the script's tab; the
user types a command after the last output and presses Enter.  There is no
terminal, so everything here is plain lines on stdout and commands are read
a line at a time from stdin.  The debugger itself is the standard library's
pdb, so its commands and their output are pdb's.

What the user sees:

* A short help banner, then a stop at the script's first statement::

      > /path/to/script.py(1)<module>()
      -> import sys
      (cvdb) 

* The prompt is "(cvdb) " with no newline after it.  It is flushed as soon
  as it is written, so it shows at once in a pane that displays output as it
  arrives, and the command the user types stands on the prompt's line, as in
  a terminal.  Input is not echoed back.

* When the script ends, one line and the process exits with the script's
  exit status (0, or the code given to sys.exit)::

      --- script finished, exit status 0 ---

* An uncaught exception prints its traceback (the debugger's own frames left
  out), then this line and a post-mortem stop at the frame that raised it::

      --- uncaught exception: post-mortem debugging; c, n, s or q ends the script ---

  Any command that would resume the script, or the end of stdin, ends the
  run instead, with exit status 1::

      --- script ended by an uncaught exception, exit status 1 ---

* A script that does not compile gets Python's SyntaxError message and
  "--- script finished, exit status 1 ---"; a missing one, exit status 2.

* q, or the end of stdin (Corvane closed the pipe), stops the script::

      --- debugging stopped; the script did not finish ---

  and the process exits with status 0.  End of stdin never makes the
  debugger loop on its prompt.

* The script is never restarted: "run" and "restart" are refused.  A call
  to breakpoint() in the script stops here too (unless PYTHONBREAKPOINT=0).
  ~/.pdbrc and ./.pdbrc are not read, so every session starts the same.

The script runs as __main__ with sys.argv = [SCRIPT] + ARGS, __file__ set to
its absolute path and its folder first on sys.path, as a plain run would
have it.  The working directory is left as Corvane set it.

Works on Python 3.8 and later, on Windows and Linux.  Standard library only.
"""

import bdb
import builtins
import importlib.machinery
import io
import linecache
import os
import pdb
import sys
import traceback
import types

PROMPT = "(cvdb) "

BANNER = """\
Corvane debugger (pdb). At each prompt type a command and press Enter:
  n  next line          s  step into          r  run until return    c  continue
  b N / b FILE:N  set a breakpoint   cl [N]  clear breakpoints   unt N  run to line N
  l / ll  list source   p EXPR / pp EXPR  print   a  arguments   display EXPR
  w  where              u / d  up / down the stack       j N  jump to line N
  q  quit               h [COMMAND]  help
"""

FINISHED = "--- script finished, exit status {} ---"
STOPPED = "--- debugging stopped; the script did not finish ---"
POST_MORTEM = "--- uncaught exception: post-mortem debugging; c, n, s or q ends the script ---"
CRASHED = "--- script ended by an uncaught exception, exit status 1 ---"


class SafeWriter:
    """The debugger's stdout: flushes every write, so each prompt reaches the
    pane at once, and escapes characters the stream's encoding lacks (a
    Windows pipe is often cp1252, and listing a source line with other
    characters must not kill the debugger)."""

    def __init__(self, stream):
        self._stream = stream

    def write(self, text):
        try:
            self._stream.write(text)
        except UnicodeEncodeError:
            encoding = getattr(self._stream, "encoding", None) or "ascii"
            self._stream.write(text.encode(encoding, "backslashreplace").decode(encoding))
        self._stream.flush()
        return len(text)

    def flush(self):
        self._stream.flush()

    def __getattr__(self, name):
        return getattr(self._stream, name)


class Debugger(pdb.Pdb):
    """pdb reading commands from a pipe, with our prompt and no restarts."""

    def __init__(self, stdout):
        super().__init__(stdin=sys.stdin, stdout=stdout, nosigint=True, readrc=False)
        self.prompt = PROMPT
        self.use_rawinput = False  # input() would go through readline
        self.quit_requested = False
        self.script_code = None
        self.detach_frame = False

    def get_stack(self, f, t):
        # Start the stack at the script's module frame: bdb's run() and this
        # file are not the user's, and "w" or "u" should not show them.
        stack, index = super().get_stack(f, t)
        for first, (frame, _) in enumerate(stack):
            if frame.f_code is self.script_code:
                return stack[first:], max(0, index - first)
        return stack, index

    def set_quit(self):
        self.quit_requested = True
        super().set_quit()

    def do_EOF(self, arg):
        """EOF
        End of input: stop the script and the debugger."""
        self.message("")  # the prompt has no newline of its own
        self.set_quit()
        return 1

    def do_longlist(self, arg):
        """longlist | ll
        List the whole source code for the current function or frame."""
        frame = self.curframe
        if frame is not None and frame.f_code.co_name == "<module>":
            # Python 3.10 numbers a module's listing from 0; list it ourselves.
            filename = frame.f_code.co_filename
            lines = linecache.getlines(filename, frame.f_globals)
            if lines:
                self._print_lines(lines, 1, self.get_file_breaks(filename), frame)
                return
        super().do_longlist(arg)

    do_ll = do_longlist

    def do_run(self, arg):
        """run / restart
        Not available here: quit, then press Debug again."""
        self.error("restarting is not available here: quit (q), then press Debug again")

    do_restart = do_run

    def stop_here(self, frame):
        # The bottom frame is bdb's run(): stepping off the end of the script
        # lands there on Python 3.13, and it is not the user's code.
        if frame is self.botframe:
            return False
        return super().stop_here(frame)

    def set_continue(self):
        super().set_continue()
        # Without breakpoints bdb turns tracing off, but the value our trace
        # function returns next would put it back on the current frame, and
        # before Python 3.10 that frame's line number then stays frozen, so a
        # later traceback names the wrong line.
        self.detach_frame = not self.breaks

    def trace_dispatch(self, frame, event, arg):
        result = super().trace_dispatch(frame, event, arg)
        if self.detach_frame:
            self.detach_frame = False
            return None
        return result

    def breakpoint_hook(self, *args, **kws):
        """sys.breakpointhook: stop at the caller, in this debugger.

        pdb's own set_trace would make a second debugger and take tracing
        away from this one, so re-arm tracing from the caller up to the
        script's bottom frame and step.  Tracing is off meanwhile, or the
        stepping state would stop inside this hook or bdb itself."""
        sys.settrace(None)
        here = sys._getframe()
        here.f_trace = None
        self.detach_frame = False
        caller = here.f_back
        while caller is not None and caller is not self.botframe:
            caller.f_trace = self.trace_dispatch
            caller = caller.f_back
        self.set_step()
        sys.settrace(self.trace_dispatch)


def fresh_main_module(path):
    """A new __main__ for the script.  This file's own module stays alive
    through its functions, so the script gets a clean namespace."""
    module = types.ModuleType("__main__")
    module.__dict__.update(
        __file__=path,
        __builtins__=builtins,
        __loader__=importlib.machinery.SourceFileLoader("__main__", path),
        __spec__=None,
        __package__=None,
        __cached__=None,
    )
    sys.modules["__main__"] = module
    return module


def script_traceback(tb, code):
    """The traceback from the script's module frame on, without ours and bdb's."""
    start = tb
    while start is not None and start.tb_frame.f_code is not code:
        start = start.tb_next
    return start or tb


def exit_status(exc, out):
    """The status a plain run would exit with for this SystemExit."""
    code = exc.code
    if code is None:
        return 0
    if isinstance(code, int):
        return code
    out.write("{}\n".format(code))  # Python prints a non-integer code and exits 1
    return 1


def main(argv):
    out = SafeWriter(sys.stdout)
    if not argv:
        out.write("usage: qv_debugger.py SCRIPT [ARGS...]\n")
        return 2
    script = argv[0]
    path = os.path.abspath(script)
    if not os.path.isfile(path):
        out.write("cvdb: no such script: {}\n".format(script))
        return 2
    try:
        with io.open_code(path) as f:
            source = f.read()
        code = compile(source, path, "exec")
    except (OSError, SyntaxError, ValueError) as exc:
        out.write("".join(traceback.format_exception_only(type(exc), exc)))
        out.write(FINISHED.format(1) + "\n")
        return 1

    own_folder = os.path.dirname(os.path.abspath(__file__))
    script_folder = os.path.dirname(path)
    if sys.path and os.path.abspath(sys.path[0] or os.curdir) == own_folder:
        sys.path[0] = script_folder
    else:
        sys.path.insert(0, script_folder)
    sys.argv[:] = argv
    main_module = fresh_main_module(path)

    debugger = Debugger(out)
    debugger.script_code = code
    debugger.mainpyfile = debugger.canonic(path)  # lets "b script.py:N" find it
    if os.environ.get("PYTHONBREAKPOINT") != "0":
        sys.breakpointhook = debugger.breakpoint_hook

    out.write(BANNER)
    try:
        debugger.run(code, main_module.__dict__)
    except SystemExit as exc:
        status = exit_status(exc, out)
    except bdb.BdbQuit:
        # Quitting while the script's own code was unwinding (a finally
        # block, say) can raise it outside run()'s handler.
        out.write(STOPPED + "\n")
        return 0
    except BaseException as exc:
        tb = script_traceback(exc.__traceback__, code)
        traceback.print_exception(type(exc), exc, tb, file=out)
        out.write(POST_MORTEM + "\n")
        debugger.reset()
        debugger.interaction(None, tb)
        sys.settrace(None)  # a step command in post mortem must not trace our exit
        out.write(CRASHED + "\n")
        return 1
    else:
        if debugger.quit_requested:
            out.write(STOPPED + "\n")
            return 0
        status = 0
    out.write(FINISHED.format(status) + "\n")
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
