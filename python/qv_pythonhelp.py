"""Corvane's "PythonHelp": what a script run by Corvane gets from its
interpreter - version, paths, where packages go and how to install them."""

import os
import platform
import site
import sys
import sysconfig


def lines():
    yield f"Python {platform.python_version()} ({platform.python_implementation()}, {platform.architecture()[0]})"
    yield f"interpreter:    {sys.executable}"
    yield f"prefix:         {sys.prefix}"
    if sys.prefix != sys.base_prefix:
        yield f"virtual env of: {sys.base_prefix}"
    yield f"standard lib:   {sysconfig.get_paths()['stdlib']}"
    yield f"site-packages:  {sysconfig.get_paths()['purelib']}"
    user_site = site.getusersitepackages() if hasattr(site, "getusersitepackages") else ""
    yield f"user packages:  {user_site} ({'on' if site.ENABLE_USER_SITE else 'off'})"
    yield f"scripts (pip):  {sysconfig.get_paths()['scripts']}"
    yield f"platform:       {platform.platform()}"
    yield ""
    yield "module search path (sys.path):"
    for entry in sys.path:
        yield f"  {entry or '(the script folder)'}"
    pythonpath = os.environ.get("PYTHONPATH")
    if pythonpath:
        yield f"PYTHONPATH: {pythonpath}"
    yield ""
    yield "install a package:   " + f'"{sys.executable}" -m pip install NAME'
    yield "list the packages:   " + f'"{sys.executable}" -m pip list'
    yield "help on a library:   the LibraryHelp button, or pydoc: " + f'"{sys.executable}" -m pydoc NAME'
    yield "scripts talk back to Corvane with:  import corvane; corvane.log('text')"


if __name__ == "__main__":
    print("\r\n".join(lines()), flush=True)
