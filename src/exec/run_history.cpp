#include "exec/run_history.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

#include <random>
#include <string>

#include "base/utf8_text.h"

static RunHistoryEntry g_history[kRunHistoryCapacity + 1];  // the last entry stays empty: the end mark

RunHistoryEntry* TheRunHistory() { return g_history; }

uint32_t NewRunId() {
    std::random_device device;
    std::mt19937 twister(device());
    return static_cast<uint32_t>(twister());
}

bool AppendRunHistory(const char* path, const char* name, RunHistoryEntry* entry) {
    FILE* f = fopen(path, "a");
    if (!f) return false;
    // A "|" or a line end in the name would break the line when it is read back.
    std::string field(name);
    for (char& c : field)
        if (c == '|' || c == '\r' || c == '\n') c = '_';
    memset(entry, 0, sizeof *entry);
    snprintf(entry->name, sizeof entry->name, "%s", field.c_str());
    entry->time = static_cast<int32_t>(time(nullptr));
    entry->runId = static_cast<int32_t>(NewRunId());
    fprintf(f, "%s|%d|%d\r\n", field.c_str(), entry->time, entry->runId);
    return fclose(f) == 0;
}

// The decimal value at the start of text: an optional sign and digits, stopping
// at the first other character; wraps like a 32-bit integer.
static int32_t LeadingDecimal(const char* text, const char* end) {
    bool negative = false;
    if (text < end && (*text == '-' || *text == '+')) negative = *text++ == '-';
    uint32_t value = 0;
    for (; text < end && *text >= '0' && *text <= '9'; text++) value = value * 10u + static_cast<uint32_t>(*text - '0');
    return static_cast<int32_t>(negative ? 0u - value : value);
}

int ParseRunHistory(const char* data, size_t length, RunHistoryEntry* table, int capacity) {
    memset(table, 0, sizeof *table * static_cast<size_t>(capacity));
    // Lines from the newest (the end of the file) to the oldest.
    int filled = 0;
    size_t end = length;
    while (end > 0 && filled < capacity) {
        size_t start = end;
        while (start > 0 && data[start - 1] != '\n') start--;
        const char* line = data + start;
        const char* lineEnd = data + end;
        end = start > 0 ? start - 1 : 0;
        const char* bar1 = static_cast<const char*>(memchr(line, '|', static_cast<size_t>(lineEnd - line)));
        if (!bar1) continue;
        const char* bar2 = static_cast<const char*>(memchr(bar1 + 1, '|', static_cast<size_t>(lineEnd - bar1 - 1)));
        if (!bar2) continue;
        const char* bar3 = static_cast<const char*>(memchr(bar2 + 1, '|', static_cast<size_t>(lineEnd - bar2 - 1)));
        RunHistoryEntry& entry = table[filled];
        size_t nameLength = static_cast<size_t>(bar1 - line);
        if (nameLength >= sizeof entry.name) nameLength = sizeof entry.name - 1;
        memcpy(entry.name, line, nameLength);
        entry.name[strnlen(entry.name, nameLength)] = 0;  // a NUL inside the name ends it
        if (!entry.name[0]) continue;                    // an empty name would end the table
        entry.time = LeadingDecimal(bar1 + 1, bar2);
        entry.runId = LeadingDecimal(bar2 + 1, bar3 ? bar3 : lineEnd);
        filled++;
    }
    return filled;
}

int LoadRunHistory(const char* path) {
    std::string bytes;
    if (FILE* f = fopen(path, "rb")) {
        char block[8192];
        size_t n;
        while ((n = fread(block, 1, sizeof block, f)) > 0) bytes.append(block, n);
        fclose(f);
    }
    bytes = LinesAsUtf8(bytes);  // names an older version wrote in the ANSI code page read as UTF-8
    return ParseRunHistory(bytes.data(), bytes.size(), g_history, kRunHistoryCapacity);
}

void PrependRunHistory(const RunHistoryEntry& entry) {
    memmove(&g_history[1], &g_history[0], sizeof g_history[0] * (kRunHistoryCapacity - 1));
    g_history[0] = entry;
}
