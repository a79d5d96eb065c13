#!/bin/bash
# Configures and builds the named builds (default: all) under build/NAME:
#   linux    the Linux program (Winelib)          -> dist/linux
#   win-x64  the Windows x64 program (mingw-w64)   -> dist/windows-x64
#   win-x86  the Windows x86 program (mingw-w64)   -> dist/windows-x86
#   unit     unit and POSIX integration tests (g++)
#   asan     the same tests with AddressSanitizer and UndefinedBehaviorSanitizer
#   tsan     the same tests with ThreadSanitizer
#
# Everything goes under $CORVANE_OUT (default: the checkout), so that several
# working copies of the builds can live side by side.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${CORVANE_OUT:-$here}
cd "$here"
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(linux win-x64 win-x86 unit asan tsan)

for build in "${builds[@]}"; do
    args=()
    case $build in
        linux)   args=(-DCMAKE_TOOLCHAIN_FILE=cmake/winelib.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo
                       -DCORVANE_DIST_DIR="$out/dist/linux") ;;
        win-x64) args=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo
                       -DCORVANE_DIST_DIR="$out/dist/windows-x64") ;;
        win-x86) args=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo
                       -DCORVANE_DIST_DIR="$out/dist/windows-x86") ;;
        unit)    args=(-DCMAKE_BUILD_TYPE=Debug) ;;
        asan)    args=(-DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=address) ;;
        tsan)    args=(-DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=thread) ;;
        *) echo "build.sh: unknown build '$build'" >&2; exit 2 ;;
    esac
    echo "== build $build"
    [ -f "$out/build/$build/build.ninja" ] || cmake -S . -B "$out/build/$build" -G Ninja "${args[@]}" >/dev/null
    cmake --build "$out/build/$build"
done
