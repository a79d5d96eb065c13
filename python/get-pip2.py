"""Bootstraps pip into the interpreter that runs this script.

Uses the pip wheel that the interpreter carries itself (ensurepip), so nothing
is downloaded and nothing is run that did not come with Python.
"""
import os
import subprocess
import sys

# A PYTHONPATH meant for scripts can show another interpreter's pip (a venv
# sees its base's), and ensurepip, which runs pip in a child of its own, would
# then take pip for installed already.
if os.environ.get("PYTHONPATH"):
    environment = dict(os.environ)
    del environment["PYTHONPATH"]
    sys.exit(subprocess.call([sys.executable, os.path.abspath(__file__)] + sys.argv[1:], env=environment))

try:
    import ensurepip
except ImportError:
    print("This Python has no ensurepip module: install pip with the system's package manager "
          "(for example apt install python3-pip).")
    sys.exit(1)

print("Installing pip with ensurepip into %s" % sys.executable)
sys.stdout.flush()
try:
    ensurepip.bootstrap(upgrade=True, default_pip=True)
except Exception as error:  # pip's own failure, whatever its kind
    print("ensurepip failed: %s" % error)
    sys.exit(1)
print("pip is installed")
