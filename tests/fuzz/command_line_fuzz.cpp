// libFuzzer target: the command-line splitter. Any words quoted by the Windows
// rules split back into the same words, and any line split, quoted and split
// again gives the same words.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "platform/command_line.h"

namespace {

// Quotes a word so that CommandLineToArgvW gives it back: backslashes are
// doubled where a quote follows them, quotes are escaped.
std::string Quote(const std::string& word) {
    if (!word.empty() && word.find_first_of(" \t\"") == std::string::npos) return word;
    std::string out = "\"";
    size_t slashes = 0;
    for (char c : word) {
        if (c == '\\') {
            slashes++;
            continue;
        }
        out.append(c == '"' ? 2 * slashes + 1 : slashes, '\\');
        out += c;
        slashes = 0;
    }
    out.append(2 * slashes, '\\');
    return out + "\"";
}

std::string Join(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& word : words) line += (line.empty() ? "" : " ") + Quote(word);
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));  // a command line is a C string

    // Words separated by line ends: quoted, joined and split, they come back.
    std::vector<std::string> words;
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        words.push_back(text.substr(start, end - start));
    if (!words.empty() && SplitCommandLine(Join(words).c_str()) != words) __builtin_trap();

    // Any line: what it splits into survives a round trip.
    std::vector<std::string> split = SplitCommandLine(text.c_str());
    if (SplitCommandLine(Join(split).c_str()) != split) __builtin_trap();
    return 0;
}
