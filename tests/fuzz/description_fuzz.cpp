// libFuzzer target: the description and import readers on any script, read
// from a file as the catalogue reads it. Every text stays within its field.
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "catalogue/import_scan.h"
#include "catalogue/script_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::string path = "/dev/shm/corvane-description-fuzz-" + std::to_string(getpid()) + ".py";
    static bool removedAtExit = atexit([] { unlink(path.c_str()); }) == 0;
    (void)removedAtExit;
    FILE* f = fopen(path.c_str(), "wb");
    if (!f) __builtin_trap();
    fwrite(data, 1, size, f);
    fclose(f);

    static ScriptRecord record;
    memset(&record, 0, sizeof record);
    ReadDescription(path.c_str(), &record);
    if (strnlen(record.description, sizeof record.description) == sizeof record.description) __builtin_trap();
    if (record.guiKind > kGuiOldGui) __builtin_trap();

    memset(&record, 0, sizeof record);
    ScanImports(path.c_str(), &record);
    if (record.importCount > kImportSlots) __builtin_trap();
    for (uint32_t i = 0; i < record.importCount; i++) {
        size_t length = strnlen(record.imports[i], sizeof record.imports[i]);
        if (length == 0 || length == sizeof record.imports[i]) __builtin_trap();
    }
    return 0;
}
