"""The program's control, command and tab ids, read from resources/resource.h,
so that the tests and benchmarks name them as the program does:

    from resource_ids import IDC_OUTPUT, TAB_SYSTEM
"""

import re
from pathlib import Path

HEADER = Path(__file__).resolve().parent.parent / "resources" / "resource.h"
_DEFINE = re.compile(r"^#define\s+([A-Z][A-Z0-9_]*)\s+(\d+)\b", re.M)


def read_ids(header=HEADER):
    """Every '#define NAME number' of the header, by name."""
    return {name: int(value) for name, value in _DEFINE.findall(header.read_text())}


globals().update(read_ids())

# Windows' own ids in dialogs and message boxes.
IDOK, IDCANCEL = 1, 2
IDYES, IDNO = 6, 7
MESSAGE_TEXT = 65535  # a message box's text (a static control without an id)
