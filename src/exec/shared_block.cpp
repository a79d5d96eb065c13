#include "exec/shared_block.h"

#include <stdio.h>
#include <string.h>

#include "exec/log.h"
#include "platform/platform.h"

static SharedBlock* g_block;

const char* SharedBlockName() {
    static char name[128];
    if (!name[0] && !plat::GetEnv("CORVANE_BLOCK_NAME", name, sizeof name)) snprintf(name, sizeof name, "%s", kSharedBlockName);
    return name;
}

SharedBlock* CreateSharedBlock(const char* name) {
    plat::SharedMemory memory = plat::CreateSharedMemory(name, sizeof(SharedBlock));
    switch (memory.failure) {
        case plat::SharedMemoryFailure::Create:
            LogSystemError(memory.error);
            LogMessage("Could not create file mapping object (%d).\n", static_cast<int>(memory.error));
            return g_block = nullptr;
        case plat::SharedMemoryFailure::Map:
            LogMessage("Could not map view of file (%d).\n", static_cast<int>(memory.error));
            return g_block = nullptr;
        case plat::SharedMemoryFailure::None:
            break;
    }
    g_block = static_cast<SharedBlock*>(memory.view);
    memset(g_block, 0, sizeof *g_block);
    return g_block;
}

SharedBlock* TheSharedBlock() { return g_block; }

void PublishSettings(const SettingsRecord& settings) {
    if (g_block) memcpy(&g_block->settings, &settings, sizeof settings);
}
