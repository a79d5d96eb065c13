// What a script imports: the module names read from its import lines, the
// minimum versions its folder's requirements.txt asks for, and the
// program-wide list of every non-standard module over all listed scripts.
#pragma once

#include <stdint.h>

#include "catalogue/script_scan.h"

// One module of the program-wide import list. The two marks choose the
// imports list's pop-up menu; nothing sets them yet, so they stay 0.
struct ImportListEntry {
    char name[600];
    int32_t firstMark;
    int32_t secondMark;
};
static_assert(sizeof(ImportListEntry) == 608, "the import list holds 608-byte entries");

constexpr int kImportListCapacity = 2000;
using ImportList = FixedTable<ImportListEntry>;
// Emptied by the listing of the open folder; every record made adds its new
// non-standard modules.
extern ImportList g_importList;

// Reads the modules that the script at path imports into the record (at most
// 29), then the versions that requirements.txt of the current folder asks for
// with ">=". A file that cannot be opened reports "Error opening file" on
// standard error and leaves the record's imports empty.
void ScanImports(const char* path, ScriptRecord* record);
// The parts of ScanImports, one line at a time.
void TakeImportLine(const char* line, ScriptRecord* record);
void TakeRequirementLine(const char* line, ScriptRecord* record);
// The first part for a reader of the script that runs anyway: hand Observe to
// a LinePieceReader and it takes the imports of the first 200 lines it reads.
struct ImportLineWatcher {
    ScriptRecord* record;
    int seen;
    static void Observe(const char* line, void* watcher);
};
// The second part: the versions that requirements.txt asks for. Its lines
// are read once per folder: LoadFolderRequirements reads the current folder's
// file (none when it is absent), TakeRequirements applies what was read.
void LoadFolderRequirements();
void TakeRequirements(ScriptRecord* record);

// Modules so common that the import list leaves them out: any name that occurs
// inside "os sys _future_ time random math" (so "m" and "ti" count too).
bool IsStandardImportName(const char* name);
// Adds the record's non-standard modules that the list does not hold yet.
void AddImportsToList(const ScriptRecord& record);
// Whether the record imports exactly that module; every record passes an
// empty filter.
bool PassesLibraryFilter(const ScriptRecord& record, const char* library);

// The imports list's picture for a module: 5 + the kind of its inventory entry
// when that kind is below 3, 9 for an entry of a higher kind, 11 for a local
// module (a file of its name with ".py" in the open folder), 5 otherwise.
// inventoryKind is -1 when the inventory has no entry of that name.
int ImportImage(int inventoryKind, bool localModule);
