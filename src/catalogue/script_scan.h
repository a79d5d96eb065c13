// The script catalogue's records and tables, and the scans that fill them:
// which files are scripts, the listing of the open folder, the description
// reader, the tree scan behind the search, the text filter and the search.
//
// The catalogue has no folder model of its own: the open folder is the
// process's current folder. Every listing reads it again, and the tree scan
// walks down from it and returns to it.
//
// The tables are process-wide and fixed. Their storage is zero at start and is
// touched only as records are made, so a program that never lists a folder
// keeps none of it resident, and a rebuild zeroes only the records it reuses.
#pragma once

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <type_traits>

#include "base/settings.h"  // SearchFlags: "Include Text" and "Subfolder", kept with the settings
#include "platform/platform.h"

// --- the record --------------------------------------------------------------
constexpr int kScriptTextWidth = 260;  // every text field: 259 characters and the terminator
constexpr int kImportSlots = 30;
constexpr int kImportNameWidth = 41;
constexpr int kImportVersionSlots = 29;
constexpr int kImportVersionWidth = 16;

enum ScriptGuiKind : uint32_t {
    kGuiNone = 0,
    kGuiListClicker = 1,
    kGuiTripleButton = 2,
    kGuiOldGui = 3,
};

// One listed script. All texts are NUL-terminated and cut to their width.
struct ScriptRecord {
    char name[kScriptTextWidth];         // file name with its extension, no folder
    char folder[kScriptTextWidth];       // last component of the folder that holds the file
    char dir[kScriptTextWidth];          // full path of that folder, no trailing separator
    char description[kScriptTextWidth];  // from the description reader
    // The modules the script imports and the versions its folder's
    // requirements ask for (see import_scan.h).
    char imports[kImportSlots][kImportNameWidth];
    char importVersions[kImportVersionSlots][kImportVersionWidth];
    uint32_t importCount;
    uint32_t guiKind;  // ScriptGuiKind
    int64_t modified;  // last-write time, seconds since 1970 (UTC), from the folder enumeration
    uint32_t size;     // bytes; 0 when it could not be read
    uint32_t index;    // slot of the record in its table when it was made
};
// Records are copied whole and live in zero-initialised storage: no constructor
// may run over them.
static_assert(std::is_trivial<ScriptRecord>::value, "ScriptRecord must stay a plain record");

// One subfolder of the open folder in the folder list.
struct FolderListEntry {
    char name[kScriptTextWidth];
    uint32_t reserved;  // always 0
};
static_assert(sizeof(FolderListEntry) == 264, "the folder list holds 264-byte entries");

// --- the tables --------------------------------------------------------------
constexpr int kScanTableCapacity = 20050;
constexpr int kViewTableCapacity = 20000;
constexpr int kFolderListCapacity = 500;

// A fixed table over storage that lives as long as the process. It hands out
// zero-filled entries; an entry is zeroed when it is handed out again, so
// starting a rebuild costs nothing and untouched storage stays untouched.
// Entries at and past the count may hold what an earlier rebuild left there.
template <typename Entry>
class FixedTable {
public:
    constexpr FixedTable(Entry* storage, int capacity) : storage_(storage), capacity_(capacity) {}

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    bool Full() const { return count_ == capacity_; }
    Entry& operator[](int i) { return storage_[i]; }
    const Entry& operator[](int i) const { return storage_[i]; }
    Entry* begin() { return storage_; }
    Entry* end() { return storage_ + count_; }
    const Entry* begin() const { return storage_; }
    const Entry* end() const { return storage_ + count_; }

    // Starts a rebuild: the table holds nothing.
    void Clear() { count_ = 0; }
    // The next entry, zero-filled; null when the table is full.
    Entry* Append() {
        if (Full()) return nullptr;
        Entry* entry = &storage_[count_++];
        if (count_ <= everUsed_)
            memset(static_cast<void*>(entry), 0, sizeof *entry);
        else
            everUsed_ = count_;  // never handed out before: still the zero the process started with
        return entry;
    }
    // How many entries have ever been handed out: the part of the storage that
    // is resident.
    int EverUsed() const { return everUsed_; }

private:
    Entry* storage_;
    int capacity_;
    int count_ = 0;
    int everUsed_ = 0;
};

using ScriptTable = FixedTable<ScriptRecord>;
using FolderList = FixedTable<FolderListEntry>;

// Filled by the tree scan; its count doubles as its validity: 0 means no scan
// is held and the next search scans again.
extern ScriptTable g_scanTable;
// What the scripts list shows: the open folder's scripts or a search result.
extern ScriptTable g_viewTable;
// The subfolders of the open folder, ".." among them.
extern FolderList g_folderList;

// --- search state ------------------------------------------------------------
constexpr int kSearchTextWidth = 256;  // the search text is cut to 255 characters

struct ScriptSearchState {
    char text[kSearchTextWidth];  // the text of the last search request
    int lastLength;               // its length; a request of the same length does not search again
    bool listAll;                 // "All": the open folder lists files of any extension
};
extern ScriptSearchState g_scriptSearch;

// --- which files are scripts ---------------------------------------------------
// The extension as the rules see it: the text from the last "." on (so a name
// whose only dot is its first character is all extension), or the whole name
// when it has no dot.
const char* ScriptExtension(const char* name);
// True for exactly ".py" and ".pyc" (case matters).
bool HasScriptExtension(const char* name);
// A script wherever scripts are collected: a visible, non-empty file with a
// script extension.
bool IsScriptEntry(const plat::FolderEntry& entry);
// What the open folder lists: as IsScriptEntry, except that a name beginning
// with "." never is one and listAll drops the extension test.
bool IsListedFile(const plat::FolderEntry& entry, bool listAll);
// What the folder list shows: every folder but "." itself (".." is how the user
// goes up, and hidden folders are shown), less build and cache folders.
bool IsListedFolder(const char* name);

// --- records -----------------------------------------------------------------
// Reads the script's description and GUI kind into the record. The file must
// open for reading and writing (see plat::OpenTextForUpdate); when it does not,
// "Error opening file" goes to standard error and the record keeps an empty
// description and kind 0.
void ReadDescription(const char* path, ScriptRecord* record);
// Fills a record from a file of the current folder: its name, its size (as the
// enumeration just read it), its imports and its description; adds its modules
// to the program-wide import list. The versions come from the folder
// requirements that LoadFolderRequirements read last (see import_scan.h).
void AddScript(const plat::FolderEntry& entry, ScriptRecord* record);

// --- listing, scan, filter, search -------------------------------------------
// Rebuilds the folder list, the view table and the import list from the
// current folder; the scripts come newest first. Returns the number of scripts listed.
int ListOpenFolder(bool listAll);

struct ScanLimits {
    int records = 19800;        // the scan stops once it holds this many records...
    double elapsedMs = 600000;  // ...or has run longer than this
    int depth = 300;            // folders nested deeper than this are not scanned
};
// Rebuilds the scan table from the current folder and every folder below it,
// leaving out the support-script folder Scripts/libs. A folder is entered once:
// a link to a folder entered already (a loop among them) is left out, and so is
// a folder whose path does not fit a record, each with a log line. Logs how
// long it took.
// Returns the record count, or 1 when a limit stopped the scan (the records
// found so far stay). The current folder is where it started, in both cases.
int ScanTree(const ScanLimits& limits = ScanLimits());

// Rebuilds the view table from the scan table: records of the open folder's
// name (of every folder with "Subfolder"), whose name, or with "Include Text"
// whose first 499999 bytes, contain text. Returns 1, or 0 when a file could not
// be opened: the filter stops there, keeps the matches so far and invalidates
// the scan.
int FilterScan(const char* text, const SearchFlags& flags);

// What the scripts page has to do after a search request.
struct SearchOutcome {
    // The view table was rebuilt: clear the scripts list, fill it from
    // g_viewTable, show countText in the count box and give the search box the
    // keyboard focus again.
    bool listRebuilt;
    char countText[32];  // "%d/%d": the view count and the scan count
};
// Handles a change of the search box: searches unless the text has the length
// of the last search; scans the tree first when no scan is held (and the text
// is not empty).
SearchOutcome Search(const char* boxText, const SearchFlags& flags);
// The next search runs whatever its length ("Search", "Include Text" and
// "Subfolder" clicks).
void ForceNextSearch();
// Drops the scan, so that the next search scans again (opening a subfolder from
// the folder strip).
void InvalidateScan();
