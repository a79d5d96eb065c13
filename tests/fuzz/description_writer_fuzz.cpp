// libFuzzer target: the description writer on any script and any text. The
// new header line is the only change: every other byte of the script stays.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "catalogue/side_files.h"

namespace {

std::string ReadAll(const std::string& path) {
    std::string bytes;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) __builtin_trap();
    char block[4096];
    size_t n;
    while ((n = fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
    fclose(f);
    return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first byte says how much of the rest is the text; the script follows it.
    if (size == 0) return 0;
    size_t textLength = data[0] % 64 < size - 1 ? data[0] % 64 : size - 1;
    std::string text(reinterpret_cast<const char*>(data) + 1, textLength);
    text = text.substr(0, text.find('\0'));
    std::string old(reinterpret_cast<const char*>(data) + 1 + textLength, size - 1 - textLength);

    static std::string path = "/dev/shm/corvane-writer-fuzz-" + std::to_string(getpid()) + ".py";
    static bool removedAtExit = atexit([] { unlink(path.c_str()); }) == 0;
    (void)removedAtExit;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) __builtin_trap();
    fwrite(old.data(), 1, old.size(), f);
    fclose(f);
    int result = WriteDescription(path.c_str(), text.c_str());
    std::string now = ReadAll(path);
    if (result == 0) {
        if (now != old) __builtin_trap();  // a refused rewrite leaves the script as it was
        return 0;
    }
    std::string oneLine = text.substr(0, 259);
    for (char& c : oneLine)
        if (c == '\r' || c == '\n' || c == '\t') c = ' ';
    std::string header = "#Description:" + oneLine;
    if (now == header + "\r\n" + old) return 0;  // a new first line
    // Or the old header line's text replaced: the bytes before the marker and
    // from the line's end (its CR or LF, or the end of the script) on stay.
    size_t marker = old.find("#Description");
    if (marker == std::string::npos || marker >= 250) __builtin_trap();
    size_t lineEnd = old.find_first_of("\r\n", marker);
    if (lineEnd == std::string::npos) lineEnd = old.size();
    if (lineEnd - marker >= 600) __builtin_trap();  // too long a line is refused, not rewritten
    if (now != old.substr(0, marker) + header + old.substr(lineEnd)) __builtin_trap();
    return 0;
}
