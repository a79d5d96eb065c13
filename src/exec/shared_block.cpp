/*
 * Keeps the process's one pointer to the shared block. CreateSharedBlock sets it, or leaves it
 * null after any failure, and TheSharedBlock and PublishSettings read it; PublishSettings does
 * nothing while it is null. The block's name is worked out once and cached. FormatRunLogs reads
 * only the slot area it is given and writes bounded text into the caller's buffer.
 */
#include "exec/shared_block.h"

#include <stdio.h>
#include <string.h>

#include "base/log.h"
#include "platform/platform.h"

static SharedBlock* g_block;

const char* SharedBlockName() {
    // Filled on the first call and returned as is afterwards; a set but empty CORVANE_BLOCK_NAME
    // falls back to the per-user name.
    static char name[128];
    if (!name[0] && (!plat::GetEnv("CORVANE_BLOCK_NAME", name, sizeof name) || !name[0]))
        plat::PerUserObjectName(kSharedBlockName, name, sizeof name);
    return name;
}

SharedBlock* CreateSharedBlock(const char* name) {
    plat::SharedMemory memory = plat::CreateSharedMemory(name, sizeof(SharedBlock));
    // Each failure logs why and leaves g_block null; Foreign and WrongSize concern a block that
    // already exists under this name.
    switch (memory.failure) {
        case plat::SharedMemoryFailure::Create:
            LogSystemError(memory.error);
            LogMessage("Could not create file mapping object (%d).\n", static_cast<int>(memory.error));
            return g_block = nullptr;
        case plat::SharedMemoryFailure::Map:
            LogMessage("Could not map view of file (%d).\n", static_cast<int>(memory.error));
            return g_block = nullptr;
        case plat::SharedMemoryFailure::Foreign:
            LogMessage("The shared block \"%s\" belongs to another user (user id %u), so it is not used: scripts "
                       "cannot talk back to this instance. Remove the block, or start with CORVANE_BLOCK_NAME set "
                       "to a name of your own.\n",
                       name, static_cast<unsigned>(memory.owner));
            return g_block = nullptr;
        case plat::SharedMemoryFailure::WrongSize:
            LogMessage("The shared block \"%s\" has %llu bytes, not %llu: it is not this program's, so it is not "
                       "used and scripts cannot talk back to this instance. Remove the block, or start with "
                       "CORVANE_BLOCK_NAME set to another name.\n",
                       name, static_cast<unsigned long long>(memory.foundSize),
                       static_cast<unsigned long long>(sizeof(SharedBlock)));
            return g_block = nullptr;
        case plat::SharedMemoryFailure::None:
            break;
    }
    g_block = static_cast<SharedBlock*>(memory.view);
    // A new block is zero already; writing it all would only touch every page
    // (about half a millisecond of start-up under Wine).
    if (!memory.made) memset(g_block, 0, sizeof *g_block);
    return g_block;
}

SharedBlock* TheSharedBlock() { return g_block; }

void PublishSettings(const SettingsRecord& settings) {
    if (g_block) memcpy(&g_block->settings, &settings, sizeof settings);
}

size_t FormatRunLogs(const SlotArea& area, char* out, size_t cap) {
    if (cap == 0) return 0;
    // limit keeps one byte for the NUL. Example: cap 10 gives limit 9; the first add wants 10
    // characters, so snprintf writes 9 and the NUL, length becomes 9 and every later add is
    // skipped.
    size_t limit = cap - 1 < kRunLogsTextLimit ? cap - 1 : kRunLogsTextLimit;
    size_t length = 0;
    auto add = [&](const char* format, auto... values) {
        if (length >= limit) return;
        int n = snprintf(out + length, limit + 1 - length, format, values...);
        // snprintf returns the untruncated length, so length is clamped to limit.
        if (n > 0) length += static_cast<size_t>(n) < limit - length ? static_cast<size_t>(n) : limit - length;
    };
    // %.*s with strnlen stops at the field's end when the text fills the field without a NUL.
    add("\r\nLOGFILE:%.*s", static_cast<int>(strnlen(area.logText, sizeof area.logText)), area.logText);
    for (int k = 1; k < kCallCounterCount; k++) {
        const CallCounter& counter = area.counters[k];
        size_t nameLength = strnlen(counter.name, sizeof counter.name);
        if (nameLength == 0) break;
        add("\r\nF:%.*s called %d times", static_cast<int>(nameLength), counter.name, static_cast<int>(counter.count));
    }
    out[length] = 0;
    return length;
}
