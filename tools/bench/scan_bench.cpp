// Times the script catalogue's folder work on trees that tools/bench_scan.py
// makes: the tree scan, the text filter, and the listing of one big folder,
// against an I/O floor (a plain loop that opens the scanned files and reads
// their bytes). Also shows that the tables stay out of memory until used.
//
// Usage: scan_bench TREE_FOLDER FLAT_FOLDER RUNS
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/log.h"
#include "catalogue/script_scan.h"
#include "platform/platform.h"

namespace {

std::string g_lastLogLine;

// Resident memory of this process in MB (Linux: VmRSS of /proc/self/status).
double ResidentMb() {
    FILE* status = fopen("/proc/self/status", "r");
    if (!status) return -1;
    char line[256];
    double kb = -1;
    while (fgets(line, sizeof line, status))
        if (!strncmp(line, "VmRSS:", 6)) kb = atof(line + 6);
    fclose(status);
    return kb / 1024;
}

double Mb(size_t bytes) { return bytes / (1024.0 * 1024.0); }

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename Job>
double TimeMs(Job job) {
    double start = plat::ClockMs();
    job();
    return plat::ClockMs() - start;
}

// What the floor reads: every scanned file, whole, as the scan and the text
// filter read them.
std::vector<std::string> ScannedPaths() {
    std::vector<std::string> paths;
    for (const ScriptRecord& record : g_scanTable) paths.push_back(std::string(record.dir) + plat::kSep + record.name);
    return paths;
}

// Enters folder, which may be relative to the folder the program started in.
bool Enter(const char* startFolder, const char* folder) {
    if (plat::SetCurrentFolder(startFolder) && plat::SetCurrentFolder(folder)) return true;
    fprintf(stderr, "scan_bench: cannot enter %s\n", folder);
    return false;
}

size_t ReadAllFiles(const std::vector<std::string>& paths) {
    static char buffer[1 << 16];
    size_t total = 0;
    for (const std::string& path : paths) {
        FILE* file = fopen(path.c_str(), "rb");
        if (!file) continue;
        while (size_t n = fread(buffer, 1, sizeof buffer, file)) total += n;
        fclose(file);
    }
    return total;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        fprintf(stderr, "usage: scan_bench TREE_FOLDER FLAT_FOLDER RUNS\n");
        return 2;
    }
    const char* tree = argv[1];
    const char* flat = argv[2];
    int runs = atoi(argv[3]);
    char startFolder[1024];
    if (!plat::GetCurrentFolder(startFolder, sizeof startFolder)) return 1;
    SetLogSink([](const char* text) { g_lastLogLine = text; });

    printf("tables: scan %.1f MB, view %.1f MB, folder list %.2f MB (record %zu bytes)\n",
           Mb(sizeof(ScriptRecord) * kScanTableCapacity), Mb(sizeof(ScriptRecord) * kViewTableCapacity),
           Mb(sizeof(FolderListEntry) * kFolderListCapacity), sizeof(ScriptRecord));
    printf("resident before any listing: %.1f MB\n", ResidentMb());

    if (!Enter(startFolder, flat)) return 1;
    ListOpenFolder(false);  // warms the caches
    std::vector<double> listMs;
    for (int i = 0; i < runs; i++) listMs.push_back(TimeMs([] { ListOpenFolder(false); }));
    printf("list open folder: %d scripts, median %.1f ms\n", g_viewTable.Count(), Median(listMs));
    // What reading those files alone costs on this machine, for comparison.
    std::vector<std::string> flatPaths;
    for (const ScriptRecord& record : g_viewTable) flatPaths.push_back(std::string(record.dir) + plat::kSep + record.name);
    std::vector<double> flatFloorMs;
    for (int i = 0; i < runs; i++) flatFloorMs.push_back(TimeMs([&] { ReadAllFiles(flatPaths); }));
    printf("I/O floor of that folder: open and read %zu files, median %.1f ms\n", flatPaths.size(),
           Median(flatFloorMs));
    printf("resident after listing: %.1f MB\n", ResidentMb());

    if (!Enter(startFolder, tree)) return 1;
    ScanTree();  // warms the caches
    std::vector<std::string> paths = ScannedPaths();
    SearchFlags everywhereWithText = {1, 1};
    const char* absentText = "text that no script holds";
    FilterScan(absentText, everywhereWithText);
    // The three are timed in turn within each run, so that a busy machine
    // slows them alike and the ratios stay fair.
    std::vector<double> scanMs, floorMs, filterMs, scanRatio, filterRatio;
    size_t bytes = 0;
    int filtered = 1;
    for (int i = 0; i < runs; i++) {
        scanMs.push_back(TimeMs([] { ScanTree(); }));
        floorMs.push_back(TimeMs([&] { bytes = ReadAllFiles(paths); }));
        filterMs.push_back(TimeMs([&] { filtered &= FilterScan(absentText, everywhereWithText); }));
        scanRatio.push_back(scanMs.back() / floorMs.back());
        filterRatio.push_back(filterMs.back() / floorMs.back());
    }
    printf("scan tree: %d records, median %.1f ms (%s)\n", g_scanTable.Count(), Median(scanMs),
           g_lastLogLine.c_str());
    printf("I/O floor: open and read %zu files (%.1f MB), median %.1f ms\n", paths.size(), Mb(bytes),
           Median(floorMs));
    printf("text filter (Include Text, Subfolder, no match): median %.1f ms%s\n", Median(filterMs),
           filtered ? "" : " -- stopped on an unreadable file");
    printf("resident after scan and filter: %.1f MB\n", ResidentMb());
    printf("per-run ratios, median: scan / floor %.2f, text filter / floor %.2f\n", Median(scanRatio),
           Median(filterRatio));
    return 0;
}
