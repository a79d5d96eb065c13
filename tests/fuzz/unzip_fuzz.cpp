// libFuzzer target: the zip reader on any bytes, every entry extracted and
// judged, without touching the disk.
#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

#include "catalogue/unzip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<ArchiveEntry> entries;
    std::string problem, content;
    if (!ReadArchiveEntries(data, size, &entries, &problem)) return 0;
    for (const ArchiveEntry& entry : entries) {
        std::string reason = UnsafeEntryReason(entry);
        // A name that climbs out must never pass as safe.
        const std::string wrapped = "/" + entry.name + "/";
        if (reason.empty() && (entry.name.empty() || entry.name[0] == '/' || wrapped.find("/../") != std::string::npos ||
                               entry.name.find(':') != std::string::npos || entry.isLink))
            __builtin_trap();
        if (ExtractEntry(data, size, entry, &content, &problem) && content.size() != entry.size) __builtin_trap();
    }
    return 0;
}
