"""The Python side of the machine in the Linux build: the package inventory on
the Settings page, the package manager with the real pip against a package
index served on 127.0.0.1, the missing-module offer, and interpreters that
belong to the system."""

import os
import shutil
import subprocess
import sys
import time
from pathlib import Path

import pytest

from conftest import OUT, descendants
from test_main_window import FITTING, settings_with
from test_script_runs import run_script, wait_pane

sys.path.insert(0, str(Path(__file__).resolve().parents[1]))
from pkgindex import PackageIndex  # noqa: E402
from resource_ids import (IDC_CHOICE_LIST, IDC_CHOOSE_CUDA, IDC_CHOOSE_PYTHON, IDC_CUDA_INFO,  # noqa: E402
                          IDC_FRESH_INSTALL, IDC_INSTALL_ONE_LIB, IDC_LIB_NAME, IDC_LOAD_TIMES, IDC_LOG_PANE,
                          IDC_PACKAGE_KINDS, IDC_PACKAGE_LIST, IDC_PACKAGE_REFRESH, IDC_PACKAGE_SEARCH,
                          IDC_PACKAGE_SEARCH_BUTTON, IDC_PYTHON_INFO, IDC_RESTART, IDC_STATUS_MIDDLE, IDC_UNINSTALL,
                          IDCANCEL, IDNO, IDOK, IDYES, MESSAGE_TEXT, TAB_SCRIPTS, TAB_SETTINGS, TAB_SYSTEM)

SETTINGS, SYSTEM = TAB_SETTINGS, TAB_SYSTEM
LIBRARIES, BASE_LIBRARY = IDC_PACKAGE_LIST, IDC_PACKAGE_KINDS
LOG = IDC_LOG_PANE
VERSION_LIST = IDC_CHOICE_LIST


@pytest.fixture(scope="module")
def index(tmp_path_factory):
    with PackageIndex(tmp_path_factory.mktemp("index")) as served:
        yield served


@pytest.fixture
def pip_env(index, monkeypatch):
    """Corvane and every pip it starts see only the local index."""
    for key, value in index.pip_environment({}).items():
        monkeypatch.setenv(key, value)
    for key in index.FOREIGN:
        monkeypatch.delenv(key, raising=False)
    return index.pip_environment()


def make_venv(folder, env, *packages):
    subprocess.run([sys.executable, "-m", "venv", str(folder)], check=True)
    python = folder / "bin" / "python3"
    if packages:
        subprocess.run([str(python), "-m", "pip", "install", "-q", *packages], check=True, env=env)
    return python


def freeze(python, env):
    out = subprocess.run([str(python), "-m", "pip", "list", "--format=freeze"], capture_output=True, text=True,
                         env=env, check=True).stdout
    return sorted(line for line in out.splitlines() if "==" in line)


@pytest.fixture
def base_for(tmp_path, build):
    if build.name != "linux":
        pytest.skip("pip runs with the real python3 in the Linux build only")

    def prepare(python, **settings):
        base = tmp_path / "base"
        shutil.copytree(OUT / "dist" / "linux" / "Scripts" / "libs", base / "Scripts" / "libs")
        shutil.copytree(OUT / "dist" / "linux" / "settings", base / "settings")
        (base / "settings.txt").write_text(settings_with(pypath=python, **FITTING, **settings))
        return base
    return prepare


def library_rows(corvane, list_id=LIBRARIES):
    lines = corvane.ui("rows", SETTINGS, list_id).splitlines()[1:]
    return [line.split("\t") for line in lines]


def refresh_packages(corvane):
    """The Settings page's Refresh: pip's listing, then the lists."""
    corvane.ui("select-tab", SETTINGS)
    before = corvane.text(SYSTEM, LOG).count("pip freeze:")
    corvane.ui("click", SETTINGS, IDC_PACKAGE_REFRESH)
    deadline = time.time() + 30
    while corvane.text(SYSTEM, LOG).count("pip freeze:") <= before:
        assert time.time() < deadline, "the refresh did not run pip"
        time.sleep(0.2)


def wait_for(condition, timeout=60, message="condition"):
    deadline = time.time() + timeout
    while not condition():
        assert time.time() < deadline, f"timed out waiting for {message}"
        time.sleep(0.3)


def wait_dialog(corvane, title, timeout=30000):
    corvane.ui("wait", timeout, "page", f"dialog:{title}", timeout=timeout / 1000 + 10)


def open_package(corvane, name):
    """Types a package name into the search box and presses Search."""
    corvane.ui("select-tab", SETTINGS)
    corvane.ui("set-text", SETTINGS, IDC_PACKAGE_SEARCH, name)
    corvane.ui("click", SETTINGS, IDC_PACKAGE_SEARCH_BUTTON, 100)


def choose_version(corvane, version_row):
    corvane.ui("select-row", "dialog:Package Manager", VERSION_LIST, version_row)
    corvane.ui("click", "dialog:Package Manager", IDOK)


def installed(python, env, name):
    return any(line.split("==")[0].lower() == name for line in freeze(python, env))


def test_settings_page_lists_what_pip_lists_with_sizes_dates_and_a_filter(pip_env, tmp_path, base_for,
                                                                           start_corvane, screenshot):
    python = make_venv(tmp_path / "venv", pip_env, "cvtestpkg==1.1", "corvtest-imaging==1.0", "cvbrokenpkg")
    corvane = start_corvane(base_for(python))
    refresh_packages(corvane)
    expected = freeze(python, pip_env)
    wait_for(lambda: len(library_rows(corvane)) == len(expected), 30, "the library list")
    rows = library_rows(corvane)
    assert sorted(f"{r[0]}=={r[1]}" for r in rows) == expected
    # Sizes arrive from the measurement thread; every package gets a date.
    sizes = corvane.base / "settings" / "libsizes.txt"
    wait_for(sizes.exists, 180, "libsizes.txt")
    wait_for(lambda: all(r[2] != "0K " for r in library_rows(corvane)), 180, "the sizes in the list")
    for name, version, size, date, load in library_rows(corvane):
        assert size.endswith("K ") and int(size[:-2]) >= 1
        assert len(date) == len("12/13/2026, 03:05"), date
    size_lines = sizes.read_bytes().split(b"\r\n")
    assert b"cvtestpkg:" in b"\n".join(size_lines)
    base_rows = library_rows(corvane, BASE_LIBRARY)
    assert any(r[0] == "json" for r in base_rows) and any(r[0] == "sys" for r in base_rows)
    assert any(r[0] == "corvane" for r in base_rows)
    assert "Python=3." in corvane.text(SETTINGS, IDC_CUDA_INFO) and "Pip==" in corvane.text(SETTINGS, IDC_CUDA_INFO)
    assert corvane.text(SETTINGS, IDC_PYTHON_INFO) == str(python)
    assert corvane.text("main", IDC_STATUS_MIDDLE).startswith("Python=3.")
    screenshot("packages-settings-page")

    # The filter box narrows both lists.
    corvane.ui("set-text", SETTINGS, IDC_PACKAGE_SEARCH, "CVT")
    wait_for(lambda: [r[0] for r in library_rows(corvane)] == ["cvtestpkg"], 10, "the filtered list")
    corvane.ui("set-text", SETTINGS, IDC_PACKAGE_SEARCH, "json")
    wait_for(lambda: library_rows(corvane) == [], 10, "an empty library list")
    assert base_rows and all("json" in r[0] for r in library_rows(corvane, BASE_LIBRARY))
    screenshot("packages-filtered")

    # The start-up after this one fills the lists from the cached listing, without pip.
    corvane.close()
    again = start_corvane(corvane.base)
    again.ui("select-tab", SETTINGS)
    assert sorted(f"{r[0]}=={r[1]}" for r in library_rows(again)) == expected
    assert "pip freeze:" not in again.text(SYSTEM, LOG)


def test_load_times_show_two_milliseconds_for_a_failing_import(pip_env, tmp_path, base_for, start_corvane):
    python = make_venv(tmp_path / "venv", pip_env, "cvtestpkg==1.0", "cvbrokenpkg")
    corvane = start_corvane(base_for(python))
    refresh_packages(corvane)
    corvane.ui("click", SETTINGS, IDC_LOAD_TIMES, 100)
    wait_dialog(corvane, "Check Load Times?")
    corvane.ui("click", "dialog:Check Load Times?", IDOK)
    times = corvane.base / "settings" / "libloadsizes.txt"
    wait_for(times.exists, 120, "libloadsizes.txt")
    figures = dict(line.split(":") for line in times.read_text().splitlines() if line)
    assert figures["cvbrokenpkg"] == "2"
    assert int(figures["cvtestpkg"]) > 2
    wait_for(lambda: {r[0]: r[4] for r in library_rows(corvane)}.get("cvbrokenpkg") == "2 ms", 10, "the list")


def test_missing_module_offer_asks_first_and_installs_the_chosen_version(pip_env, tmp_path, base_for,
                                                                          start_corvane, screenshot):
    python = make_venv(tmp_path / "venv", pip_env)
    base = base_for(python)
    with open(base / "settings" / "module_packages.txt", "a") as table:
        table.write("cvimg=corvtest-imaging\n")
    corvane = start_corvane(base)
    corvane.ui("select-tab", TAB_SCRIPTS)
    (base / "Scripts" / "uses_cvimg.py").write_text("import cvimg\nprint('cvimg', cvimg.VERSION)\n")

    # "No" installs nothing.
    tab = run_script(corvane, "uses_cvimg.py")
    wait_dialog(corvane, "Missing module")
    question = corvane.text("dialog:Missing module", MESSAGE_TEXT)
    assert "'cvimg'" in question and "corvtest-imaging" in question
    corvane.ui("click", "dialog:Missing module", IDNO)
    time.sleep(1)
    assert not installed(python, pip_env, "corvtest-imaging")
    assert "pip version indexer" not in corvane.text(SYSTEM, LOG)

    # "Yes" leads to the versions the index has; the chosen one is installed.
    corvane.ui("click", tab, IDC_RESTART)  # run again
    wait_dialog(corvane, "Missing module")
    corvane.ui("click", "dialog:Missing module", IDYES)
    wait_dialog(corvane, "Package Manager")
    versions = [r.split("\t")[0] for r in corvane.ui("rows", "dialog:Package Manager", VERSION_LIST).splitlines()[1:]]
    assert versions == ["corvtest-imaging-0.9", "corvtest-imaging-1.0"]
    screenshot("packages-version-dialog")
    choose_version(corvane, 0)
    wait_for(lambda: installed(python, pip_env, "corvtest-imaging"), 60, "the install")
    assert "corvtest-imaging==0.9" in freeze(python, pip_env)
    wait_for(lambda: ["corvtest-imaging", "0.9"] in [r[:2] for r in library_rows(corvane)], 30, "the refresh")

    corvane.ui("wait", 5000, "tab", SYSTEM)  # the install's log is in front
    corvane.ui("select-tab", tab)
    corvane.ui("click", tab, IDC_RESTART)
    wait_pane(corvane, tab, "cvimg 0.9")


def test_uninstall_asks_fresh_install_takes_the_latest_and_cancel_ends_pip(pip_env, tmp_path, base_for,
                                                                           start_corvane, screenshot):
    python = make_venv(tmp_path / "venv", pip_env, "cvtestpkg==1.0")
    corvane = start_corvane(base_for(python))
    refresh_packages(corvane)

    open_package(corvane, "cvtestpkg")
    wait_dialog(corvane, "Package Manager")
    assert "My Version:cvtestpkg-1.0" in corvane.ui("controls", "dialog:Package Manager")
    corvane.ui("click", "dialog:Package Manager", IDC_UNINSTALL)
    wait_dialog(corvane, "Confirm Delete")
    assert corvane.text("dialog:Confirm Delete", MESSAGE_TEXT) == "Are you sure you want to delete cvtestpkg?"
    corvane.ui("click", "dialog:Confirm Delete", IDOK)
    wait_for(lambda: not installed(python, pip_env, "cvtestpkg"), 60, "the removal")
    wait_for(lambda: "cvtestpkg" not in [r[0] for r in library_rows(corvane)], 30, "the refresh")
    corvane.ui("wait", 10000, "tab", SYSTEM)  # pip's log is brought forward

    open_package(corvane, "cvtestpkg")
    wait_dialog(corvane, "Package Manager")
    corvane.ui("click", "dialog:Package Manager", IDC_FRESH_INSTALL)
    wait_for(lambda: installed(python, pip_env, "cvtestpkg"), 60, "the fresh install")
    assert "cvtestpkg==2.0" in freeze(python, pip_env)
    corvane.ui("wait", 10000, "tab", SYSTEM)

    # The slow package's download never ends by itself: Cancel ends pip.
    open_package(corvane, "cvslowpkg")
    wait_dialog(corvane, "Package Manager")
    corvane.ui("click", "dialog:Package Manager", IDC_FRESH_INSTALL)
    wait_dialog(corvane, "pip")
    pips = lambda: descendants(corvane.process.pid, lambda args: "pip install" in args)  # noqa: E731
    wait_for(lambda: pips(), 20, "pip to start")
    screenshot("packages-pip-progress")
    refreshes = corvane.text(SYSTEM, LOG).count("pip freeze:")
    corvane.ui("click", "dialog:pip", IDCANCEL)
    wait_for(lambda: not pips(), 10, "pip to end")
    corvane.ui("wait", 10000, "no-page", "dialog:pip")
    wait_for(lambda: corvane.text(SYSTEM, LOG).count("pip freeze:") > refreshes, 30, "the refresh after Cancel")
    assert not installed(python, pip_env, "cvslowpkg")


def write_project(folder, name, module):
    """A local project with a build backend of its own, so an editable install needs no download."""
    (folder / module).mkdir(parents=True)
    (folder / module / "__init__.py").write_text("WHERE = 'editable'\n")
    (folder / "pyproject.toml").write_text(
        f'[project]\nname = "{name}"\nversion = "0.1"\n'
        '[build-system]\nrequires = []\nbuild-backend = "local_backend"\nbackend-path = ["."]\n')
    (folder / "local_backend.py").write_text(f'''
import base64, hashlib, os, zipfile
NAME, MODULE = {name!r}, {module!r}
def _hash(data):
    return "sha256=" + base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
def get_requires_for_build_editable(config_settings=None):
    return []
def prepare_metadata_for_build_editable(metadata_directory, config_settings=None):
    info = os.path.join(metadata_directory, NAME.replace("-", "_") + "-0.1.dist-info")
    os.makedirs(info)
    with open(os.path.join(info, "METADATA"), "w") as f:
        f.write("Metadata-Version: 2.1\\nName: %s\\nVersion: 0.1\\n" % NAME)
    return os.path.basename(info)
def build_editable(wheel_directory, config_settings=None, metadata_directory=None):
    stem = NAME.replace("-", "_") + "-0.1"
    files = {{
        stem + ".pth": os.path.dirname(os.path.abspath(__file__)) + "\\n",
        stem + ".dist-info/METADATA": "Metadata-Version: 2.1\\nName: %s\\nVersion: 0.1\\n" % NAME,
        stem + ".dist-info/WHEEL": "Wheel-Version: 1.0\\nGenerator: local\\nRoot-Is-Purelib: true\\nTag: py3-none-any\\n",
        stem + ".dist-info/top_level.txt": MODULE + "\\n",
    }}
    record = [f"{{p}},{{_hash(t.encode())}},{{len(t.encode())}}" for p, t in files.items()] + [stem + ".dist-info/RECORD,,"]
    files[stem + ".dist-info/RECORD"] = "\\n".join(record) + "\\n"
    wheel = stem + "-py3-none-any.whl"
    with zipfile.ZipFile(os.path.join(wheel_directory, wheel), "w") as z:
        for p, t in files.items():
            z.writestr(p, t)
    return wheel
''')


def test_editable_folder_install_and_requirements_in_a_visible_console(pip_env, tmp_path, base_for,
                                                                        start_corvane, screenshot):
    python = make_venv(tmp_path / "venv", pip_env)
    corvane = start_corvane(base_for(python))
    project = tmp_path / "mylib"
    write_project(project, "my-editable-lib", "myeditable")

    corvane.ui("select-tab", SETTINGS)
    corvane.ui("wait", 10000, "visible", SETTINGS, IDC_INSTALL_ONE_LIB)
    corvane.ui("click", SETTINGS, IDC_INSTALL_ONE_LIB, 100)
    wait_dialog(corvane, "Library Name or Local Directory", 60000)
    corvane.ui("set-text", "dialog:Library Name or Local Directory", IDC_LIB_NAME, str(project / "pyproject.toml"))
    corvane.ui("click", "dialog:Library Name or Local Directory", IDOK)
    wait_for(lambda: installed(python, pip_env, "my-editable-lib"), 60, "the editable install")
    corvane.ui("wait", 60000, "no-page", "dialog:pip", timeout=70)
    out = subprocess.run([str(python), "-c", "import myeditable; print(myeditable.__file__)"],
                         capture_output=True, text=True, check=True).stdout
    assert out.strip() == str(project / "myeditable" / "__init__.py")

    requirements = tmp_path / "req" / "requirements.txt"
    requirements.parent.mkdir()
    requirements.write_text("cvtestpkg==1.1\n")
    corvane.ui("click", SETTINGS, IDC_INSTALL_ONE_LIB, 100)
    wait_dialog(corvane, "Library Name or Local Directory")
    corvane.ui("set-text", "dialog:Library Name or Local Directory", IDC_LIB_NAME, str(requirements))
    corvane.ui("click", "dialog:Library Name or Local Directory", IDOK)
    consoles = lambda: [p for p in descendants(1, lambda args: "xterm" in args and str(requirements) in args)]  # noqa: E731
    try:
        wait_for(lambda: installed(python, pip_env, "cvtestpkg"), 60, "the requirements install")
        assert consoles(), "pip ran in a terminal window"
        time.sleep(1)
        screenshot("packages-requirements-console")
        assert consoles(), "the window stays open after pip ended"
    finally:
        for pid in consoles():
            os.kill(pid, 9)


def test_an_externally_managed_interpreter_is_explained_and_a_venv_offered(pip_env, tmp_path, base_for,
                                                                           start_corvane, screenshot):
    system_python = "/usr/bin/python3"
    probe = subprocess.run([system_python, "-m", "pip", "install", "cvtestpkg"], capture_output=True, text=True,
                           env=pip_env)
    if "externally-managed-environment" not in probe.stdout + probe.stderr:
        pytest.skip("this machine's system python3 is not marked externally managed")
    corvane = start_corvane(base_for(system_python))
    open_package(corvane, "cvtestpkg")
    wait_dialog(corvane, "Externally managed Python")
    text = corvane.text("dialog:Externally managed Python", MESSAGE_TEXT)
    assert "pip will not change this Python" in text and "virtual environment" in text
    screenshot("packages-externally-managed")
    corvane.ui("click", "dialog:Externally managed Python", IDYES)
    venv_python = corvane.base / "venv" / "bin" / "python3"
    wait_for(venv_python.exists, 60, "the virtual environment")
    corvane.ui("wait", 30000, "text", SETTINGS, IDC_PYTHON_INFO, "equals", str(venv_python))
    assert (corvane.base / "settings.txt").read_text().splitlines()[6] == f"pypath:{venv_python}"
    # The Python Version dialog lists the environment beside the system's interpreters.
    corvane.ui("click", SETTINGS, IDC_CHOOSE_PYTHON, 100)
    wait_dialog(corvane, "Python Version")
    listed = corvane.ui("rows", "dialog:Python Version", VERSION_LIST)
    assert f"venv   {venv_python}" in listed and "/usr/bin/python3.11" in listed
    corvane.ui("click", "dialog:Python Version", IDCANCEL)

    # The environment is the interpreter now: packages go there, not into the system.
    open_package(corvane, "cvtestpkg")
    wait_dialog(corvane, "Package Manager")
    choose_version(corvane, 2)
    wait_for(lambda: installed(venv_python, pip_env, "cvtestpkg"), 60, "the install into the venv")
    assert not installed(system_python, pip_env, "cvtestpkg")


def choose_cuda(corvane, row):
    corvane.ui("select-tab", SETTINGS)
    corvane.ui("click", SETTINGS, IDC_CHOOSE_CUDA, 100)
    wait_dialog(corvane, "Cuda Versions")
    rows = [r.split("\t")[0] for r in corvane.ui("rows", "dialog:Cuda Versions", VERSION_LIST).splitlines()[1:]]
    corvane.ui("select-row", "dialog:Cuda Versions", VERSION_LIST, row)
    corvane.ui("click", "dialog:Cuda Versions", IDOK)
    corvane.ui("wait", 10000, "no-page", "dialog:Cuda Versions")
    return rows


def test_cuda_version_goes_on_the_path_of_the_scripts_started_afterwards(pip_env, tmp_path, base_for,
                                                                         start_corvane, monkeypatch):
    toolkits = tmp_path / "CUDA"
    for version in ("v11.7", "v12.1"):
        (toolkits / version / "bin").mkdir(parents=True)
    monkeypatch.setenv("CUDA_PATH", str(toolkits / "v11.7"))
    monkeypatch.setenv("PATH", f"{toolkits / 'v11.7' / 'bin'}:{os.environ['PATH']}")
    corvane = start_corvane(base_for(sys.executable))
    assert "Cuda=v11.7" in corvane.text(SETTINGS, IDC_CUDA_INFO)
    rows = choose_cuda(corvane, 1)
    assert rows == [f"Version:v11.7   {toolkits / 'v11.7'}", f"Version:v12.1   {toolkits / 'v12.1'}"]
    log = corvane.text(SYSTEM, LOG)
    assert "not available on this host" in log
    (corvane.base / "Scripts" / "path.py").write_text("import os\nprint('PATH=' + os.environ['PATH'])\n")
    tab = run_script(corvane, "path.py")
    entries = wait_pane(corvane, tab, "PATH=").split("PATH=")[1].split()[0].split(":")
    assert str(toolkits / "v12.1" / "bin") in entries
    assert not any("v11.7" in entry for entry in entries), "the old toolkit's folders are gone"
    assert "/usr/bin" in entries


WINDOWS_LISTING = "numpy==1.26.4\r\nopencv-python==4.8.0.76\r\npip==24.0\r\n"


@pytest.fixture
def windows_only(build):
    if build.name == "linux":
        pytest.skip("the Windows builds' registry and cached listing")


def test_windows_build_lists_the_cached_listing_and_writes_cuda_path_to_the_registry(windows_only, build, tmp_path,
                                                                                     start_corvane, monkeypatch,
                                                                                     screenshot):
    prefix = Path(os.environ["WINEPREFIX"])
    for version in ("v11.7", "v12.1"):
        (prefix / "drive_c" / "corvane-cuda-test" / version / "bin").mkdir(parents=True, exist_ok=True)
    monkeypatch.setenv("CUDA_PATH", "C:\\corvane-cuda-test\\v11.7")
    base = tmp_path / "base"
    (base / "settings").mkdir(parents=True)
    # No interpreter runs inside Wine: the listing a previous run cached is what the page shows.
    (base / "settings" / "temprequirements.txt").write_bytes(WINDOWS_LISTING.encode())
    corvane = start_corvane(base)
    corvane.ui("select-tab", SETTINGS)
    rows = library_rows(corvane)
    assert [r[:2] for r in rows] == [["numpy", "1.26.4"], ["opencv-python", "4.8.0.76"], ["pip", "24.0"]]
    assert "Pip==24.0" in corvane.text(SETTINGS, IDC_CUDA_INFO) and "Cuda=v11.7" in corvane.text(SETTINGS, IDC_CUDA_INFO)
    assert len(library_rows(corvane, BASE_LIBRARY)) == 21  # the built-in modules of the Windows interpreters
    screenshot(f"packages-windows-listing-{build.name}")

    choose_cuda(corvane, 1)
    key = r"HKLM\System\CurrentControlSet\Control\Session Manager\Environment"
    loader = "/usr/lib/wine/wine64" if build.name == "win-x64" else "/usr/lib/wine/wine"
    query = subprocess.run([loader, "reg", "query", key, "/v", "CUDA_PATH"], capture_output=True, text=True,
                           timeout=60)
    assert "C:\\corvane-cuda-test\\v12.1" in query.stdout, query.stdout + query.stderr
    log = corvane.text(SYSTEM, LOG)
    assert "CUDA_PATH set machine-wide to C:\\corvane-cuda-test\\v12.1" in log
    assert "C:\\corvane-cuda-test\\v12.1\\bin;C:\\corvane-cuda-test\\v12.1\\libnvvp" in log
    subprocess.run([loader, "reg", "delete", key, "/v", "CUDA_PATH", "/f"], capture_output=True, timeout=60)
