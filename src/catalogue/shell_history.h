// The history of lines typed into run panes, kept across runs of the program
// in settings/shellcommands.txt.
#pragma once

#include <stddef.h>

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
// line, empty or not, becomes an entry; the CR and LF characters at a line's
// end are dropped, so a file the program wrote reads back as the entries it
// held. Always succeeds: a file that can neither be read nor created leaves the
// history empty.
bool LoadShellHistory(ShellHistory& history, const char* path);

// The same from the file's bytes: lines longer than kShellHistoryLineLimit
// become several entries.
void ParseShellHistory(const char* data, size_t length, ShellHistory& history);

// Up (older) or Down (newer): moves the cursor and gives the entry the input
// line should show (empty after the newest). An empty history first gets one
// empty entry.
const std::string& StepShellHistory(ShellHistory& history, bool older);

// Enter with a non-empty line: the line becomes the newest entry unless it
// repeats the entry just before the cursor. True when the history changed and
// the file must be written again.
bool RecordShellLine(ShellHistory& history, const std::string& line);

// Writes every entry to path through a new file that replaces the old one, so
// the history on disk is either the old one or the new one, never a truncated
// one. False when it could not be written.
bool SaveShellHistory(const ShellHistory& history, const char* path);
