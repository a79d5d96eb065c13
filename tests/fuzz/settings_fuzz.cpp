// libFuzzer target: the settings file reader on any bytes, through a file as
// the program reads it. What was read, written and read again is the same
// (where every written line fits the reader's line limit).
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "base/settings.h"

namespace {

int Lookup(const char* name) { return name[0] ? 100 + static_cast<int>(strlen(name)) : 0; }

std::string FilePath() {
    static std::string path = "/dev/shm/corvane-settings-fuzz-" + std::to_string(getpid()) + ".txt";
    static bool removedAtExit = atexit([] { unlink(path.c_str()); }) == 0;
    (void)removedAtExit;
    return path;
}

int Read(const std::string& bytes, SettingsRecord* s, SearchFlags* flags) {
    FILE* f = fopen(FilePath().c_str(), "wb");
    if (!f) __builtin_trap();
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
    memset(s, 0, sizeof *s);
    *flags = {};
    return ReadSettingsFile(FilePath().c_str(), *s, *flags, Lookup);
}

std::string Format(const SettingsRecord& s, const SearchFlags& flags) {
    static char text[sizeof(SettingsRecord) * 2];
    size_t length = FormatSettingsFile(s, flags, text, sizeof text);
    if (length == 0 || length != strlen(text)) __builtin_trap();
    return std::string(text, length);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SettingsRecord first, second;
    SearchFlags firstFlags, secondFlags;
    int taken = Read(std::string(reinterpret_cast<const char*>(data), size), &first, &firstFlags);
    if (taken < 0 || taken > kSettingsLines) __builtin_trap();
    std::string written = Format(first, firstFlags);
    // A line longer than the reader's limit is split when read: the format
    // keeps values whole only up to that length, key included.
    for (size_t start = 0, end; (end = written.find('\n', start)) != std::string::npos; start = end + 1)
        if (end - start > static_cast<size_t>(kSettingsLineLimit)) return 0;
    if (Read(written, &second, &secondFlags) != kSettingsLines) __builtin_trap();
    if (Format(second, secondFlags) != written) __builtin_trap();
    return 0;
}
