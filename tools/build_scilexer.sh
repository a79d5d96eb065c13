#!/bin/bash
# Builds the editor control: Scintilla and Lexilla from third_party/scite, linked
# with mingw-w64 into one PE SciLexer.DLL. The x64 DLL serves both the Windows
# x64 program and the Linux (Winelib) program; a Scintilla built with wineg++
# mishandles UTF-8 copy and paste, so there is none.
# Usage: tools/build_scilexer.sh x64|x86 OUTPUT-DLL
# The build is done once: a stamp beside the DLL records what it was made from,
# and a later call with the same sources, script and compiler returns at once.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
arch=$1 output=$2
case $arch in
    x64) triple=x86_64-w64-mingw32; link_extra=() ;;
    x86) triple=i686-w64-mingw32; link_extra=(-Wl,--kill-at) ;;  # undecorated __stdcall exports
    *) echo "build_scilexer.sh: unknown architecture '$arch'" >&2; exit 2 ;;
esac
source_dir=$here/third_party/scite
if [ ! -f "$source_dir/scintilla/include/Scintilla.h" ]; then
    echo "build_scilexer.sh: third_party/scite is missing; run tools/setup.sh" >&2
    exit 1
fi
cxx="$triple-g++-posix"
version=$(cat "$source_dir/scintilla/version.txt" "$source_dir/lexilla/version.txt" 2>/dev/null | tr '\n' ' ')
stamp_text="scite $version; $(sha256sum "$0" | cut -c1-16); $($cxx -dumpfullversion)"
stamp=$output.stamp
if [ -f "$output" ] && [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$stamp_text" ]; then
    exit 0
fi

# Build in a copy of the sources, one per architecture, so the two never share objects.
work=$(dirname "$output")/scilexer-src
rm -rf "$work"
mkdir -p "$work"
cp -r "$source_dir/scintilla" "$source_dir/lexilla" "$work/"
launcher=$(command -v ccache || true)
tools=(CXX="${launcher:+$launcher }$cxx" AR="$triple-ar" RANLIB="$triple-ranlib" WINDRES="$triple-windres" CXXFLAGS=-w)  # their warnings are not ours to fix
jobs=$(nproc)
echo "build_scilexer: building SciLexer.DLL ($arch)"
make -s -C "$work/scintilla/win32" -j"$jobs" "${tools[@]}" ../bin/libscintilla.a ScintillaDLL.o ScintRes.o
make -s -C "$work/lexilla/src" -j"$jobs" "${tools[@]}" windir=1 ../bin/liblexilla.a
# Lexilla's exports (CreateLexer) sit in an archive nothing references: take all of it.
"$cxx" -shared -static -s -mwindows "${link_extra[@]}" -o "$output.tmp" \
    "$work/scintilla/win32/ScintillaDLL.o" "$work/scintilla/win32/ScintRes.o" \
    "$work/scintilla/bin/libscintilla.a" \
    -Wl,--whole-archive "$work/lexilla/bin/liblexilla.a" -Wl,--no-whole-archive \
    -lgdi32 -luser32 -limm32 -lole32 -luuid -loleaut32 -lmsimg32
mv "$output.tmp" "$output"
printf '%s' "$stamp_text" > "$stamp"
rm -rf "$work"
echo "build_scilexer: $output"
