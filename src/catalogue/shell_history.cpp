#include "catalogue/shell_history.h"

#include <stdio.h>
#include <string.h>

#include "base/utf8_text.h"
#include "platform/platform.h"

ShellHistory& TheShellHistory() {
    static ShellHistory history;
    return history;
}

void ParseShellHistory(const char* data, size_t length, ShellHistory& history) {
    history.entries.clear();
    const size_t piece = kShellHistoryLineLimit;
    size_t at = 0;
    while (at < length) {
        const char* feed = static_cast<const char*>(memchr(data + at, '\n', length - at));
        size_t end = feed ? static_cast<size_t>(feed - data) : length;
        size_t kept = end;
        while (kept > at && data[kept - 1] == '\r') kept--;
        // A long line becomes several entries.
        size_t start = at;
        do {
            size_t n = kept - start < piece ? kept - start : piece;
            history.entries.emplace_back(data + start, n);
            start += n;
        } while (start < kept);
        at = end + 1;
    }
    history.cursor = history.entries.size();
}

bool LoadShellHistory(ShellHistory& history, const char* path) {
    history.entries.clear();
    history.cursor = 0;
    FILE* f = fopen(path, "rb");
    if (!f) {
        plat::WritePrivateFileReplacing(path, "", 0, false);  // only the user reads what they typed
        return true;
    }
    std::string bytes;
    char block[8192];
    size_t n;
    while ((n = fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
    fclose(f);
    bytes = LinesAsUtf8(bytes);  // lines an older version wrote in the ANSI code page read as UTF-8
    ParseShellHistory(bytes.data(), bytes.size(), history);
    return true;
}

const std::string& StepShellHistory(ShellHistory& history, bool older) {
    static const std::string kNothing;
    if (history.entries.empty()) history.entries.emplace_back();
    if (history.cursor > history.entries.size()) history.cursor = history.entries.size();
    if (older) {
        if (history.cursor > 0) history.cursor--;
    } else if (history.cursor < history.entries.size()) {
        history.cursor++;
    }
    return history.cursor < history.entries.size() ? history.entries[history.cursor] : kNothing;
}

bool RecordShellLine(ShellHistory& history, const std::string& line) {
    if (history.cursor > 0 && history.cursor <= history.entries.size() && history.entries[history.cursor - 1] == line)
        return false;
    history.entries.push_back(line);
    history.cursor = history.entries.size();
    return true;
}

bool SaveShellHistory(const ShellHistory& history, const char* path) {
    std::string text;
    for (const std::string& entry : history.entries) {
        text += entry;
        text += "\r\n";  // the Windows text stream makes this CR CR LF, which reads back the same
    }
    return plat::WritePrivateFileReplacing(path, text.data(), text.size(), true);
}
