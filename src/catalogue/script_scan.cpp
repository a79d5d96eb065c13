#include "catalogue/script_scan.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <set>
#include <string_view>

#include "base/log.h"
#include "catalogue/import_scan.h"
#include "catalogue/line_pieces.h"

// The tables' storage is zero-initialised static storage: nothing writes to it
// before a record is made, so its pages cost address space only until used.
static ScriptRecord g_scanStorage[kScanTableCapacity];
static ScriptRecord g_viewStorage[kViewTableCapacity];
static FolderListEntry g_folderStorage[kFolderListCapacity];

ScriptTable g_scanTable(g_scanStorage, kScanTableCapacity);
ScriptTable g_viewTable(g_viewStorage, kViewTableCapacity);
FolderList g_folderList(g_folderStorage, kFolderListCapacity);
ScriptSearchState g_scriptSearch;

namespace {

constexpr int kPathCapacity = 1024;
constexpr int kDescriptionLineLimit = 200;  // lines examined while no description is found
constexpr size_t kDescriptionRoomForComments = 6;
constexpr size_t kScanPathLimit = 260;  // a name and its folder's text longer than this are not scanned
constexpr size_t kTextSearchBytes = 499999;

constexpr const char* kDescriptionMark = "#Description";
// The first line of a new project says so; the words are not a description.
constexpr const char* kNewProjectMark = "#New Projec";

template <size_t N>
void CopyCut(char (&field)[N], const char* text) {
    size_t length = strnlen(text, N - 1);
    memcpy(field, text, length);
    field[length] = 0;
}

// The text after the last "\" or "/" of a path.
const char* LastComponent(const char* path) {
    const char* last = path;
    for (const char* p = path; *p; p++)
        if (*p == '\\' || *p == '/') last = p + 1;
    return last;
}

bool IsDotOrDotDot(const char* name) { return !strcmp(name, ".") || !strcmp(name, ".."); }

// How the records of one folder name it.
struct FolderTexts {
    char dir[kScriptTextWidth];     // the folder's full path
    char folder[kScriptTextWidth];  // its last component
    // The path fits dir whole. A cut path would name another folder (a parent),
    // and every command on a record would act on another file: such a folder's
    // scripts get no records.
    bool whole;
};

void DescribeFolder(const char* path, FolderTexts* texts) {
    CopyCut(texts->dir, path);
    CopyCut(texts->folder, LastComponent(path));
    texts->whole = strlen(path) < sizeof texts->dir;
}

void LogLeftOut(const char* path) {
    LogMessage("\r\nleft out: %s (its path is longer than %d characters)", path, kScriptTextWidth - 1);
}

// Completes a record for an entry of the current folder, which the texts name.
void MakeRecord(const plat::FolderEntry& entry, const FolderTexts& where, int slot, ScriptRecord* record) {
    AddScript(entry, record);
    record->modified = entry.modified;
    memcpy(record->dir, where.dir, sizeof record->dir);
    memcpy(record->folder, where.folder, sizeof record->folder);
    record->index = static_cast<uint32_t>(slot);
}

void AppendRecord(ScriptTable& table, const plat::FolderEntry& entry, const FolderTexts& where) {
    if (!where.whole || strlen(entry.name) >= kScriptTextWidth) return;
    if (ScriptRecord* record = table.Append()) MakeRecord(entry, where, table.Count() - 1, record);
}

// --- the description reader ------------------------------------------------------

// Within one line the last marker tested wins; a later line overrides.
void NoteGuiKind(const char* line, uint32_t* kind) {
    // Each marker begins with its own capital; most lines hold none of them.
    if (!strpbrk(line, "LTO")) return;
    if (strstr(line, "ListClicker")) *kind = kGuiListClicker;
    if (strstr(line, "TripleButton")) *kind = kGuiTripleButton;
    if (strstr(line, "OldGui")) *kind = kGuiOldGui;
}

void AppendToDescription(char* description, const char* text, size_t length) {
    size_t used = strlen(description);
    length = std::min(length, static_cast<size_t>(kScriptTextWidth - 1) - used);
    memcpy(description + used, text, length);
    description[used + length] = 0;
}

// A "#Description" line gives the text after the marker (and after one colon
// right behind it) up to the line end. A line without an end, the file's last
// line or a piece of an over-long line, gives nothing. Returns whether the
// description is now long enough to stop looking for one.
bool TakeDescriptionLine(const char* marker, char* description) {
    const char* text = marker + strlen(kDescriptionMark);
    if (*text == ':') text++;
    if (const char* end = strchr(text, '\n')) AppendToDescription(description, text, static_cast<size_t>(end - text));
    return strlen(description) > 2;
}

// Where the text taken after a comment needle starts: right behind it, and a
// "#New Projec" line's words further on; never past the line's end.
const char* TextAfterNeedle(const char* found, size_t needleLength) {
    size_t skip = needleLength;
    if (strncmp(found, kNewProjectMark, strlen(kNewProjectMark)) == 0) skip += strlen(kNewProjectMark);
    return found + std::min(skip, strlen(found));
}

// Without a "#Description" line the description is made of the script's first
// comments, the text after opening docstring quotes and its def lines, each
// kept with its line end and followed by a space. A docstring or def that does
// not close on its line takes the next line as its body: that line is consumed
// here, unexamined, and the later needles look at it. Returns false when the
// file ended while a line was being consumed.
bool TakeComments(LinePieceReader& lines, LinePiece& line, char* description) {
    static const char* const kNeedles[] = {"#", "\"\"\"", "'''", "def"};
    for (const char* needle : kNeedles) {
        const char* found = strstr(line, needle);
        if (!found) continue;
        size_t used = strlen(description);
        if (kScriptTextWidth - used < kDescriptionRoomForComments) break;
        size_t needleLength = strlen(needle);
        const char* text = TextAfterNeedle(found, needleLength);
        AppendToDescription(description, text, strlen(text));
        bool closesOnItsLine = strstr(description + used, needle) != nullptr;
        AppendToDescription(description, " ", 1);
        if (needleLength < 3 || closesOnItsLine) break;
        if (!lines.Next(line)) return false;
    }
    return true;
}

// The description and GUI kind from a script's lines.
void ReadDescriptionLines(LinePieceReader& lines, ScriptRecord* record) {
    LinePiece line;
    bool found = false;
    int examined = 0;
    // Once the description is found the counting stops: the rest of the file
    // is still read, for the GUI-kind markers.
    for (bool more = lines.Next(line); more && examined < kDescriptionLineLimit; more = lines.Next(line)) {
        NoteGuiKind(line, &record->guiKind);
        if (found) continue;
        if (const char* marker = strstr(line, kDescriptionMark)) {
            found = TakeDescriptionLine(marker, record->description);
            continue;
        }
        if (!TakeComments(lines, line, record->description)) break;
        examined++;
    }
}

// --- listing ---------------------------------------------------------------------

void AddToFolderList(const char* name) {
    if (FolderListEntry* entry = g_folderList.Append()) CopyCut(entry->name, name);
}

// Orders the view newest first. Records are large, so their times are sorted
// apart from them and then every record is moved once, along the cycles of the
// permutation.
void SortViewNewestFirst() {
    struct Key {
        int64_t modified;
        int slot;
    };
    static Key keys[kViewTableCapacity];
    int count = g_viewTable.Count();
    for (int i = 0; i < count; i++) keys[i] = {g_viewTable[i].modified, i};
    std::sort(keys, keys + count, [](const Key& a, const Key& b) { return a.modified > b.modified; });
    // keys[i].slot is the slot whose record belongs at i.
    for (int start = 0; start < count; start++) {
        if (keys[start].slot == start) continue;
        ScriptRecord held = g_viewTable[start];
        int to = start;
        for (;;) {
            int from = keys[to].slot;
            keys[to].slot = to;
            if (from == start) {
                g_viewTable[to] = held;
                break;
            }
            g_viewTable[to] = g_viewTable[from];
            to = from;
        }
    }
}

// --- the tree scan ---------------------------------------------------------------

struct TreeScan {
    ScanLimits limits;
    double startMs;
    char path[kPathCapacity];  // the folder being scanned, the start folder's path with the names entered
    FolderTexts where;         // how the records of that folder name it
    bool stopped;              // every level returns at once
    // The folders entered so far: a link back to one of them would make a
    // loop, a link to one elsewhere would list its scripts twice.
    std::set<plat::FolderIdentity> entered;
};

// The limit on time is wall-clock time: a scan waits on the disk far more than
// it computes, and its process time would hide that.
double ElapsedMs(const TreeScan& scan) { return plat::ClockMs() - scan.startMs; }

bool LimitReached(const TreeScan& scan) {
    return g_scanTable.Count() >= scan.limits.records || ElapsedMs(scan) > scan.limits.elapsedMs;
}

// The length is the folder's whole path, not its record text, which may be
// cut. A subfolder's length is tested when it is entered.
bool IsScannedEntry(const plat::FolderEntry& entry, const char* folderPath) {
    return !entry.isHidden && !IsDotOrDotDot(entry.name) && !strstr(entry.name, "Recycle") &&
           (entry.isFolder || strlen(entry.name) + strlen(folderPath) <= kScanPathLimit);
}

// The program's own support scripts are not the user's: Scripts/libs is left
// out, while libs folders elsewhere are scanned.
bool IsSupportScriptFolder(const FolderTexts& where, const char* name) {
    if (strcmp(name, "libs") != 0) return false;
    char path[kPathCapacity];
    char mark[16];
    snprintf(path, sizeof path, "%s%c%s", where.dir, plat::kSep, name);
    snprintf(mark, sizeof mark, "Scripts%clibs", plat::kSep);
    return strstr(path, mark) != nullptr;
}

bool AppendPathComponent(char (&path)[kPathCapacity], const char* name) {
    size_t length = strlen(path);
    bool endsWithSeparator = length > 0 && (path[length - 1] == '/' || path[length - 1] == plat::kSep);
    size_t room = sizeof path - length;
    if (static_cast<size_t>(snprintf(path + length, room, "%s%s", endsWithSeparator ? "" : plat::kSepStr, name)) <
        room)
        return true;
    path[length] = 0;
    return false;
}

void ScanFolder(TreeScan& scan, int depth);

// Enters a subfolder of the folder being scanned, scans it, and comes back by
// the path it came from, so that links and folders that cannot be entered
// never leave the scan somewhere else.
void ScanSubfolder(TreeScan& scan, const char* name, int depth) {
    size_t parentLength = strlen(scan.path);
    if (!AppendPathComponent(scan.path, name)) return;
    // Whatever lies below a folder whose path does not fit its records is longer still.
    if (strlen(scan.path) >= kScriptTextWidth) {
        LogLeftOut(scan.path);
        scan.path[parentLength] = 0;
        return;
    }
    plat::FolderIdentity identity;
    if (plat::IdentifyFolder(name, &identity) && !scan.entered.insert(identity).second) {
        LogMessage("\r\nleft out: %s (a link to a folder the scan has entered already)", scan.path);
        scan.path[parentLength] = 0;
        return;
    }
    if (plat::SetCurrentFolder(name)) {
        DescribeFolder(scan.path, &scan.where);
        ScanFolder(scan, depth + 1);
        scan.path[parentLength] = 0;
        DescribeFolder(scan.path, &scan.where);
        LoadFolderRequirements();  // the parent's scripts go on
        // The folder the scan stood in is gone: what is left of it cannot be
        // reached by its names any more.
        if (!plat::SetCurrentFolder(scan.path)) scan.stopped = true;
    }
    scan.path[parentLength] = 0;
}

// Adds the scripts of the current folder, which scan.path names, and scans its
// subfolders depth first. The limits are tested after each subfolder, so the
// scripts of one folder are added without a test.
void ScanFolder(TreeScan& scan, int depth) {
    if (depth > scan.limits.depth) {
        LogMessage("what!! %s", scan.path);
        return;
    }
    LoadFolderRequirements();
    plat::ForEachFolderEntry(".", [&](const plat::FolderEntry& entry) {
        if (!IsScannedEntry(entry, scan.path)) return true;
        if (!entry.isFolder) {
            if (IsScriptEntry(entry)) AppendRecord(g_scanTable, entry, scan.where);
            return true;
        }
        if (IsSupportScriptFolder(scan.where, entry.name)) return true;
        ScanSubfolder(scan, entry.name, depth);
        if (LimitReached(scan)) scan.stopped = true;
        return !scan.stopped;
    });
}

// --- the text filter ------------------------------------------------------------

enum class TextMatch { kMatch, kNoMatch, kUnreadable };

// Whether the script's name or the start of its content contains text.
TextMatch ScriptContains(const ScriptRecord& record, const char* text) {
    char path[kPathCapacity];
    snprintf(path, sizeof path, "%s%c%s", record.dir, plat::kSep, record.name);
    FILE* file = plat::OpenTextForUpdate(path);
    if (!file) return TextMatch::kUnreadable;
    bool found = strstr(record.name, text) != nullptr;
    if (!found) {
        // Searches run one at a time on the user-interface thread.
        static char content[kTextSearchBytes];
        size_t length = fread(content, 1, sizeof content, file);
        found = std::string_view(content, length).find(text) != std::string_view::npos;
    }
    fclose(file);
    return found ? TextMatch::kMatch : TextMatch::kNoMatch;
}

}  // namespace

// --- which files are scripts -------------------------------------------------------

const char* ScriptExtension(const char* name) {
    const char* dot = strrchr(name, '.');
    return dot ? dot : name;
}

bool HasScriptExtension(const char* name) {
    const char* extension = ScriptExtension(name);
    return !strcmp(extension, ".py") || !strcmp(extension, ".pyc");
}

bool IsScriptEntry(const plat::FolderEntry& entry) {
    return !entry.isFolder && !entry.isHidden && entry.size > 0 && HasScriptExtension(entry.name);
}

bool IsListedFile(const plat::FolderEntry& entry, bool listAll) {
    return !entry.isFolder && !entry.isHidden && entry.name[0] != '.' && entry.size > 0 &&
           (listAll || HasScriptExtension(entry.name));
}

bool IsListedFolder(const char* name) {
    static const char* const kLeftOut[] = {"lib_", "Debug", "Release", "__"};
    if (!strcmp(name, ".")) return false;
    for (const char* part : kLeftOut)
        if (strstr(name, part)) return false;
    return true;
}

// --- records -------------------------------------------------------------------------

void ReadDescription(const char* path, ScriptRecord* record) {
    FILE* file = plat::OpenTextForUpdate(path);
    if (!file) {
        perror("Error opening file");
        return;
    }
    LinePieceReader lines(file);
    ReadDescriptionLines(lines, record);
    fclose(file);
}

void AddScript(const plat::FolderEntry& entry, ScriptRecord* record) {
    CopyCut(record->name, entry.name);
    record->size = static_cast<uint32_t>(std::min<uint64_t>(entry.size, UINT32_MAX));
    // The description reader reads at least the first 200 lines: the import
    // scanner rides along instead of opening the file a second time.
    if (FILE* file = plat::OpenTextForUpdate(entry.name)) {
        ImportLineWatcher imports = {record, 0};
        LinePieceReader lines(file, ImportLineWatcher::Observe, &imports);
        ReadDescriptionLines(lines, record);
        fclose(file);
        TakeRequirements(record);
    } else {
        ReadDescription(entry.name, record);  // reports why it cannot be opened
        ScanImports(entry.name, record);      // a read-only script still tells its imports
    }
    AddImportsToList(*record);
}

// --- listing, scan, filter, search -----------------------------------------------

int ListOpenFolder(bool listAll) {
    g_importList.Clear();
    g_viewTable.Clear();
    g_folderList.Clear();
    char path[kPathCapacity];
    if (!plat::GetCurrentFolder(path, sizeof path)) return 0;
    FolderTexts where;
    DescribeFolder(path, &where);
    if (!where.whole) LogLeftOut(path);
    LoadFolderRequirements();
    // Folders and scripts come from one enumeration: each list keeps the
    // enumeration's order, as two passes would give it, for half the work.
    plat::ForEachFolderEntry(".", [&](const plat::FolderEntry& entry) {
        if (entry.isFolder && IsListedFolder(entry.name)) AddToFolderList(entry.name);
        if (IsListedFile(entry, listAll)) AppendRecord(g_viewTable, entry, where);
        return true;
    });
    SortViewNewestFirst();
    return g_viewTable.Count();
}

int ScanTree(const ScanLimits& limits) {
    g_scanTable.Clear();
    TreeScan scan = {};
    scan.limits = limits;
    scan.startMs = plat::ClockMs();
    if (!plat::GetCurrentFolder(scan.path, sizeof scan.path)) return 0;
    DescribeFolder(scan.path, &scan.where);
    if (!scan.where.whole) LogLeftOut(scan.path);
    plat::FolderIdentity identity;
    if (plat::IdentifyFolder(".", &identity)) scan.entered.insert(identity);
    ScanFolder(scan, 0);
    int elapsedMs = static_cast<int>(ElapsedMs(scan));
    if (scan.stopped) {
        // The wording is older than the limits it reports.
        LogMessage("list files error maxtime=2000ms count=10k exceeded time:%d ms scriptcount=%d", elapsedMs,
                   g_scanTable.Count());
        return 1;
    }
    LogMessage("list files complete time:%d ms", elapsedMs);
    return g_scanTable.Count();
}

int FilterScan(const char* text, const SearchFlags& flags) {
    g_viewTable.Clear();
    char path[kPathCapacity] = "";
    plat::GetCurrentFolder(path, sizeof path);
    // Folder names, not paths, are compared: every scanned folder of the open
    // folder's name takes part.
    const char* openFolder = LastComponent(path);
    for (const ScriptRecord& record : g_scanTable) {
        if (!flags.subfolders && strcmp(record.folder, openFolder) != 0) continue;
        bool matches;
        if (flags.includeText) {
            TextMatch match = ScriptContains(record, text);
            if (match == TextMatch::kUnreadable) {
                InvalidateScan();  // a file has gone or changed: the next search scans again
                return 0;
            }
            matches = match == TextMatch::kMatch;
        } else {
            matches = strstr(record.name, text) != nullptr;
        }
        if (!matches) continue;
        ScriptRecord* copy = g_viewTable.Append();
        if (!copy) break;
        *copy = record;
    }
    return 1;
}

SearchOutcome Search(const char* boxText, const SearchFlags& flags) {
    SearchOutcome outcome = {};
    CopyCut(g_scriptSearch.text, boxText);
    // Every notification of the search box arrives here; the length test makes
    // one search per change of the text.
    int length = static_cast<int>(strlen(g_scriptSearch.text));
    if (length == g_scriptSearch.lastLength) return outcome;
    g_scriptSearch.lastLength = length;
    if (g_scanTable.Count() == 0) {
        if (length == 0) return outcome;
        ScanTree();
    }
    FilterScan(g_scriptSearch.text, flags);
    outcome.listRebuilt = true;
    snprintf(outcome.countText, sizeof outcome.countText, "%d/%d", g_viewTable.Count(), g_scanTable.Count());
    return outcome;
}

void ForceNextSearch() { g_scriptSearch.lastLength = 0; }

void InvalidateScan() { g_scanTable.Clear(); }
