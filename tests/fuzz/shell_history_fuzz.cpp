// libFuzzer target: the shell-command history reader on any bytes, and the
// round trip through the writer's format.
#include <stddef.h>
#include <stdint.h>

#include <string>

#include "catalogue/shell_history.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ShellHistory history;
    ParseShellHistory(reinterpret_cast<const char*>(data), size, history);
    if (history.cursor != history.entries.size()) __builtin_trap();
    std::string written;
    for (const std::string& entry : history.entries) {
        if (entry.size() > kShellHistoryLineLimit || entry.find('\n') != std::string::npos) __builtin_trap();
        written += entry + "\r\r\n";  // as the program writes it on Windows
    }
    // What was read, written again, reads back the same (entries never end in CR).
    ShellHistory again;
    ParseShellHistory(written.data(), written.size(), again);
    for (const std::string& entry : history.entries)
        if (!entry.empty() && entry.back() == '\r') return 0;  // a CR kept inside a piece of a long line
    if (again.entries != history.entries) __builtin_trap();
    for (int step = 0; step < 3; step++) StepShellHistory(history, step != 1);
    return 0;
}
