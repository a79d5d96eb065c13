// The named shared block through which scripts that use the companion Python
// package learn their run slot, read the settings and write back a log text and
// call counters. The layout is shared with that package byte for byte.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "base/settings.h"

constexpr const char* kSharedBlockName = "VelmarMap";
constexpr int kSlotAreaCount = 20;
constexpr int kCallCounterCount = 100;
constexpr int kSlotLogBytes = 15000;

struct CallCounter {
    char name[52];  // an empty name ends the table
    uint32_t count;
};

struct SlotArea {
    uint8_t packageOwned[4];  // the package's own; the program does not read it
    char logText[kSlotLogBytes];
    CallCounter counters[kCallCounterCount];  // entry 0 is the package's own
};

struct SharedBlock {
    SlotArea slots[kSlotAreaCount];
    uint32_t lastStartedSlot;
    uint8_t zero1[4];
    SettingsRecord settings;
    uint8_t zero2[360];
};

static_assert(sizeof(CallCounter) == 56, "");
static_assert(sizeof(SlotArea) == 20604, "");
static_assert(offsetof(SlotArea, logText) == 4, "");
static_assert(offsetof(SlotArea, counters) == 15004, "");
static_assert(offsetof(SharedBlock, lastStartedSlot) == 412080, "");
static_assert(offsetof(SharedBlock, settings) == 412088, "");
static_assert(offsetof(SharedBlock, zero2) == 421656, "");
static_assert(sizeof(SharedBlock) == 422016, "");

// The block's name: the user's own, "VelmarMap" on Windows and "VelmarMap-<uid>"
// elsewhere, unless the environment names another in CORVANE_BLOCK_NAME (so
// that test instances can run side by side; children inherit the variable, so
// the Python package finds the same block). The package derives the same name.
const char* SharedBlockName();

// Creates (or opens, when another instance of this user made it) the block and
// zeroes it. Failures are logged, a block of another user or of another size
// among them; the result is then null and every use of the block is skipped.
SharedBlock* CreateSharedBlock(const char* name = SharedBlockName());

// The block made at start-up, or null.
SharedBlock* TheSharedBlock();

// Copies the settings record into the block (once, after the settings load).
void PublishSettings(const SettingsRecord& settings);

// What the Logs command shows of one slot's area: "\r\nLOGFILE:" and the log
// text, then "\r\nF:<name> called <n> times" for counters 1 to 99 up to the
// first empty name. Texts that fill their fields without a NUL end there. The
// result is cut to kRunLogsTextLimit bytes; returns its length.
constexpr size_t kRunLogsTextLimit = 68099;
size_t FormatRunLogs(const SlotArea& area, char* out, size_t cap);
