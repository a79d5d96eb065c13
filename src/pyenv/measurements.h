// Library sizes and load times. Both are slow, so each runs on a thread of its
// own over a copy of the inventory's names and paths, writes its figures to a
// file under settings/ and tells the user-interface thread, which reads the
// file back into the inventory.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

#include "pyenv/inventory.h"

// What a measurement thread needs of one entry.
struct MeasuredLibrary {
    std::string name;
    std::string path;
    uint32_t sizeKb;  // 0: to be measured
};
std::vector<MeasuredLibrary> SnapshotInventory(const Inventory& inventory);

// Bytes of all files below folder (absolute), skipping subfolders that begin
// with "$", those 1000 levels deep, and any reached after deadlineMs of walking.
uint64_t FolderBytes(const std::string& folder, double deadlineMs);
// The size of one library in kilobytes: its folder's bytes / 1000 + 1 (1 when
// it is no folder), plus a module file of the same name with ".py".
uint32_t LibrarySizeKb(const std::string& path);

// "name:value\r\n" per library, in order.
std::string MeasurementFileText(const std::vector<MeasuredLibrary>& libraries, const std::vector<uint32_t>& values);
// Applies a measurement file: sizes go to every entry of the name, load times
// to the first one.
enum class MeasureField { Size, LoadTime };
void ApplyMeasurementFile(const char* text, MeasureField field, Inventory* inventory);

// The load time shown for an import: 1 ms for a failed import, else the
// elapsed milliseconds; then 1 is added.
uint32_t LoadTimeFigure(const char* output, double elapsedMs);

// The thread entry points and their markers (window code).
void StartLibrarySizes();
bool LibrarySizesRunning();
bool LoadTimesRunning();
void StartLoadTimes();
// A measurement thread has written its file: starts the size measurement again
// when it was asked for meanwhile.
void MeasurementsReady();
// Reads both files into the inventory (before the lists are filled); starts
// the size measurement when its file is missing and none runs.
void LoadMeasurements();
