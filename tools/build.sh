#!/bin/bash
# Configures and builds the named builds (default: all) under build/NAME:
#   linux    the Linux program (Winelib)          -> dist/linux
#   win-x64  the Windows x64 program (mingw-w64)   -> dist/windows-x64
#   win-x86  the Windows x86 program (mingw-w64)   -> dist/windows-x86
#   unit     unit and POSIX integration tests (g++)
#   asan     the same tests with AddressSanitizer and UndefinedBehaviorSanitizer
#   tsan     the same tests with ThreadSanitizer
#   fuzz     libFuzzer targets of the readers of outside text (clang, AddressSanitizer)
#
# Everything goes under $CORVANE_OUT (default: the checkout), so that several
# working copies of the builds can live side by side.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
out=${CORVANE_OUT:-$here}
cd "$here"
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(linux win-x64 win-x86 unit asan tsan)

# The fuzz targets: each reader with what it needs, built by clang directly.
build_fuzz() {
    local dir="$out/build/fuzz" flags=(-std=c++17 -g -O1 -fsanitize=fuzzer,address,undefined -Isrc -I.
                                       -DCORVANE_POSIX_BACKEND=1)
    mkdir -p "$dir"
    clang++ "${flags[@]}" tests/fuzz/run_history_fuzz.cpp src/exec/run_history.cpp src/base/utf8_text.cpp \
        src/platform/posix/*.cpp src/platform/compose_path.cpp src/platform/list_folder.cpp src/platform/command_line.cpp -lpthread -lrt \
        -o "$dir/run_history_fuzz"
    clang++ "${flags[@]}" tests/fuzz/shell_history_fuzz.cpp src/catalogue/shell_history.cpp src/base/utf8_text.cpp \
        src/platform/posix/*.cpp src/platform/compose_path.cpp src/platform/list_folder.cpp src/platform/command_line.cpp -lpthread -lrt \
        -o "$dir/shell_history_fuzz"
    clang++ "${flags[@]}" tests/fuzz/unzip_fuzz.cpp src/catalogue/unzip.cpp \
        src/platform/posix/*.cpp src/platform/compose_path.cpp src/platform/list_folder.cpp src/platform/command_line.cpp \
        -lpthread -lrt -lz -o "$dir/unzip_fuzz"
    local common=(src/base/utf8_text.cpp src/platform/posix/*.cpp src/platform/compose_path.cpp
                  src/platform/list_folder.cpp src/platform/command_line.cpp -lpthread -lrt)
    clang++ "${flags[@]}" tests/fuzz/settings_fuzz.cpp src/base/settings.cpp "${common[@]}" -o "$dir/settings_fuzz"
    clang++ "${flags[@]}" tests/fuzz/description_fuzz.cpp src/catalogue/script_scan.cpp src/catalogue/import_scan.cpp \
        src/base/log.cpp "${common[@]}" -o "$dir/description_fuzz"
    clang++ "${flags[@]}" tests/fuzz/description_writer_fuzz.cpp src/catalogue/side_files.cpp src/base/log.cpp \
        "${common[@]}" -o "$dir/description_writer_fuzz"
    clang++ "${flags[@]}" tests/fuzz/sysexec_fuzz.cpp src/exec/captured_run.cpp src/base/app_state.cpp \
        src/base/settings.cpp src/base/log.cpp "${common[@]}" -o "$dir/sysexec_fuzz"
    clang++ "${flags[@]}" tests/fuzz/run_logs_fuzz.cpp src/exec/shared_block.cpp src/base/log.cpp "${common[@]}" \
        -o "$dir/run_logs_fuzz"
    clang++ "${flags[@]}" tests/fuzz/command_line_fuzz.cpp src/platform/command_line.cpp -o "$dir/command_line_fuzz"
}

for build in "${builds[@]}"; do
    args=()
    case $build in
        linux)   args=(-DCMAKE_TOOLCHAIN_FILE=cmake/winelib.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo
                       -DCORVANE_DIST_DIR="$out/dist/linux" -DCORVANE_TEST_HOOKS=ON) ;;
        win-x64) args=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x64.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo
                       -DCORVANE_DIST_DIR="$out/dist/windows-x64" -DCORVANE_TEST_HOOKS=ON) ;;
        win-x86) args=(-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-x86.cmake -DCMAKE_BUILD_TYPE=RelWithDebInfo
                       -DCORVANE_DIST_DIR="$out/dist/windows-x86" -DCORVANE_TEST_HOOKS=ON) ;;
        unit)    args=(-DCMAKE_BUILD_TYPE=Debug) ;;
        asan)    args=(-DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=address) ;;
        tsan)    args=(-DCMAKE_BUILD_TYPE=Debug -DCORVANE_SANITIZE=thread) ;;
        fuzz)    echo "== build fuzz"; build_fuzz; continue ;;
        *) echo "build.sh: unknown build '$build'" >&2; exit 2 ;;
    esac
    echo "== build $build"
    # Configured again when the options change (a moved $CORVANE_OUT, say), not only the first time.
    options="$out/build/$build/configure-options"
    if [ ! -f "$out/build/$build/build.ninja" ] || [ "$(cat "$options" 2>/dev/null)" != "${args[*]}" ]; then
        cmake -S . -B "$out/build/$build" -G Ninja "${args[@]}" >/dev/null
        printf '%s' "${args[*]}" > "$options"
    fi
    cmake --build "$out/build/$build"
done
