"""Installers and the keyboard driver.

The Installers dialog on every build; pip, the Basic Library set and PyTorch
through the real pip of the Linux build against a package index served on
127.0.0.1; the Python installer under Wine, where a stand-in installer of our
own is downloaded from a local service, started and waited for; the keyboard
driver's state and its install and remove flows."""

import hashlib
import http.server
import os
import shutil
import subprocess
import sys
import threading
import time
from pathlib import Path

import pytest

from conftest import OUT, descendants
from resource_ids import (IDC_CHOICE_LIST, IDC_DRIVER_GROUP, IDC_INSTALL_CUDA, IDC_INSTALL_DRIVER,
                          IDC_INSTALL_PYTHON, IDC_INSTALL_TORCH, IDC_INSTALLER_ITEMS, IDC_LOG_PANE, IDC_MAIN_INSTALL,
                          IDC_PYTHON_TARGET, IDC_REMOVE_DRIVER, IDC_STATUS_MIDDLE, IDC_TRANSFER_STATUS, IDCANCEL,
                          IDOK, MESSAGE_TEXT, TAB_SETTINGS, TAB_SYSTEM)
from test_main_window import FITTING, settings_with

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from pkgindex import Package, PackageIndex  # noqa: E402


IDYES, IDNO = 6, 7
SETTINGS, SYSTEM = TAB_SETTINGS, TAB_SYSTEM
ITEMS, TARGET = IDC_INSTALLER_ITEMS, IDC_PYTHON_TARGET
LOG, STATUS, INFO = IDC_LOG_PANE, IDC_TRANSFER_STATUS, IDC_STATUS_MIDDLE
INSTALLERS = "dialog:Installers"

# The Basic Library set that ships, as stand-in wheels.
BASIC_LIBRARY = ("numpy", "requests", "pillow", "matplotlib", "pyautogui")
TORCH = (Package("torch", "torch", ("2.1.1", "2.5.0")), Package("torchvision", "torchvision", ("0.16.1", "0.20.0")),
         Package("torchaudio", "torchaudio", ("2.1.1", "2.5.0")))


def wait_for(condition, timeout, what):
    deadline = time.time() + timeout
    while time.time() < deadline:
        if condition():
            return
        time.sleep(0.2)
    raise AssertionError(f"timed out waiting for {what}")


def wait_dialog(corvane, title, timeout=10000):
    corvane.ui("wait", timeout, "page", f"dialog:{title}")


def control_state(corvane, page, control):
    """(visible, enabled) of a page's control."""
    for line in corvane.ui("controls", page).splitlines():
        fields = line.split("\t")
        if fields[0] == str(control):
            return fields[7] == "1", fields[8] == "1"
    raise AssertionError(f"no control {control} on {page}")


def checked_rows(corvane):
    return [int(line) for line in corvane.ui("checked-rows", INSTALLERS, ITEMS).split()]


def item_names(corvane):
    return [line.split("\t")[0] for line in corvane.ui("rows", INSTALLERS, ITEMS).splitlines()[1:]]


def open_installers_from_menu(corvane):
    corvane.ui("select-tab", SETTINGS)
    corvane.ui("click", SETTINGS, IDC_MAIN_INSTALL, 0)
    wait_dialog(corvane, "Installers")


# --- the Installers dialog ---------------------------------------------------------------

def test_installers_from_the_menu_tick_nothing_and_the_first_row_rules_the_folder(build, start_corvane, tmp_path,
                                                                                   screenshot):
    corvane = start_corvane()
    open_installers_from_menu(corvane)
    assert item_names(corvane) == ["---------", "Pip", "Basic Library", "Pytorch Only", "Keyboard Driver",
                                   "Install VC Redis", "Install OpenCV", "Install Pandas"]
    assert checked_rows(corvane) == []
    assert control_state(corvane, INSTALLERS, TARGET) == (True, False)
    corvane.ui("check-row", INSTALLERS, ITEMS, 0, 1)
    assert control_state(corvane, INSTALLERS, TARGET) == (True, True)
    screenshot(f"installers-from-menu-{build.name}")
    corvane.ui("check-row", INSTALLERS, ITEMS, 0, 0)
    assert control_state(corvane, INSTALLERS, TARGET) == (True, False)
    corvane.ui("click", INSTALLERS, IDCANCEL)
    corvane.ui("wait", 5000, "no-page", INSTALLERS)
    assert "Starting Python Install" not in corvane.text("main", INFO)  # nothing was started


def test_without_an_interpreter_the_installers_open_by_themselves_with_three_ticks(build, start_corvane, screenshot):
    if build.name == "linux":
        pytest.skip("the Linux build always finds the python3 of this machine")
    corvane = start_corvane(answer_startup=False)
    wait_dialog(corvane, "Installers", 10000)
    assert item_names(corvane)[0] == "Python 3.7"
    assert checked_rows(corvane) == [0, 1, 2]
    assert control_state(corvane, INSTALLERS, TARGET) == (True, True)
    screenshot(f"installers-by-themselves-{build.name}")
    corvane.ui("check-row", INSTALLERS, ITEMS, 0, 0)
    assert control_state(corvane, INSTALLERS, TARGET) == (True, False)
    corvane.ui("click", INSTALLERS, IDCANCEL)


# --- pip, requirement sets and PyTorch in the Linux build ----------------------------------------

@pytest.fixture(scope="module")
def index(tmp_path_factory):
    packages = tuple(Package(name, f"{name}_standin", ("1.0",)) for name in BASIC_LIBRARY) + TORCH
    with PackageIndex(tmp_path_factory.mktemp("index"), packages) as served:
        # The PyTorch wheel index lays its variants out as whl/<variant>/<name>/.
        (served.root / "whl").mkdir()
        (served.root / "whl" / "cpu").symlink_to(served.root / "simple")
        (served.root / "whl" / "files").symlink_to(served.root / "files")
        yield served


@pytest.fixture
def pip_env(index, monkeypatch):
    """Corvane and every pip it starts see only the local index."""
    for key, value in index.pip_environment({}).items():
        monkeypatch.setenv(key, value)
    return index.pip_environment()


@pytest.fixture
def linux_base(build, tmp_path):
    if build.name != "linux":
        pytest.skip("pip runs with the real python3 in the Linux build only")

    def prepare(python, sites=None):
        base = tmp_path / "base"
        shutil.copytree(OUT / "dist" / "linux" / "Scripts" / "libs", base / "Scripts" / "libs")
        shutil.copytree(OUT / "dist" / "linux" / "settings", base / "settings")
        if sites:
            (base / "settings" / "installers.txt").write_text("".join(f"{k}={v}\n" for k, v in sites.items()))
        (base / "settings.txt").write_text(settings_with(pypath=python, **FITTING))
        return base
    return prepare


def make_venv(folder, *options):
    subprocess.run([sys.executable, "-m", "venv", *options, str(folder)], check=True)
    return folder / "bin" / "python3"


def installed(python, env):
    result = subprocess.run([str(python), "-m", "pip", "list", "--format=freeze"], capture_output=True, text=True,
                            env=env)
    return {line.partition("==")[0].lower(): line.partition("==")[2] for line in result.stdout.splitlines()}


def run_batch(corvane, rows):
    open_installers_from_menu(corvane)
    for row in rows:
        corvane.ui("check-row", INSTALLERS, ITEMS, row, 1)
    corvane.ui("click", INSTALLERS, IDOK, 0)
    corvane.ui("wait", 5000, "no-page", INSTALLERS)


def test_pip_bootstraps_into_a_venv_made_without_pip(pip_env, tmp_path, linux_base, start_corvane):
    python = make_venv(tmp_path / "bare", "--without-pip")
    assert subprocess.run([str(python), "-m", "pip", "--version"], capture_output=True).returncode != 0
    corvane = start_corvane(linux_base(python))
    run_batch(corvane, [1])
    corvane.ui("wait", 120000, "text", "main", INFO, "contains", "All Completed", timeout=130)
    version = subprocess.run([str(python), "-m", "pip", "--version"], capture_output=True, text=True)
    assert version.returncode == 0, version.stderr
    log = corvane.text(SYSTEM, LOG)
    assert f'"{python}" "{corvane.base}/Scripts/libs/get-pip3.py"' in log
    assert "pip is installed" in log


def press_return_in_console(consoles):
    """Answers the console's closing prompt as a user would: focus it, press Return."""
    deadline = time.time() + 30
    while consoles() and time.time() < deadline:
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Corvane console$"],
                               capture_output=True, text=True).stdout.split()
        for window in found:  # an xterm may still be mapping a window of its own
            subprocess.run(["xdotool", "windowfocus", "--sync", window, "key", "Return"], capture_output=True,
                           timeout=10)
        time.sleep(0.5)
    assert not consoles(), "the console closed after Return"


def test_basic_library_installs_in_a_visible_console(pip_env, tmp_path, linux_base, start_corvane, screenshot):
    python = make_venv(tmp_path / "venv")
    corvane = start_corvane(linux_base(python))
    requirements = corvane.base / "settings" / "requirements3.11.txt"
    assert requirements.exists(), "the set for this machine's Python ships"
    run_batch(corvane, [2])

    consoles = lambda: descendants(corvane.process.pid, lambda args: "xterm" in args)  # noqa: E731
    try:
        wait_for(lambda: set(BASIC_LIBRARY) <= set(installed(python, pip_env)), 120, "the Basic Library")
        assert consoles(), "pip ran in a terminal window"
        time.sleep(1)
        screenshot("installers-basic-library-console")
        # The console waits for a key; the batch waits for the console.
        assert "All Completed" not in corvane.text("main", INFO)
        press_return_in_console(consoles)
        corvane.ui("wait", 20000, "text", "main", INFO, "contains", "All Completed")
    finally:
        for pid in consoles():
            os.kill(pid, 9)
    assert f'install:"{python}" -m pip install -r "{requirements}"' in corvane.text(SYSTEM, LOG)


def test_pytorch_asks_cpu_or_cuda_and_installs_the_cpu_build_from_the_index(pip_env, index, tmp_path, linux_base,
                                                                            start_corvane, screenshot):
    python = make_venv(tmp_path / "venv")
    served = index.url.rsplit("/simple/", 1)[0]
    corvane = start_corvane(linux_base(python, {"torch_index": served}))
    corvane.ui("select-tab", SETTINGS)
    corvane.ui("click", SETTINGS, IDC_INSTALL_TORCH, 0)
    wait_dialog(corvane, "Pytorch Options")
    assert corvane.ui("wait", 2000, "tab", SYSTEM)  # the log pane comes forward
    rows = corvane.ui("rows", "dialog:Pytorch Options", IDC_CHOICE_LIST).splitlines()
    assert rows[0] == "count\t7" and rows[4] == "Pytorch version:2.50 with cpu"
    screenshot("installers-pytorch-options")

    questions = [(0, IDCANCEL, "Install Pytorch With CUDA support?"), (3, IDNO, "Install Pytorch for the CPU Only?")]
    for row, answer, question in questions:
        corvane.ui("select-row", "dialog:Pytorch Options", IDC_CHOICE_LIST, row)
        corvane.ui("click", "dialog:Pytorch Options", IDOK, 0)
        wait_dialog(corvane, "Install Pytorch?")
        assert corvane.text("dialog:Install Pytorch?", MESSAGE_TEXT).startswith(question)
        corvane.ui("click", "dialog:Install Pytorch?", answer, 0)
        corvane.ui("wait", 5000, "no-page", "dialog:Install Pytorch?")
        assert corvane.ui("wait", 2000, "page", "dialog:Pytorch Options")  # still open
    assert "torch" not in installed(python, pip_env)

    corvane.ui("click", "dialog:Pytorch Options", IDOK, 0)
    wait_dialog(corvane, "Install Pytorch?")
    corvane.ui("click", "dialog:Install Pytorch?", IDYES, 0)
    corvane.ui("wait", 5000, "no-page", "dialog:Pytorch Options")
    wait_for(lambda: installed(python, pip_env).get("torch") == "2.5.0", 120, "torch 2.5.0")
    packages = installed(python, pip_env)
    assert packages["torchvision"] == "0.20.0" and packages["torchaudio"] == "2.5.0"
    log = corvane.text(SYSTEM, LOG)
    assert (f'Running Installer Please wait...:"{python}" -m pip install torch==2.5.0 torchvision==0.20.0 '
            f'torchaudio==2.5.0 --index-url {served}/whl/cpu') in log


def test_install_python_lists_the_versions_or_says_it_is_not_for_this_host(build, start_corvane):
    corvane = start_corvane()
    corvane.ui("select-tab", SETTINGS)
    if build.name != "linux":
        corvane.ui("click", SETTINGS, IDC_INSTALL_PYTHON, 0)
        wait_dialog(corvane, "Python Version")
        rows = corvane.ui("rows", "dialog:Python Version", IDC_CHOICE_LIST).splitlines()
        assert rows[0] == "count\t9"
        assert rows[1:3] == ["Python 3.12 DONTUSE TEST ONLY", "Python 3.13 DONTUSE TEST ONLY"]
        assert rows[-1] == "Python 3.11 Windows10+"
        corvane.ui("click", "dialog:Python Version", IDOK)  # nothing chosen: nothing starts, the dialog stays
        assert corvane.ui("wait", 2000, "page", "dialog:Python Version")
        corvane.ui("click", "dialog:Python Version", IDCANCEL)
        return
    for button, caption in [(IDC_INSTALL_PYTHON, "Install Python"), (IDC_INSTALL_CUDA, "Install Cuda")]:
        corvane.ui("click", SETTINGS, button, 0)
        wait_dialog(corvane, caption)
        text = corvane.text(f"dialog:{caption}", MESSAGE_TEXT)
        assert "not available on this host" in text and "package manager" in text
        corvane.ui("click", f"dialog:{caption}", IDOK)


# --- the Python installer under Wine ---------------------------------------------------------------

class InstallerService:
    """Serves the stand-in installer under the Python installer's path, whole or cut short."""

    def __init__(self, body):
        self.body = body
        self.truncate = False
        service = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                if not self.path.endswith("/python-3.13.7-amd64.exe"):
                    self.send_error(404)
                    return
                self.send_response(200)
                self.send_header("Content-Type", "application/octet-stream")
                self.send_header("Content-Length", str(len(service.body)))
                self.end_headers()
                self.wfile.write(service.body[:len(service.body) // 2] if service.truncate else service.body)
                self.close_connection = True

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}"

    def close(self):
        self.server.shutdown()
        self.server.server_close()


def start_python_batch(corvane, target, from_menu):
    if from_menu:
        open_installers_from_menu(corvane)
        corvane.ui("check-row", INSTALLERS, ITEMS, 0, 1)
    else:
        wait_dialog(corvane, "Installers", 10000)
    for row in (1, 2):
        corvane.ui("check-row", INSTALLERS, ITEMS, row, 0)
    corvane.ui("set-text", INSTALLERS, TARGET, target)
    corvane.ui("click", INSTALLERS, IDOK, 0)


def test_python_installer_is_downloaded_checked_started_and_waited_for(build, start_corvane, tmp_path, screenshot):
    if build.name != "win-x64":
        pytest.skip("the Python installer is a Windows program; one Windows build shows it")
    standin = OUT / "build" / "win-x64" / "standin_installer.exe"
    body = standin.read_bytes()
    service = InstallerService(body)
    base = tmp_path / "base"
    (base / "settings").mkdir(parents=True)
    (base / "settings" / "installers.txt").write_text(
        f"python_site={service.url}/\nsha256.python-3.13.7-amd64.exe={hashlib.sha256(body).hexdigest()}\n")
    ran = base / "standin-ran.txt"
    target = "C:\\Users\\Public\\Python313z"
    try:
        corvane = start_corvane(base, answer_startup=False)

        # Cut short: refused, and nothing starts.
        service.truncate = True
        start_python_batch(corvane, target, from_menu=False)
        wait_dialog(corvane, "Python Not Found", 30000)
        corvane.ui("click", "dialog:Python Not Found", IDOK, 0)
        log = corvane.text(SYSTEM, LOG)
        assert "Not started: python-3.13.7-amd64.exe: the download holds" in log
        assert corvane.text(SETTINGS, STATUS) == "Download refused"
        assert not ran.exists() and not (base / "python-3.13.7-amd64.exe").exists()
        assert not (base / "python-3.13.7-amd64.exe.part").exists()

        # Whole: started with the Python parameters, and waited for.
        service.truncate = False
        start_python_batch(corvane, target, from_menu=True)
        corvane.ui("wait", 30000, "text", SETTINGS, STATUS, "equals", "Installing Python", timeout=40)
        assert not ran.exists(), "the installer is still at work"
        screenshot("installers-python-installer-running")
        corvane.ui("wait", 30000, "text", SETTINGS, STATUS, "equals", "Done", timeout=40)
        assert ran.exists(), "Done shows after the installer ended"
        assert f'InstallAllUsers=0 PrependPath=1 DefaultJustForMeTargetDir="{target}"' in ran.read_text()
        assert (base / "python-3.13.7-amd64.exe").read_bytes() == body
        wait_dialog(corvane, "Python Not Found", 30000)
        corvane.ui("click", "dialog:Python Not Found", IDOK, 0)
    finally:
        service.close()


# --- the keyboard driver --------------------------------------------------------------------------

def test_keyboard_driver_state_install_and_remove(build, start_corvane, screenshot):
    if build.name == "win-x86":
        pytest.skip("the 32-bit program leaves the keyboard driver out")
    corvane = start_corvane()
    corvane.ui("select-tab", SYSTEM)
    corvane.ui("wait", 5000, "text", SYSTEM, IDC_DRIVER_GROUP, "equals", "Driver Not Installed")
    assert control_state(corvane, SYSTEM, IDC_REMOVE_DRIVER)[0] is False
    assert control_state(corvane, SYSTEM, IDC_INSTALL_DRIVER)[0] is True
    screenshot(f"driver-not-installed-{build.name}")

    corvane.ui("click", SYSTEM, IDC_INSTALL_DRIVER, 0)
    if build.name == "linux":
        wait_dialog(corvane, "Install Driver")
        assert "not available on this host" in corvane.text("dialog:Install Driver", MESSAGE_TEXT)
        corvane.ui("click", "dialog:Install Driver", IDOK)
        corvane.ui("post-command", SYSTEM, IDC_REMOVE_DRIVER)
        wait_dialog(corvane, "UnInstall Driver")
        assert "not available on this host" in corvane.text("dialog:UnInstall Driver", MESSAGE_TEXT)
        corvane.ui("click", "dialog:UnInstall Driver", IDOK)
        return

    wait_dialog(corvane, "Install Driver")
    assert corvane.text("dialog:Install Driver", MESSAGE_TEXT) == "Install Hotkey Driver?"
    corvane.ui("click", "dialog:Install Driver", IDOK, 0)
    wait_dialog(corvane, "Error Driver")
    error = corvane.text("dialog:Error Driver", MESSAGE_TEXT)
    assert error.startswith("No driver package ships with this program") and error.endswith(". Try again as admin?. ")
    corvane.ui("click", "dialog:Error Driver", IDOK)
    # Remove is hidden without the driver; the command still answers.
    corvane.ui("post-command", SYSTEM, IDC_REMOVE_DRIVER)
    wait_dialog(corvane, "No Driver Installed")
    assert corvane.text("dialog:No Driver Installed", MESSAGE_TEXT) == "Driver Not Ready"
    corvane.ui("click", "dialog:No Driver Installed", IDOK)
