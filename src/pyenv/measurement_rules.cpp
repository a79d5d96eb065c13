/*
 * Computes library sizes, load-time figures and the text of the measurement files, and reads those
 * files back into an inventory. SnapshotInventory copies the names, paths and sizes that a worker
 * thread needs. LibrarySizeKb and FolderBytes walk the disk under a time limit, and
 * MeasurementFileText writes one "name:value" line per library. ApplyMeasurementFile reverses
 * that, matching lines to inventory entries by name.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "platform/platform.h"
#include "pyenv/measurements.h"

namespace {

// Maximum recursion depth, which also bounds stack use on deeply nested or looping folders.
constexpr int kMaxDepth = 1000;

// Adds the file sizes of this folder first and only then descends, so a deadline cut leaves the
// shallow levels counted. Subfolders whose names begin with "$" are never entered.
void AddFolderBytes(const std::string& folder, int depth, double deadline, uint64_t* total) {
    std::vector<std::string> subfolders;
    plat::ForEachFolderEntry(folder.c_str(), [&](const plat::FolderEntry& e) {
        if (strcmp(e.name, ".") == 0 || strcmp(e.name, "..") == 0) return true;
        if (!e.isFolder) *total += e.size;
        else if (e.name[0] != '$') subfolders.push_back(e.name);
        return true;
    });
    if (depth + 1 >= kMaxDepth) return;
    for (const std::string& name : subfolders) {
        // Checked before each subfolder, so the walk stops within one folder's time after the
        // deadline. Bytes already counted are kept.
        if (plat::ClockMs() > deadline) return;
        AddFolderBytes(folder + plat::kSepStr + name, depth + 1, deadline, total);
    }
}

}  // namespace

std::vector<MeasuredLibrary> SnapshotInventory(const Inventory& inventory) {
    std::vector<MeasuredLibrary> libraries;
    for (int i = 0; i < inventory.Count(); i++)
        libraries.push_back({inventory[i].name, inventory[i].path, inventory[i].sizeKb});
    return libraries;
}

uint64_t FolderBytes(const std::string& folder, double deadlineMs) {
    uint64_t total = 0;
    AddFolderBytes(folder, 0, plat::ClockMs() + deadlineMs, &total);
    return total;
}

uint32_t LibrarySizeKb(const std::string& path) {
    uint32_t size = 1;
    // Folder bytes are converted with integer division plus 1, so 2500 bytes gives 3 K. An empty
    // path or a non-folder path stays at 1.
    if (!path.empty() && plat::IsFolder(path.c_str())) size = static_cast<uint32_t>(FolderBytes(path, 16000) / 1000 + 1);
    std::string module = path + ".py";
    if (FILE* file = fopen(module.c_str(), "rb")) {
        fseek(file, 0, SEEK_END);
        long bytes = ftell(file);
        fclose(file);
        // A sibling .py module adds its kilobytes rounded down, so a 999-byte file adds nothing.
        if (bytes > 0) size += static_cast<uint32_t>(bytes / 1000);
    }
    return size;
}

std::string MeasurementFileText(const std::vector<MeasuredLibrary>& libraries, const std::vector<uint32_t>& values) {
    std::string text;
    for (size_t i = 0; i < libraries.size() && i < values.size(); i++)
        text += libraries[i].name + ":" + std::to_string(values[i]) + "\r\n";
    return text;
}

void ApplyMeasurementFile(const char* text, MeasureField field, Inventory* inventory) {
    int lines = 0;
    // Reads no more lines than the inventory has entries. A line without a colon still counts
    // toward that limit.
    for (const char* line = text; *line && lines < inventory->Count(); lines++) {
        size_t n = strcspn(line, "\r\n");
        std::string entry(line, n);
        line += n;
        if (*line == '\r') line++;
        if (*line == '\n') line++;
        size_t colon = entry.find(':');
        if (colon == std::string::npos) continue;
        std::string name = entry.substr(0, colon);
        // A value that is not a number parses as 0.
        uint32_t value = static_cast<uint32_t>(strtoul(entry.c_str() + colon + 1, nullptr, 10));
        for (int i = 0; i < inventory->Count(); i++) {
            if (name != (*inventory)[i].name) continue;
            // A load time stops at the first entry with the matching name. A size keeps looping
            // and is written to every entry with that name.
            if (field == MeasureField::LoadTime) {
                (*inventory)[i].loadTimeMs = value;
                break;
            }
            (*inventory)[i].sizeKb = value;
        }
    }
}

uint32_t LoadTimeFigure(const char* output, double elapsedMs) {
    // A failed import, recognised by "Traceback" in its output, gives 1 and then 2 after the
    // addition. A 340.7 ms import gives 340 and then 341.
    uint32_t figure = strstr(output, "Traceback") ? 1 : static_cast<uint32_t>(elapsedMs);
    return figure + 1;
}
