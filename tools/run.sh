#!/bin/bash
# Builds the Linux program and starts it in its program folder (dist/linux),
# which is a ready base folder. Without a display it starts Xvfb on :50 and
# says how to look at the screen.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/tools/setup.sh" --linux-only
"$here/tools/build.sh" linux

if [ -z "${DISPLAY:-}" ]; then
    export DISPLAY=:50
    if [ ! -e /tmp/.X11-unix/X50 ]; then
        Xvfb :50 -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
        for _ in $(seq 100); do [ -e /tmp/.X11-unix/X50 ] && break; sleep 0.05; done
    fi
    echo "run: no display was set; Corvane runs on the virtual display :50."
    echo "run: take a picture of it with:  DISPLAY=:50 import -window root corvane.png"
fi
cd "$here/dist/linux"
exec ./corvane
