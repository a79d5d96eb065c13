// libFuzzer target: the command-line quoting and splitting. Any words joined
// by the Windows rules split back into the same words, and any line split,
// joined and split again gives the same words.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "platform/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));  // a command line is a C string

    // Words separated by line ends: quoted, joined and split, they come back.
    std::vector<std::string> words;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        words.push_back(text.substr(start, end - start));
    if (!words.empty() && SplitCommandLine(JoinCommandLine(words).c_str()) != words) __builtin_trap();

    // Any line: what it splits into survives a round trip.
    std::vector<std::string> split = SplitCommandLine(text.c_str());
    if (SplitCommandLine(JoinCommandLine(split).c_str()) != split) __builtin_trap();
    return 0;
}
