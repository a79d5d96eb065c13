// The run history: one line "name|time|runId" per script run in a tab, kept in
// settings/corvane_hist.txt and listed, newest first, on the System page.
#pragma once

#include <stddef.h>
#include <stdint.h>

constexpr int kRunHistoryCapacity = 4999;
constexpr int kRunHistoryShown = 400;  // the list shows this many of the newest

struct RunHistoryEntry {
    char name[40];  // an empty name ends the table
    int32_t runId;
    int32_t time;
};
static_assert(sizeof(RunHistoryEntry) == 48, "");

// The process-wide table, newest first.
RunHistoryEntry* TheRunHistory();

// A fresh run id: the first output of a Mersenne Twister seeded from the
// system's random device.
uint32_t NewRunId();

// Appends the line for a run of name started now, with a fresh run id; entry
// receives what was written. False when the file could not be opened for
// appending.
bool AppendRunHistory(const char* path, const char* name, RunHistoryEntry* entry);

// Fills table (capacity entries, emptied first) from the file's bytes, newest
// line first. Lines with fewer than three fields are skipped; names longer than
// the field are cut. Returns how many entries were filled.
int ParseRunHistory(const char* data, size_t length, RunHistoryEntry* table, int capacity);

// Loads the file into TheRunHistory(); a missing file gives an empty table.
int LoadRunHistory(const char* path);

// Puts a run that started while the program runs at the top of the table.
void PrependRunHistory(const RunHistoryEntry& entry);
