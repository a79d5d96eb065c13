// The measurement threads: library sizes and load times over a copy of the
// inventory. Each writes its file under settings/ and posts
// CVM_MEASUREMENTS_READY; the user-interface thread reads the file back.
#include <windows.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <memory>

#include "base/app_state.h"
#include "base/gui_state.h"
#include "base/log.h"
#include "exec/captured_run.h"
#include "platform/platform.h"
#include "pyenv/measurements.h"
#include "resources/resource.h"

namespace {

// Set while a measurement runs: by the user-interface thread when it starts
// one, cleared by the thread at its end.
std::atomic<bool> g_sizesRunning{false};
std::atomic<bool> g_loadTimesRunning{false};
// A size measurement was asked for while one ran over an older inventory: it
// runs again when that one is done (user-interface thread only).
bool g_sizesAgain;

std::string SettingsFile(const char* name) {
    char path[kPathCapacity];
    plat::ComposePath(path, sizeof path, g_baseFolder, name);
    return path;
}

void WriteAndTell(const char* fileName, const std::vector<MeasuredLibrary>& libraries,
                  const std::vector<uint32_t>& values) {
    std::string text = MeasurementFileText(libraries, values);
    std::string path = SettingsFile(fileName);
    if (!plat::WriteFileReplacing(path.c_str(), text.data(), text.size(), false)) LogSystemError(plat::LastError());
    PostMessageA(g_mainWindow, CVM_MEASUREMENTS_READY, 0, 0);
}

DWORD WINAPI MeasureSizesThread(void* parameter) noexcept {
    std::unique_ptr<std::vector<MeasuredLibrary>> libraries(static_cast<std::vector<MeasuredLibrary>*>(parameter));
    std::vector<uint32_t> sizes;
    double start = plat::ClockMs();
    for (const MeasuredLibrary& library : *libraries)
        sizes.push_back(library.sizeKb ? library.sizeKb : LibrarySizeKb(library.path));
    double elapsed = plat::ClockMs() - start;
    WriteAndTell("settings/libsizes.txt", *libraries, sizes);
    LogMessage("\r\nlibrary sizes: %d libraries in %.0f ms\r\n", static_cast<int>(libraries->size()), elapsed);
    g_sizesRunning = false;
    return 0;
}

DWORD WINAPI MeasureLoadTimesThread(void* parameter) noexcept {
    std::unique_ptr<std::vector<MeasuredLibrary>> libraries(static_cast<std::vector<MeasuredLibrary>*>(parameter));
    std::vector<uint32_t> times;
    for (const MeasuredLibrary& library : *libraries) {
        // The module a distribution provides is the last component of its folder.
        const char* module = library.name.c_str();
        size_t slash = library.path.find_last_of("/\\");
        if (!library.path.empty() && slash != std::string::npos) module = library.path.c_str() + slash + 1;
        std::string importName(module, strcspn(module, "."));
        char command[sizeof g_settings.pypath + 300];
        snprintf(command, sizeof command, "\"%s\"  -c \"import %s;\"", g_settings.pypath, importName.c_str());
        double start = plat::ClockMs();
        CapturedText output = CaptureRunSync(command);
        times.push_back(LoadTimeFigure(output.text, plat::ClockMs() - start));
    }
    WriteAndTell("settings/libloadsizes.txt", *libraries, times);
    g_loadTimesRunning = false;
    return 0;
}

bool StartMeasurement(LPTHREAD_START_ROUTINE work) {
    auto* libraries = new std::vector<MeasuredLibrary>(SnapshotInventory(g_inventory));
    DWORD id = 0;
    HANDLE thread = CreateThread(nullptr, 0, work, libraries, 0, &id);
    if (!thread) {
        LogSystemError(plat::LastError());
        delete libraries;
        return false;
    }
    CloseHandle(thread);
    return true;
}

std::string ReadSmallFile(const std::string& path, bool* found) {
    std::string text;
    FILE* file = fopen(path.c_str(), "rb");
    *found = file != nullptr;
    if (!file) return text;
    char buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, n);
    fclose(file);
    return text;
}

}  // namespace

bool LibrarySizesRunning() { return g_sizesRunning; }
bool LoadTimesRunning() { return g_loadTimesRunning; }

// The marker is set before the thread runs, so a thread that ends at once
// still clears it.
void StartLibrarySizes() {
    if (LibrarySizesRunning()) {
        g_sizesAgain = true;
        return;
    }
    g_sizesRunning = true;
    if (!StartMeasurement(MeasureSizesThread)) g_sizesRunning = false;
}

void StartLoadTimes() {
    if (LoadTimesRunning()) return;
    g_loadTimesRunning = true;
    if (!StartMeasurement(MeasureLoadTimesThread)) g_loadTimesRunning = false;
}

void MeasurementsReady() {
    if (g_sizesAgain && !LibrarySizesRunning()) {
        g_sizesAgain = false;
        StartLibrarySizes();
    }
}

void LoadMeasurements() {
    bool found = false;
    std::string sizes = ReadSmallFile(SettingsFile("settings/libsizes.txt"), &found);
    if (found) ApplyMeasurementFile(sizes.c_str(), MeasureField::Size, &g_inventory);
    else if (!LibrarySizesRunning()) StartLibrarySizes();
    std::string times = ReadSmallFile(SettingsFile("settings/libloadsizes.txt"), &found);
    if (found) ApplyMeasurementFile(times.c_str(), MeasureField::LoadTime, &g_inventory);
}
