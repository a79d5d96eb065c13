// Writes and reads the shared block the way the program does, for the tests of
// the companion Python package:
//   block_tool create NAME SLOT   make the block, publish settings, mark SLOT last started
//   block_tool show NAME SLOT     print what the Logs command shows for SLOT
//   block_tool remove NAME
//   block_tool name               print the block name the program uses here
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/settings.h"
#include "exec/shared_block.h"
#include "platform/platform.h"

int main(int argc, char** argv) {
    if (argc == 2 && strcmp(argv[1], "name") == 0) {
        printf("%s\n", SharedBlockName());
        return 0;
    }
    if (argc < 3) {
        fprintf(stderr, "usage: block_tool create|show|remove NAME [SLOT], or block_tool name\n");
        return 2;
    }
    const char* name = argv[2];
    int slot = argc > 3 ? atoi(argv[3]) : 0;
    if (strcmp(argv[1], "remove") == 0) {
        plat::RemoveSharedMemory(name);
        return 0;
    }
    if (strcmp(argv[1], "create") == 0) {
        SharedBlock* block = CreateSharedBlock(name);
        if (!block) return 1;
        SettingsRecord settings;
        memset(&settings, 0, sizeof settings);
        SetSettingsDefaults(settings);
        snprintf(settings.userName, sizeof settings.userName, "ada");
        snprintf(settings.pypath, sizeof settings.pypath, "/opt/py/bin/python3");
        snprintf(settings.pyversion, sizeof settings.pyversion, "3.11.7");
        settings.editorFontSize = 14;
        settings.winCx = -5;
        PublishSettings(settings);
        block->lastStartedSlot = static_cast<uint32_t>(slot);
        return 0;
    }
    if (strcmp(argv[1], "show") == 0) {
        plat::SharedMemory memory = plat::CreateSharedMemory(name, sizeof(SharedBlock));
        if (!memory.view) return 1;
        static char text[kRunLogsTextLimit + 1];
        FormatRunLogs(static_cast<SharedBlock*>(memory.view)->slots[slot], text, sizeof text);
        fwrite(text, 1, strlen(text), stdout);
        return 0;
    }
    return 2;
}
