"""A small package index of our own, served on 127.0.0.1.

Builds pure-Python wheels by hand (a wheel is a zip with a .dist-info folder),
lays them out as a "simple" index and serves that folder over HTTP, so pip can
install from it with PIP_INDEX_URL and never reaches the public index.

    with PackageIndex(tmp_path, DEFAULT_PACKAGES) as index:
        env = index.pip_environment(os.environ)
"""

import base64
import hashlib
import http.server
import os
import re
import threading
import time
import zipfile
from dataclasses import dataclass, field
from pathlib import Path


@dataclass(frozen=True)
class Package:
    distribution: str          # the name pip installs, "corvtest-imaging"
    import_name: str           # the module it provides, "cvimg"
    versions: tuple
    module_source: str = "VERSION = {version!r}\n"
    extra_files: dict = field(default_factory=dict)  # path inside the wheel -> text
    slow: bool = False         # its wheels take a minute to arrive (for Cancel)


# Three versions of a package whose import name is its distribution name, one
# whose import name differs, and one that cannot be imported.
DEFAULT_PACKAGES = (
    Package("cvtestpkg", "cvtestpkg", ("1.0", "1.1", "2.0")),
    Package("corvtest-imaging", "cvimg", ("0.9", "1.0")),
    Package("cvbrokenpkg", "cvbrokenpkg", ("1.0",), module_source="raise ImportError('broken on purpose')\n"),
    Package("cvslowpkg", "cvslowpkg", ("1.0",), slow=True),
)


def normalize(name):
    return re.sub(r"[-_.]+", "-", name).lower()


def _record_hash(data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"sha256={digest},{len(data)}"


def build_wheel(package, version, folder):
    """Writes the wheel of one version into folder and returns its path."""
    stem = package.distribution.replace("-", "_")
    dist_info = f"{stem}-{version}.dist-info"
    files = {
        f"{package.import_name}/__init__.py": package.module_source.format(version=version),
        f"{dist_info}/METADATA": (f"Metadata-Version: 2.1\nName: {package.distribution}\nVersion: {version}\n"
                                  f"Summary: test package for Corvane\n"),
        f"{dist_info}/WHEEL": "Wheel-Version: 1.0\nGenerator: corvane-tests\nRoot-Is-Purelib: true\nTag: py3-none-any\n",
        f"{dist_info}/top_level.txt": f"{package.import_name}\n",
    }
    files.update(package.extra_files)
    record_lines = [f"{path},{_record_hash(text.encode())}" for path, text in files.items()]
    record_lines.append(f"{dist_info}/RECORD,,")
    files[f"{dist_info}/RECORD"] = "\n".join(record_lines) + "\n"
    path = Path(folder) / f"{stem}-{version}-py3-none-any.whl"
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as wheel:
        for name, text in files.items():
            wheel.writestr(name, text)
    return path


def build_index(root, packages):
    """Lays out root/simple/<name>/ pages linking to the wheels in root/files."""
    root = Path(root)
    files = root / "files"
    files.mkdir(parents=True, exist_ok=True)
    simple = root / "simple"
    simple.mkdir(exist_ok=True)
    links = []
    for package in packages:
        page = simple / normalize(package.distribution)
        page.mkdir(exist_ok=True)
        anchors = []
        for version in package.versions:
            wheel = build_wheel(package, version, files)
            sha = hashlib.sha256(wheel.read_bytes()).hexdigest()
            anchors.append(f'<a href="../../files/{wheel.name}#sha256={sha}">{wheel.name}</a><br>')
        (page / "index.html").write_text("<html><body>\n" + "\n".join(anchors) + "\n</body></html>\n")
        links.append(f'<a href="{normalize(package.distribution)}/">{package.distribution}</a><br>')
    (simple / "index.html").write_text("<html><body>\n" + "\n".join(links) + "\n</body></html>\n")
    return root


class _Handler(http.server.SimpleHTTPRequestHandler):
    slow_prefixes = ()

    def log_message(self, *args):
        pass

    def do_GET(self):
        if any(self.path.startswith(prefix) for prefix in self.slow_prefixes):
            time.sleep(60)
        return super().do_GET()


class PackageIndex:
    """Builds the index under folder and serves it on 127.0.0.1 while in use."""

    def __init__(self, folder, packages=DEFAULT_PACKAGES):
        self.root = build_index(Path(folder) / "index", packages)
        self.packages = packages
        self._server = None

    def __enter__(self):
        root = str(self.root)

        slow = tuple(f"/files/{p.distribution.replace('-', '_')}-" for p in self.packages if p.slow)

        class Handler(_Handler):
            slow_prefixes = slow

            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=root, **kwargs)

        self._server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self._server.daemon_threads = True
        threading.Thread(target=self._server.serve_forever, daemon=True).start()
        return self

    def __exit__(self, *exc):
        self._server.shutdown()
        self._server.server_close()

    @property
    def url(self):
        return f"http://127.0.0.1:{self._server.server_address[1]}/simple/"

    # Variables that would let pip look anywhere but this index.
    FOREIGN = ("PIP_EXTRA_INDEX_URL", "PIP_FIND_LINKS", "PIP_NO_INDEX")

    def pip_environment(self, base=None):
        """base (os.environ by default) with pip pointed at this index only."""
        env = dict(os.environ if base is None else base)
        env.update({
            "PIP_INDEX_URL": self.url,
            "PIP_NO_CACHE_DIR": "1",
            "PIP_DISABLE_PIP_VERSION_CHECK": "1",
            "PIP_NO_INPUT": "1",
            "PIP_DEFAULT_TIMEOUT": "5",
            "PIP_RETRIES": "0",
            "PIP_CONFIG_FILE": os.devnull,  # no index or links from the machine's pip.conf
        })
        for key in self.FOREIGN:
            env.pop(key, None)
        return env
