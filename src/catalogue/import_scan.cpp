#include "catalogue/import_scan.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "catalogue/line_pieces.h"

static ImportListEntry g_importStorage[kImportListCapacity];
ImportList g_importList(g_importStorage, kImportListCapacity);

namespace {

constexpr int kLinesRead = 200;         // of the script and of requirements.txt
constexpr size_t kNameScanLimit = 50;   // a name runs at most this far when nothing ends it
constexpr size_t kNameKept = kImportNameWidth - 1;
constexpr int kImportsKept = kImportVersionSlots;  // one version slot per counted import
constexpr const char* kStandardNames = "os sys _future_ time random math";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

const char* SkipBlanks(const char* p) {
    while (IsBlank(*p)) p++;
    return p;
}

const char* SkipBlanksAndCommas(const char* p) {
    while (IsBlank(*p) || *p == ',') p++;
    return p;
}

// The slot that holds exactly this name, or -1.
int FindImport(const ScriptRecord& record, const char* name, size_t length) {
    for (uint32_t i = 0; i < record.importCount; i++)
        if (strncmp(record.imports[i], name, length) == 0 && record.imports[i][length] == 0) return static_cast<int>(i);
    return -1;
}

// Adds a name (cut to 40 characters) unless the record holds it; the slot that
// holds it afterwards, or -1 when the record is full and it was not kept.
int AddImport(ScriptRecord* record, const char* name, size_t length) {
    length = std::min(length, kNameKept);
    if (length == 0) return -1;
    int slot = FindImport(*record, name, length);
    if (slot >= 0) return slot;
    if (record->importCount >= static_cast<uint32_t>(kImportsKept)) return -1;
    slot = static_cast<int>(record->importCount++);
    memcpy(record->imports[slot], name, length);
    record->imports[slot][length] = 0;
    return slot;
}

// The module name at p: up to a dot (a submodule), a separator or the line's end.
size_t NameLength(const char* p, const char* stops) { return std::min(strcspn(p, stops), kNameScanLimit); }

// "import a, b.c as d, e": every module of the list.
void TakeImportList(const char* names, ScriptRecord* record) {
    for (const char* at = SkipBlanksAndCommas(names); *at; at = SkipBlanksAndCommas(at)) {
        AddImport(record, at, NameLength(at, ". \t,#\r\n;"));
        const char* comma = strchr(at + 1, ',');
        if (!comma) break;
        at = comma + 1;
    }
}

template <typename TakeLine>
void ForFirstLines(FILE* file, TakeLine take) {
    LinePieceReader lines(file);
    LinePiece line;
    for (int n = 0; n < kLinesRead && lines.Next(line); n++) take(line);
}

}  // namespace

void TakeImportLine(const char* line, ScriptRecord* record) {
    const char* p = SkipBlanks(line);
    if (strncmp(p, "import ", 7) == 0) {
        TakeImportList(strncmp(p + 7, "* from ", 7) == 0 ? p + 14 : p + 7, record);
    } else if (strncmp(p, "from", 4) == 0 && IsBlank(p[4])) {
        // "from" must stand as a word: "fromage = 1" imports nothing.
        const char* name = SkipBlanksAndCommas(p + 4);
        AddImport(record, name, NameLength(name, ". \t,#\r\n;"));
    }
}

void TakeRequirementLine(const char* line, ScriptRecord* record) {
    if (line[0] == '#') return;
    const char* at = strstr(line, ">=");
    if (!at) return;
    size_t nameLength = static_cast<size_t>(at - line);
    while (nameLength > 0 && IsBlank(line[nameLength - 1])) nameLength--;
    int slot = FindImport(*record, line, nameLength);
    if (slot < 0) slot = AddImport(record, line, nameLength);
    if (slot < 0) return;  // no room: the version would land on another module's slot
    // The version text keeps the "=" and the line end, cut to its slot.
    snprintf(record->importVersions[slot], kImportVersionWidth, "%s", at + 1);
}

void ImportLineWatcher::Observe(const char* line, void* context) {
    auto* watcher = static_cast<ImportLineWatcher*>(context);
    if (watcher->seen++ < kLinesRead) TakeImportLine(line, watcher->record);
}

// The lines of the requirements.txt of the folder being listed or scanned.
static struct {
    LinePiece lines[kLinesRead];
    int count;
} g_folderRequirements;

void LoadFolderRequirements() {
    g_folderRequirements.count = 0;
    if (FILE* requirements = fopen("requirements.txt", "r")) {
        ForFirstLines(requirements, [](const char* line) {
            snprintf(g_folderRequirements.lines[g_folderRequirements.count++], sizeof(LinePiece), "%s", line);
        });
        fclose(requirements);
    }
}

void TakeRequirements(ScriptRecord* record) {
    for (int i = 0; i < g_folderRequirements.count; i++) TakeRequirementLine(g_folderRequirements.lines[i], record);
}

void ScanImports(const char* path, ScriptRecord* record) {
    FILE* script = fopen(path, "r");
    if (!script) {
        perror("Error opening file");
        return;
    }
    ForFirstLines(script, [record](const char* line) { TakeImportLine(line, record); });
    fclose(script);
    LoadFolderRequirements();
    TakeRequirements(record);
}

bool IsStandardImportName(const char* name) { return strstr(kStandardNames, name) != nullptr; }

void AddImportsToList(const ScriptRecord& record) {
    for (uint32_t i = 0; i < record.importCount; i++) {
        const char* name = record.imports[i];
        if (IsStandardImportName(name)) continue;
        bool held = std::any_of(g_importList.begin(), g_importList.end(),
                                [name](const ImportListEntry& entry) { return strcmp(entry.name, name) == 0; });
        if (held) continue;
        if (ImportListEntry* entry = g_importList.Append()) snprintf(entry->name, sizeof entry->name, "%s", name);
    }
}

bool PassesLibraryFilter(const ScriptRecord& record, const char* library) {
    return !library[0] || FindImport(record, library, strlen(library)) >= 0;
}

int ImportImage(int inventoryKind, bool localModule) {
    constexpr int kPlain = 5, kHigherKind = 9, kLocalModule = 11;
    if (inventoryKind >= 0) return inventoryKind < 3 ? kPlain + inventoryKind : kHigherKind;
    return localModule ? kLocalModule : kPlain;
}
