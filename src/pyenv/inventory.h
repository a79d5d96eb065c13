// The inventory: one table of everything the current interpreter can import.
// pip's listing gives the installed distributions (and editable installs); the
// companion package, the standard library folder and the interpreter's built-in
// modules are added by scans. The Settings page's lists, the package manager
// and the measurements read it.
//
// The table belongs to the user-interface thread. Measurement threads work on
// copies of the names and paths and hand their figures back through files.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

constexpr int kInventoryCapacity = 3000;
constexpr size_t kListingCapacity = 50000;  // the cached listing's bytes

enum InventoryKind : uint32_t {
    kKindPip = 1,
    kKindStandardLibrary = 2,
    kKindCompanion = 3,
    kKindBuiltIn = 5,
    kKindEditable = 8,
};

struct InventoryEntry {
    char name[120];
    char path[300];  // folder or file; empty for built-in modules
    char version[32];
    uint32_t listedByPip;
    uint32_t sizeKb;
    uint32_t kind;
    uint32_t isFolder;
    uint32_t created;  // seconds since 1970
    uint32_t accessed;
    uint32_t written;
    uint32_t loadTimeMs;
};

// Where the interpreter keeps what the scans read.
struct InventoryPlaces {
    std::string sitePackages;  // no trailing separator
    std::string standardLibrary;
    std::string companionFolder;  // the folder that holds the companion package
};

// One name of site-packages with its time, as listed once per refresh.
struct ListedName {
    std::string name;
    uint32_t time;
};

// Why pip's listing gave no packages.
enum class ListingFailure { None, PythonMissing, PipMissing, Fatal, NoListing };
ListingFailure ClassifyListing(const char* text);

class Inventory {
public:
    void Clear();
    int Count() const { return count_; }
    const InventoryEntry& operator[](int i) const { return entries_[i]; }
    InventoryEntry& operator[](int i) { return entries_[i]; }
    // A zeroed entry at the end; null when the table is full.
    InventoryEntry* Add();
    // The first entry whose name equals name exactly; -1 when none does.
    int Find(const char* name) const;
    // The kind of the entry for a module name: by entry name, else by the
    // import folder of a pip entry (cv2 for opencv-python); -1 when none.
    int KindOfModule(const char* module) const;

    // Parses pip's freeze listing; returns the number of entries added. The pip
    // version text ("=24.0") and number come from the line of pip itself.
    int AddPipListing(const char* text, const InventoryPlaces& places, const std::vector<ListedName>& listed);
    // Entries of a folder: subfolders, then ".py" files, that begin with prefix.
    void AddFolderScan(const std::string& folder, uint32_t kind, const char* prefix);
    void AddBuiltIns(const std::vector<std::string>& names);

    const char* PipVersionText() const { return pipVersionText_[0] ? pipVersionText_ : "None"; }
    double PipVersionNumber() const { return pipVersionNumber_; }

private:
    // All zero, so the one inventory takes no room in the program file.
    InventoryEntry entries_[kInventoryCapacity] = {};
    int count_ = 0;
    char pipVersionText_[8] = {};  // empty: no pip found
    double pipVersionNumber_ = 0;
};

// The folder of a distribution's import package: site-packages/name when that
// is a folder, else the first usable line of its dist-info's top_level.txt,
// else the first component of its RECORD. Empty when none is found.
std::string FindPackageFolder(const char* distribution, const InventoryPlaces& places,
                              const std::vector<ListedName>& listed);
// The last component of the package folder, or the name itself.
std::string ImportNameOf(const char* distribution, const InventoryPlaces& places,
                         const std::vector<ListedName>& listed);

// The names of site-packages with their last-write times (seconds since 1970).
std::vector<ListedName> ListSitePackages(const std::string& folder);

// The built-in modules of the Windows interpreters the program was made for.
const std::vector<std::string>& WindowsBuiltInModules();
// Reads the answer of the interpreter to "print built-in module names", one a line.
std::vector<std::string> ParseBuiltInModules(const char* text);

// The one inventory of the program and the helpers around it.
extern Inventory g_inventory;
const char* InventoryName(int index);

// Rebuilds the inventory for the current interpreter: from pip (useCachedListing
// 0) or from settings/temprequirements.txt (1, at start-up).
void RefreshInventory(int useCachedListing);
void RefreshInventoryFromCache();
// The places of the current interpreter.
InventoryPlaces CurrentInventoryPlaces();

// Asked when pip's listing says the interpreter has no pip; set by the window
// code (a question to the user). None by default.
extern void (*g_offerPipInstall)();
