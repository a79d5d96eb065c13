#!/bin/bash
# Installs what the builds and tests need, and fetches the third-party sources
# that Debian ships only as source packages. Safe to run again: it installs
# only what is missing.
# Usage: tools/setup.sh [--linux-only]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)

packages=(
    cmake ninja-build ccache g++ python3 python3-pytest python3-tk
    wine64 wine64-tools libwine-dev xvfb xauth imagemagick xdotool x11-utils xterm file
    nlohmann-json3-dev libpugixml-dev googletest libcurl4-openssl-dev libssl-dev zlib1g-dev openssl dpkg-dev
    g++-mingw-w64-x86-64-posix  # the editor control's DLL, for the Linux program too
)
if [ "${1:-}" != "--linux-only" ]; then
    packages+=(g++-mingw-w64-i686-posix libz-mingw-w64-dev wine32:i386
               clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || missing+=("$p")
done

sudo_if_needed() { if [ "$(id -u)" = 0 ]; then "$@"; else sudo "$@"; fi; }

# Source packages come from Debian's deb-src entries.
sources=/etc/apt/sources.list.d/corvane-src.sources
need_update=0
if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
    sudo_if_needed tee "$sources" >/dev/null <<SRC
Types: deb-src
URIs: http://deb.debian.org/debian
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
    need_update=1
fi

if [ ${#missing[@]} -gt 0 ] || [ $need_update = 1 ]; then
    if printf '%s\n' "${missing[@]}" | grep -q ':i386'; then
        dpkg --print-foreign-architectures | grep -q i386 || sudo_if_needed dpkg --add-architecture i386
    fi
    echo "setup: installing ${missing[*]:-nothing, refreshing package lists}"
    sudo_if_needed apt-get update -q
    if [ ${#missing[@]} -gt 0 ]; then
        sudo_if_needed env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
    fi
fi

# Third-party sources for the Windows builds (Debian ships no mingw builds of them).
third_party=$here/third_party
fetch_source() {  # fetch_source PACKAGE MARKER-PATH
    local package=$1 marker=$2
    [ -e "$third_party/$marker" ] && return 0
    mkdir -p "$third_party/downloads"
    (cd "$third_party/downloads" && apt-get source --download-only -q "$package" >/dev/null)
    local dsc
    dsc=$(ls "$third_party/downloads/${package}"_*.dsc | head -n 1)
    rm -rf "$third_party/$package"
    dpkg-source --no-check -x "$dsc" "$third_party/$package" >/dev/null
    echo "setup: fetched $package source into third_party/$package"
}
if [ "${1:-}" != "--linux-only" ]; then
    fetch_source pugixml pugixml/src/pugixml.cpp
fi
# Scintilla and Lexilla for the editor control: every GUI build ships one PE SciLexer.DLL.
fetch_source scite scite/scintilla/include/Scintilla.h
