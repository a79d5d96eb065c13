"""The Windows programs are GUI executables of the right kind carrying the manifest."""

import struct

import pytest

from conftest import OUT

PROGRAMS = {
    "win-x64": (OUT / "dist/windows-x64/corvane.exe", 0x8664, 0x20B),  # AMD64, PE32+
    "win-x86": (OUT / "dist/windows-x86/corvane32.exe", 0x14C, 0x10B),  # i386, PE32
}
RT_MANIFEST = 24
IMAGE_SUBSYSTEM_WINDOWS_GUI = 2


def resource_data(image, type_id):
    """The first resource of a type, found by walking the PE resource directory."""
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    sections, optional_size = struct.unpack_from("<H", image, pe + 6)[0], struct.unpack_from("<H", image, pe + 20)[0]
    table = pe + 24 + optional_size
    for i in range(sections):
        name, _, virtual, _, raw = struct.unpack_from("<8sIIII", image, table + 40 * i)
        if name.rstrip(b"\0") == b".rsrc":
            break
    else:
        return None

    def entries(offset):
        named, numbered = struct.unpack_from("<HH", image, raw + offset + 12)
        for k in range(named + numbered):
            ident, target = struct.unpack_from("<II", image, raw + offset + 16 + 8 * k)
            yield ident, target

    def first_leaf(target):
        while target & 0x80000000:
            target = next(entries(target & 0x7FFFFFFF))[1]
        rva, size = struct.unpack_from("<II", image, raw + target)
        return image[raw + rva - virtual:raw + rva - virtual + size]

    for ident, target in entries(0):
        if ident == type_id:
            return first_leaf(target)
    return None


@pytest.mark.parametrize("name", PROGRAMS)
def test_windows_program_is_a_gui_executable_with_its_manifest(name):
    path, machine, magic = PROGRAMS[name]
    image = path.read_bytes()
    pe = struct.unpack_from("<I", image, 0x3C)[0]
    assert image[pe:pe + 4] == b"PE\0\0"
    assert struct.unpack_from("<H", image, pe + 4)[0] == machine
    optional = pe + 24
    assert struct.unpack_from("<H", image, optional)[0] == magic
    assert struct.unpack_from("<H", image, optional + 68)[0] == IMAGE_SUBSYSTEM_WINDOWS_GUI

    manifest = resource_data(image, RT_MANIFEST)
    assert manifest is not None, "no manifest resource"
    text = manifest.decode("utf-8")
    assert 'level="requireAdministrator"' in text
    assert 'name="Microsoft.Windows.Common-Controls"' in text and 'version="6.0.0.0"' in text
