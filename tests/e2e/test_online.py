"""The online parts against the stand-in web service on 127.0.0.1: login, the
website scripts, the GitHub import, transfers that fail, the updater, crash reports."""

import hashlib
import json
import os
import subprocess
import sys
import time
import urllib.parse
import zipfile
from pathlib import Path

import pytest

from conftest import OUT, ROOT
from resource_ids import TAB_MAIN as MAIN, TAB_NOTHING as NOTHING, TAB_SCRIPTS as SCRIPTS_TAB, \
    TAB_SETTINGS as SETTINGS, TAB_SYSTEM as SYSTEM, read_ids

ID = read_ids()
IDYES = 6  # a message box's Yes button
USER = "a b@c&d+e"   # a space, an at sign, "&" and "+": each must reach the service as typed
PASSWORD = "pw 1"


def digest(user, password):
    encoded = urllib.parse.quote_plus(user, safe="-_.~")
    return hashlib.md5(f"k9{password}e9{encoded}".encode()).hexdigest()


def make_zip(path, members, links=()):
    """A zip with the given name -> text members; links are name -> target symbolic links."""
    path.parent.mkdir(parents=True, exist_ok=True)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as archive:
        for name, text in members.items():
            archive.writestr(name, text)
        for name, target in dict(links).items():
            info = zipfile.ZipInfo(name)
            info.create_system = 3
            info.external_attr = (0o120777 << 16)
            archive.writestr(info, target)


class Service:
    """tools/webservice.py on a free port of 127.0.0.1, with a data folder of its own."""

    def __init__(self, data, *extra):
        self.data = data
        self.process = subprocess.Popen([sys.executable, str(ROOT / "tools" / "webservice.py"), str(data), *extra],
                                        stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        self.root = line.split("listening on ", 1)[1].strip()

    def requests(self, path=None):
        log = self.data / "requests.log"
        entries = [json.loads(line) for line in log.read_text().splitlines()] if log.exists() else []
        return [e for e in entries if path is None or e["path"] == path]

    def stop(self):
        self.process.terminate()
        self.process.wait(timeout=10)


@pytest.fixture
def service(tmp_path):
    data = tmp_path / "service"
    (data / "static").mkdir(parents=True)
    (data / "accounts.json").write_text(json.dumps({USER: {"password": PASSWORD}}))
    (data / "scripts.json").write_text(json.dumps([
        {"name": "Demo", "version": "1.0", "description": "a demo app", "category": "b"},
        {"name": "TetrisGame", "version": "2.0", "description": "blocks", "category": "a"},
        {"name": "Hostile", "version": "1.0", "description": "bad paths"},
        {"name": "Broken", "version": "1.0", "description": "a truncated archive"},
    ]))
    make_zip(data / "scripts" / "Demo.zip",
             {"Demo.py": "open('ran.txt', 'a').write('ran\\n')\nprint('demo ran')\n",
              "data/readme.txt": os.urandom(200_000).hex()})  # 200 KB that do not compress
    make_zip(data / "scripts" / "Hostile.zip",
             {"../escaped.txt": "out", "sub/../../escaped2.txt": "out", "/tmp/corvane-e2e-abs.txt": "abs",
              "Hostile.py": "print('hostile')\n"}, links={"link": "/etc"})
    whole = (data / "scripts" / "Demo.zip").read_bytes()
    (data / "scripts" / "Broken.zip").write_bytes(whole[: len(whole) // 2])
    started = []

    def start(*extra):
        s = Service(data, *extra)
        started.append(s)
        return s

    yield start
    for s in started:
        s.stop()


def point_at(base, root, raw=None):
    (base / "settings").mkdir(parents=True, exist_ok=True)
    text = f"service:{root}\n" + (f"rawcontent:{raw}\n" if raw else "")
    (base / "settings" / "webservice.txt").write_text(text)


def log(corvane):
    return corvane.text(SYSTEM, ID["IDC_LOG_PANE"])


def wait_log(corvane, text, timeout=20000):
    corvane.ui("wait", timeout, "text", SYSTEM, ID["IDC_LOG_PANE"], "contains", text, timeout=timeout / 1000 + 10)


def log_in(corvane, user=USER, password=PASSWORD):
    corvane.ui("click", MAIN, ID["IDC_LOGON"], 300)  # the modal dialog keeps the click busy
    corvane.ui("wait", 10000, "page", "dialog:Login")
    corvane.ui("set-text", "dialog:Login", ID["IDC_LOGIN_EMAIL"], user)
    corvane.ui("set-text", "dialog:Login", ID["IDC_LOGIN_PASSWORD"], password)
    corvane.ui("click", "dialog:Login", ID["IDC_LOGIN_BUTTON"], 300)
    corvane.ui("wait", 15000, "no-page", "dialog:Login")


def listed(corvane):
    return [row.split("\t")[0] for row in corvane.ui("rows", MAIN, ID["IDC_WEB_LIST"]).splitlines()[1:]]


@pytest.fixture
def linux_only(build):
    if build.name != "linux":
        pytest.skip("shown on the Linux build")


@pytest.fixture
def not_x86(build):
    if build.name == "win-x86":
        pytest.skip("the 32-bit build is checked by its unit tests")


def test_login_stores_the_digest_and_shows_the_welcome_and_the_scripts(not_x86, service, tmp_path, start_corvane,
                                                                          screenshot, build):
    s = service()
    base = tmp_path / "base"
    point_at(base, s.root)
    corvane = start_corvane(base)
    log_in(corvane)
    corvane.ui("wait", 10000, "text", MAIN, ID["IDC_WELCOME"], "contains", f"Welcome {USER}")
    assert listed(corvane) == ["Demo", "TetrisGame", "Hostile", "Broken"]
    sent = s.requests("authorize.php")[-1]
    assert sent["query"]["user"] == [USER] and sent["query"]["pass"] == [digest(USER, PASSWORD)]
    assert sent["agent"] == "imaged"
    corvane.ui("wait", 5000, "text", MAIN, ID["IDC_LOGON"], "equals", "Log Off")
    screenshot(f"online-login-{build.name}")
    settings = (base / "settings.txt").read_text()
    assert digest(USER, PASSWORD) in settings and PASSWORD not in settings

    # The filter keeps rows whose lowered name contains the typed text.
    corvane.ui("set-text", MAIN, ID["IDC_WEB_SEARCH"], "Tet")
    corvane.ui("wait", 5000, "rows", MAIN, ID["IDC_WEB_LIST"], "equals", 1)
    assert listed(corvane) == ["TetrisGame"]

    # The next start logs in by itself with the stored name and digest.
    corvane.close()
    before = len(s.requests("authorize.php"))
    corvane = start_corvane(base)
    corvane.ui("wait", 10000, "text", MAIN, ID["IDC_WELCOME"], "contains", f"Welcome {USER}")
    assert len(s.requests("authorize.php")) == before + 1
    # The login at start-up comes before the window shows, where the machine
    # number is otherwise asked: it sends the same number as the one from the dialog.
    machine_numbers = {sent["query"]["m"][0] for sent in s.requests("authorize.php")}
    assert len(machine_numbers) == 1 and machine_numbers != {"0"}, machine_numbers

    # Log Off asks, goes back to the guest account and ends the program.
    corvane.ui("click", MAIN, ID["IDC_LOGON"], 300)
    corvane.ui("wait", 10000, "page", "dialog:Log Off")
    corvane.ui("click", "dialog:Log Off", IDYES, 300)
    corvane.process.wait(timeout=30)
    settings = (base / "settings.txt").read_text()
    assert digest(USER, PASSWORD) not in settings and "guest" in settings


def test_guest_login_with_the_guest_password_does_nothing(linux_only, service, tmp_path, start_corvane):
    s = service()
    base = tmp_path / "base"
    point_at(base, s.root)
    corvane = start_corvane(base)
    corvane.ui("click", MAIN, ID["IDC_LOGON"], 300)
    corvane.ui("wait", 10000, "page", "dialog:Login")
    corvane.ui("set-text", "dialog:Login", ID["IDC_LOGIN_EMAIL"], "guest")
    corvane.ui("set-text", "dialog:Login", ID["IDC_LOGIN_PASSWORD"], "tarnwise")
    corvane.ui("click", "dialog:Login", ID["IDC_LOGIN_BUTTON"], 300)
    time.sleep(1)
    corvane.ui("wait", 2000, "page", "dialog:Login")  # still open
    assert s.requests("authorize.php") == []
    corvane.ui("close", "dialog:Login")  # as Escape or the title bar's close button
    corvane.ui("wait", 5000, "no-page", "dialog:Login")


def run_row(corvane, name):
    corvane.ui("select-tab", MAIN)
    corvane.ui("select-row", MAIN, ID["IDC_WEB_LIST"], listed(corvane).index(name))
    corvane.ui("post-command", "main", ID["IDM_WEBSITE_RUN"])


def test_a_website_script_downloads_then_runs_its_local_copy(linux_only, service, tmp_path, start_corvane,
                                                              screenshot):
    s = service("--rate", "150000")  # slow enough to watch the progress
    base = tmp_path / "base"
    point_at(base, s.root)
    corvane = start_corvane(base)
    log_in(corvane)
    folder = base / "Scripts" / "download" / "Demo"

    run_row(corvane, "Demo")
    corvane.ui("wait", 10000, "text", "main", ID["IDC_STATUS_MIDDLE"], "contains", " K")
    screenshot("online-transfer-progress")
    wait_log(corvane, "dl Demo success")
    assert (folder / "Demo.zip").is_file() and (folder / "Demo.py").is_file()
    assert (folder / "data" / "readme.txt").stat().st_size == 400_000
    assert (folder / "cvversion.txt").read_text() == "version:1.000000"
    assert not (folder / "ran.txt").exists()  # the first Run only downloads
    downloads = len(s.requests("downloadscript.php"))
    sent = s.requests("downloadscript.php")[-1]["query"]
    assert sent["user"] == [USER] and sent["name"] == ["Demo"]

    # The same version again: the local copy runs, nothing is fetched.
    run_row(corvane, "Demo")
    wait_log(corvane, "newsrun:Demo")
    deadline = time.time() + 20
    while not (folder / "ran.txt").exists() and time.time() < deadline:
        time.sleep(0.2)
    assert (folder / "ran.txt").read_text() == "ran\n"
    assert len(s.requests("downloadscript.php")) == downloads

    # A greater version on the service downloads again and records it.
    scripts = json.loads((s.data / "scripts.json").read_text())
    scripts[0]["version"] = "1.5"
    (s.data / "scripts.json").write_text(json.dumps(scripts))
    corvane.ui("select-tab", MAIN)
    corvane.ui("click", MAIN, ID["IDC_MAIN_REFRESH"])
    run_row(corvane, "Demo")
    deadline = time.time() + 20
    while (folder / "cvversion.txt").read_text() != "version:1.500000" and time.time() < deadline:
        time.sleep(0.2)
    assert (folder / "cvversion.txt").read_text() == "version:1.500000"
    assert len(s.requests("downloadscript.php")) == downloads + 1


def test_hostile_and_truncated_archives_write_nothing_outside_and_are_reported(linux_only, service, tmp_path,
                                                                                start_corvane):
    s = service()
    base = tmp_path / "base"
    point_at(base, s.root)
    corvane = start_corvane(base)
    log_in(corvane)
    run_row(corvane, "Hostile")
    wait_log(corvane, "dl Hostile success")
    text = log(corvane)
    for refused in ("../escaped.txt", "sub/../../escaped2.txt", "/tmp/corvane-e2e-abs.txt", "link"):
        assert f"Unzip refused {refused}:" in text
    download = base / "Scripts" / "download"
    assert (download / "Hostile" / "Hostile.py").is_file()
    assert not (download / "escaped.txt").exists() and not (base / "Scripts" / "escaped2.txt").exists()
    assert not Path("/tmp/corvane-e2e-abs.txt").exists()
    assert not (download / "Hostile" / "link").exists()

    run_row(corvane, "Broken")
    wait_log(corvane, "Error: unzip")
    assert "dl Broken success" not in log(corvane)
    assert not (download / "Broken" / "cvversion.txt").exists()
    assert not (download / "Broken" / "Demo.py").exists()


def test_a_github_import_unpacks_the_master_folder_and_review_fetches_the_readme(linux_only, service, tmp_path,
                                                                                  start_corvane, screenshot):
    s = service()
    make_zip(s.data / "static" / "me" / "demo" / "archive" / "master.zip",
             {"demo-master/tool.py": "print('tool')\n", "demo-master/README.md": "# demo\n"})
    readme = s.data / "static" / "raw" / "me" / "other" / "master" / "README.md"
    readme.parent.mkdir(parents=True)
    readme.write_text("# other, reviewed\n")
    base = tmp_path / "base"
    point_at(base, s.root, raw=s.root + "raw/")
    corvane = start_corvane(base)
    github = base / "Scripts" / "Github"

    for typed in (s.root + "me/demo", s.root + "me/demo/archive/master.zip"):
        corvane.ui("select-tab", NOTHING)
        corvane.ui("set-text", NOTHING, ID["IDC_REPO_ADDRESS"], typed)
        corvane.ui("click", NOTHING, ID["IDC_DOWNLOAD"])
        wait_log(corvane, "Unzip ")
        assert (github / "demo-master" / "tool.py").read_text() == "print('tool')\n"
        assert (github / "demo-master" / "demo_git.txt").read_text() == typed
        assert (base / "master.zip").is_file()
        assert s.requests("me/demo/archive/master.zip")

    # Review fetches README.md only.
    archives = len(s.requests("me/other/archive/master.zip"))
    corvane.ui("set-text", NOTHING, ID["IDC_REPO_ADDRESS"], s.root + "me/other")
    corvane.ui("click", NOTHING, ID["IDC_REVIEW"])
    wait_log(corvane, "Review: README.md of other")
    assert (github / "other-master" / "README.md").read_text() == "# other, reviewed\n"
    assert (github / "other-master" / "other_git.txt").read_text() == s.root + "me/other"
    assert len(s.requests("me/other/archive/master.zip")) == archives == 0

    corvane.ui("select-tab", SCRIPTS_TAB)
    screenshot("online-github-import")


def make_certificate(folder):
    key, cert = folder / "key.pem", folder / "cert.pem"
    subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", str(key), "-out",
                    str(cert), "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"],
                   check=True, capture_output=True)
    return cert, key


def test_failed_transfers_are_logged_with_their_reason(not_x86, service, tmp_path, start_corvane, build):
    s = service()
    cert, key = make_certificate(tmp_path)
    tls = service("--tls", str(cert), str(key))
    assert tls.root.startswith("https://")
    cases = [
        ("server down", "http://127.0.0.1:9/", "Error Connecting to Internet"),
        ("404", s.root + "fault/404/", "HTTP status 404"),
        ("truncated", s.root + "fault/truncate/", "Error InternetReadFile"),
        ("over the memory limit", s.root + "fault/oversize/", "is larger than 19999999 bytes"),
        ("untrusted certificate", tls.root, "certificate" if build.name == "linux" else "dwInetError"),
    ]
    for label, root, reason in cases:
        base = tmp_path / f"base-{label.replace(' ', '-')}"
        point_at(base, root)
        corvane = start_corvane(base)
        corvane.ui("click", MAIN, ID["IDC_MAIN_REFRESH"])
        wait_log(corvane, "Error Connecting to Internet")
        text = log(corvane)
        assert reason.lower() in text.lower(), f"{label}: {text[-600:]}"
        assert "Welcome" not in corvane.text(MAIN, ID["IDC_WELCOME"]) or "Guest" in corvane.text(MAIN, ID["IDC_WELCOME"])
        corvane.kill()


def test_the_updater_is_not_offered_on_linux(linux_only, start_corvane):
    corvane = start_corvane()
    corvane.ui("select-tab", SETTINGS)
    corvane.ui("click", SETTINGS, ID["IDC_CHECK_UPDATES"])
    wait_log(corvane, "updates are not available on this host")
    assert corvane.text(SETTINGS, ID["IDC_CHECK_UPDATES"]) == "Not on this host"


def test_the_updater_replaces_the_old_one_only_with_a_whole_download(build, service, tmp_path, start_corvane):
    if build.name != "win-x64":
        pytest.skip("the updater is a Windows program")
    s = service()
    updater = (OUT / "build" / "win-x64" / "uidrive.exe").read_bytes()  # any Windows program that starts and ends
    (s.data / "CorvaneUpdater.exe").write_bytes(updater)

    # A failed download starts nothing and keeps the old file and the program.
    base = tmp_path / "failed"
    point_at(base, s.root + "fault/truncate/")
    (base / "CorvaneUpdater.exe").write_bytes(b"old updater")
    corvane = start_corvane(base)
    corvane.ui("select-tab", SETTINGS)
    corvane.ui("click", SETTINGS, ID["IDC_CHECK_UPDATES"])
    wait_log(corvane, "nothing was started")
    assert (base / "CorvaneUpdater.exe").read_bytes() == b"old updater"
    assert not (base / "CorvaneUpdater.exe.part").exists()
    assert corvane.process.poll() is None
    corvane.kill()

    # A whole download replaces it, is started, and the program ends.
    base = tmp_path / "whole"
    point_at(base, s.root)
    (base / "CorvaneUpdater.exe").write_bytes(b"old updater")
    corvane = start_corvane(base)
    corvane.ui("select-tab", SETTINGS)
    corvane.ui("click", SETTINGS, ID["IDC_CHECK_UPDATES"], 300)
    corvane.process.wait(timeout=30)
    assert (base / "CorvaneUpdater.exe").read_bytes() == updater


@pytest.mark.parametrize("how,expect", [(0, "EXCEPTION_ACCESS_VIOLATION"), (1, "EXCEPTION_ACCESS_VIOLATION"),
                                        (2, "std::terminate")], ids=["ui-thread", "worker-thread", "terminate"])
def test_a_crash_sends_the_report_and_writes_the_dump(not_x86, build, service, tmp_path, start_corvane, how, expect):
    s = service()
    base = tmp_path / "base"
    point_at(base, s.root)
    corvane = start_corvane(base)
    corvane.ui("post-command", "main", ID["IDM_TEST_CRASH"], how)
    corvane.process.wait(timeout=30)
    reports = [json.loads(line) for line in (s.data / "crashreports.log").read_text().splitlines()]
    assert len(reports) == 1 and reports[0]["err"].startswith(
        "SE " + expect if expect.startswith("EXC") else expect)
    if how != 2:
        assert "Invalid operation: write at address 0x0" in reports[0]["err"]
    dump = (base / "Scripts" / "corvanedump.txt").read_bytes()
    if build.name == "linux":  # a text dump with the backtrace
        assert dump.decode().startswith(reports[0]["err"].rstrip("\n"))
        stack = dump.decode().split("Stack at the fault:\n", 1)[1].split("Backtrace of the handler", 1)[0]
        if how != 2:  # the faulting frame in the program, and its callers
            frames = stack.strip().splitlines()
            assert "corvane.exe+0x" in frames[0] and len(frames) >= 2, stack
    else:  # a minidump
        assert dump.startswith(b"MDMP")
