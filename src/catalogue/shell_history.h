// The history of lines typed into run panes, kept across runs of the program
// in settings/shellcommands.txt.
#pragma once

#include <string>
#include <vector>

struct ShellHistory {
    std::vector<std::string> entries;  // oldest first
    size_t cursor = 0;                 // entries.size() means after the last entry
};

ShellHistory& TheShellHistory();

// Longest piece of a line read as one entry.
constexpr int kShellHistoryLineLimit = 3999;

// Reads the history file, creating it empty when it does not exist. Every
// line, empty or not, becomes an entry; CR and LF at a line's end are dropped
// (never its first character). Always succeeds: a file that can neither be read
// nor created leaves the history empty.
bool LoadShellHistory(ShellHistory& history, const char* path);
