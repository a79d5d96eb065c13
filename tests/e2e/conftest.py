"""Fixtures for end-to-end tests: an X server, the project's Wine prefix, and
Corvane started in a base folder of the test's own, driven with tools/uidrive."""

import os
import shutil
import subprocess
import sys
import time
from dataclasses import dataclass
from pathlib import Path

import pytest

ROOT = Path(__file__).resolve().parents[2]
# Where the builds are: $CORVANE_OUT, as tools/build.sh put them.
OUT = Path(os.environ.get("CORVANE_OUT", ROOT))
WINE_RUN = str(ROOT / "tools" / "wine-run")
# The tests name controls, commands and tabs as the program does (tools/resource_ids.py).
sys.path.insert(0, str(ROOT / "tools"))
from resource_ids import IDC_LOG_PANE, TAB_SYSTEM  # noqa: E402


@dataclass(frozen=True)
class Build:
    name: str
    program: list          # command that starts Corvane
    uidrive: list          # command that runs the GUI driver of the same bitness
    has_posix_block: bool  # the shared block is /dev/shm/VelmarMap

    def available(self):
        return all(Path(p).exists() for p in (self.program[-1], self.uidrive[-1]))


BUILDS = {
    "linux": Build("linux", [str(OUT / "dist/linux/corvane")],
                   [WINE_RUN, str(OUT / "build/linux/uidrive.exe.so")], True),
    "win-x64": Build("win-x64", [WINE_RUN, str(OUT / "dist/windows-x64/corvane.exe")],
                     [WINE_RUN, str(OUT / "build/win-x64/uidrive.exe")], False),
    "win-x86": Build("win-x86", [WINE_RUN, str(OUT / "dist/windows-x86/corvane32.exe")],
                     [WINE_RUN, str(OUT / "build/win-x86/uidrive.exe")], False),
}


def pytest_addoption(parser):
    parser.addoption("--builds", default="linux,win-x64,win-x86",
                     help="comma-separated builds to drive: linux, win-x64, win-x86")


def pytest_generate_tests(metafunc):
    if "build" in metafunc.fixturenames:
        names = metafunc.config.getoption("--builds").split(",")
        metafunc.parametrize("build", [BUILDS[n] for n in names], ids=names, indirect=False)


def _free_display():
    for n in range(90, 140):
        if not Path(f"/tmp/.X11-unix/X{n}").exists() and not Path(f"/tmp/.X{n}-lock").exists():
            return n
    raise RuntimeError("no free X display number")


@pytest.fixture(scope="session", autouse=True)
def environment(tmp_path_factory):
    """An Xvfb of our own and a warm wineserver for the whole session."""
    display = _free_display()
    xvfb = subprocess.Popen(["Xvfb", f":{display}", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.environ["DISPLAY"] = f":{display}"
    os.environ.setdefault("WINEPREFIX", str(OUT / "build" / "wineprefix"))
    os.environ["WINEDEBUG"] = "-all"
    # A block of this run's own: a user's Corvane, or another test run on the
    # same machine, keeps "VelmarMap" to itself.
    block = os.environ.setdefault("CORVANE_BLOCK_NAME", f"corvane-e2e-{os.getpid()}")
    deadline = time.time() + 10
    while not Path(f"/tmp/.X11-unix/X{display}").exists():
        if time.time() > deadline:
            raise RuntimeError("Xvfb did not start")
        time.sleep(0.05)
    # Keep one wineserver for the session: program starts then take a fraction of a second.
    subprocess.run(["/usr/lib/wine/wineserver", "-p"], check=False)
    subprocess.run(["/usr/lib/wine/wine64", "wineboot", "-i"], check=False,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=300)
    yield
    subprocess.run(["/usr/lib/wine/wineserver", "-k"], check=False)
    Path("/dev/shm", block).unlink(missing_ok=True)
    xvfb.terminate()
    xvfb.wait(timeout=10)


def descendants(pid, matches):
    """Processes below pid whose command line satisfies matches(args)."""
    out = subprocess.run(["ps", "-ww", "-eo", "pid,ppid,args"], capture_output=True, text=True).stdout
    table = {}
    for line in out.splitlines()[1:]:
        fields = line.split(None, 2)
        table[int(fields[0])] = (int(fields[1]), fields[2] if len(fields) > 2 else "")

    def below(p):
        while p in table and p != pid:
            p = table[p][0]
        return p == pid
    return [p for p, (_, args) in table.items() if p != pid and matches(args) and below(p)]


# What Corvane asks by itself right after a start, and the answer that leaves
# the machine as it is. Both questions are certain, so the tests wait for them
# rather than for a while: a first run with an interpreter (the Linux build)
# offers PyTorch once the window shows; without an interpreter (always under
# Wine) the Installers dialog opens a second after the start.
STARTUP_QUESTIONS = {"Install Torch?": 7, "Installers": 2}  # IDNO, "Do Not Install"
STARTUP_QUESTION_WAIT = 30  # seconds: a loaded machine may take long to show one


def expected_startup_questions(build, first_run):
    if build.name != "linux":
        return {"Installers"}
    return {"Install Torch?"} if first_run else set()


class Corvane:
    """One running Corvane and the driver that talks to it."""

    def __init__(self, build, base, answer_startup=True):
        self.build = build
        self.base = Path(base)
        first_run = not (self.base / "settings.txt").exists()
        self.log = open(self.base.parent / f"{self.base.name}-stdout.txt", "w")
        self.process = subprocess.Popen(build.program, cwd=self.base, stdout=self.log,
                                        stderr=subprocess.STDOUT, start_new_session=True)
        self.ui("wait", "30000", "window", timeout=40)
        # The main window exists before its set-up ends; the set-up's last log line marks the end.
        self.ui("wait", "30000", "text", TAB_SYSTEM, IDC_LOG_PANE, "contains", "showwintm", timeout=40)
        if answer_startup:
            self.answer_startup_questions(first_run)

    def startup_dialogs(self):
        """Titles of the start-up questions on show."""
        titles = []
        for line in self.ui("windows").splitlines():
            fields = line.split("\t")
            if len(fields) > 8 and fields[3] in STARTUP_QUESTIONS and fields[8] == "1":
                titles.append(fields[3])
        return titles

    def answer_startup_questions(self, first_run):
        expected = expected_startup_questions(self.build, first_run)
        deadline = time.time() + STARTUP_QUESTION_WAIT
        while True:
            for title in self.startup_dialogs():
                self.ui("click", f"dialog:{title}", STARTUP_QUESTIONS[title], 0)
                # While a question is up its owner is disabled: a click on it would be lost.
                self.ui("wait", 10000, "no-page", f"dialog:{title}")
                expected.discard(title)
            if not expected:
                return
            if time.time() > deadline:
                raise AssertionError(f"the start-up question {sorted(expected)} never came")
            time.sleep(0.1)

    STARTED = "uidrive: started\n"

    def ui(self, *args, check=True, timeout=30):
        """Runs one uidrive command and gives its standard output."""
        command = self.build.uidrive + [str(a) for a in args]
        env = dict(os.environ, UIDRIVE_SAY_STARTED="1")
        result = subprocess.run(command, capture_output=True, text=True, timeout=timeout, env=env)
        # On a busy machine Wine's loader can give up before the driver starts,
        # silently: the command did nothing yet, so it runs again.
        if result.returncode != 0 and self.STARTED not in result.stderr:
            time.sleep(0.5)
            result = subprocess.run(command, capture_output=True, text=True, timeout=timeout, env=env)
        result.stderr = result.stderr.replace(self.STARTED, "", 1)
        if check and result.returncode != 0:
            raise AssertionError(f"uidrive {' '.join(map(str, args))} failed ({result.returncode}): "
                                 f"{result.stdout}{result.stderr}")
        return result.stdout

    def text(self, page, control):
        return self.ui("get-text", page, control).rstrip("\n")

    def close(self, timeout=20):
        """Closes the main window as the user would and waits for the program to end."""
        self.ui("close")
        return self.process.wait(timeout=timeout)

    def kill(self):
        # Scripts outlive the program by design, each in a process group of its
        # own: end them with it, or a test leaves them running. Those of a
        # program the test already closed are found by their base folder.
        base = str(self.base)
        out = subprocess.run(["ps", "-ww", "-eo", "pid,args"], capture_output=True, text=True).stdout
        strays = [int(line.split(None, 1)[0]) for line in out.splitlines()[1:]
                  if base in line and int(line.split(None, 1)[0]) != os.getpid()]
        # A Windows build runs under Wine in a process the group kill may not
        # reach, and its command line does not name the base: it works inside it.
        strays += [pid for pid in map(int, filter(str.isdigit, os.listdir("/proc")))
                   if pid != os.getpid() and working_inside(pid, base)]
        for pid in descendants(self.process.pid, lambda args: True) + strays:
            try:
                os.kill(pid, 9)
            except ProcessLookupError:
                pass
        if self.process.poll() is None:
            os.killpg(self.process.pid, 9)
            self.process.wait(timeout=10)
        # Under Wine the windows of a killed program go a moment later: the next
        # test's driver must not find them.
        self.ui("wait", 15000, "no-window", check=False, timeout=30)
        self.log.close()


def working_inside(pid, folder):
    try:
        cwd = os.readlink(f"/proc/{pid}/cwd")
    except OSError:  # gone, or not ours to read
        return False
    folder = str(folder).rstrip("/")
    return cwd == folder or cwd.startswith(folder + "/")


@pytest.fixture
def start_corvane(tmp_path, build):
    if not build.available():
        pytest.fail(f"the {build.name} build is missing: run tools/build.sh first")
    started = []

    def start(base=None, answer_startup=True):
        base = Path(base or tmp_path / "base")
        base.mkdir(parents=True, exist_ok=True)
        corvane = Corvane(build, base, answer_startup)
        started.append(corvane)
        return corvane

    yield start
    for corvane in started:
        corvane.kill()


@pytest.fixture
def screenshot():
    """Saves the whole screen to build/e2e-shots/NAME.png for a person to look at."""
    folder = OUT / "build" / "e2e-shots"
    folder.mkdir(parents=True, exist_ok=True)

    def take(name):
        path = folder / f"{name}.png"
        time.sleep(0.5)  # a page just brought forward may still be painting
        subprocess.run(["import", "-window", "root", str(path)], check=True, timeout=30)
        return path

    return take
