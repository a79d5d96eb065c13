// libFuzzer target: the run history reader on any bytes.
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "exec/run_history.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static RunHistoryEntry table[kRunHistoryCapacity + 1];
    int n = ParseRunHistory(reinterpret_cast<const char*>(data), size, table, kRunHistoryCapacity);
    // Every entry is a terminated, non-empty name; the table ends after them.
    for (int i = 0; i < n; i++)
        if (strnlen(table[i].name, sizeof table[i].name) == 0 || strnlen(table[i].name, sizeof table[i].name) ==
                                                                     sizeof table[i].name)
            __builtin_trap();
    if (n < 0 || n > kRunHistoryCapacity || table[n].name[0]) __builtin_trap();
    return 0;
}
