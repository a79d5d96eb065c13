/*
 * Builds and queries the one inventory table. AddPipListing turns pip's freeze lines into entries
 * and finds each distribution's folder through FindPackageFolder, using a site-packages listing
 * that ListSitePackages takes once per refresh. AddFolderScan and AddBuiltIns add scanned folders
 * and built-in names. Every addition goes through Add, which returns null when the table is full,
 * and each adder stops there. Find and KindOfModule search by a linear scan, so a name that
 * appears twice gives its first entry.
 */
#include "pyenv/inventory.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "platform/platform.h"

Inventory g_inventory;

namespace {

// Copies at most N-1 bytes and always ends with a zero; a 130-character name put into name[120]
// keeps its first 119.
template <size_t N>
void CopyCut(char (&field)[N], const char* text, size_t length) {
    if (length >= N) length = N - 1;
    memcpy(field, text, length);
    field[length] = 0;
}

template <size_t N>
void CopyCut(char (&field)[N], const std::string& text) {
    CopyCut(field, text.data(), text.size());
}

// An empty prefix matches every text, which is how AddFolderScan with prefix "" takes every entry.
bool StartsWith(const char* text, const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

// A text shorter than the prefix fails at its ending zero, which differs from the prefix character
// there.
bool StartsWithIgnoringCase(const char* text, const char* prefix) {
    for (; *prefix; text++, prefix++)
        if (tolower(static_cast<unsigned char>(*text)) != tolower(static_cast<unsigned char>(*prefix))) return false;
    return true;
}

bool EndsWith(const std::string& text, const char* suffix) {
    size_t n = strlen(suffix);
    return text.size() >= n && text.compare(text.size() - n, n, suffix) == 0;
}

std::string Join(const std::string& folder, const std::string& name) { return folder + plat::kSepStr + name; }

// Only a separator followed by another character counts: "a/b" gives "b", "a/b/" gives "b/", and a
// text with no separator is returned whole.
const char* LastComponent(const char* path) {
    const char* last = path;
    for (const char* p = path; *p; p++)
        if ((*p == '/' || *p == '\\') && p[1]) last = p + 1;
    return last;
}

// A name taken from a file inside site-packages must stay inside it.
bool IsPlainName(const std::string& name) {
    // Rejecting separators, ":" and the dot names means Join(sitePackages, name) cannot leave
    // site-packages.
    return !name.empty() && name.find_first_of("/\\:") == std::string::npos && name != "." && name != "..";
}

// fgets reads at most cap-1 bytes, so a longer line arrives in pieces and each piece is tested on
// its own; returns "" when no line is usable.
std::string FirstLine(FILE* file, size_t cap, bool (*usable)(const std::string&), std::string (*take)(std::string)) {
    std::vector<char> line(cap);
    while (fgets(line.data(), static_cast<int>(cap), file)) {
        std::string text = take(line.data());
        if (usable(text)) return text;
    }
    return "";
}

std::string CutAt(std::string text, const char* stops) {
    size_t end = text.find_first_of(stops);
    if (end != std::string::npos) text.resize(end);
    return text;
}

// Names shorter than two characters and names starting with '_' are passed over, so the next line
// of top_level.txt is tried.
std::string TopLevelName(FILE* file) {
    return FirstLine(
        file, 1000, [](const std::string& t) { return t.size() >= 2 && t[0] != '_' && IsPlainName(t); },
        [](std::string t) { return CutAt(std::move(t), "\r\n"); });
}

// The first RECORD path component that is not the dist-info folder itself.
std::string RecordFirstComponent(FILE* file, const std::string& normalized) {
    // For a line such as "six.py,sha256=...,1234", the text is cut at '/', ',' or the line end to
    // "six.py", then ".py" is removed to give "six". Entries that begin with the normalized name
    // are taken to be the dist-info folder and skipped.
    std::vector<char> line(1400);
    while (fgets(line.data(), static_cast<int>(line.size()), file)) {
        if (line[0] == '_' || line[0] == '.' || strlen(line.data()) < 2) continue;
        std::string first = CutAt(line.data(), "\r\n/,");
        if (StartsWithIgnoringCase(first.c_str(), normalized.c_str()) || !IsPlainName(first)) continue;
        if (EndsWith(first, ".py")) first.resize(first.size() - 3);
        return first;
    }
    return "";
}

// Is listedName the metadata folder of the distribution (name-version.dist-info)?
bool IsMetadataOf(const std::string& listedName, const std::string& normalized) {
    // The '-' check stops "six" from matching "sixer-1.0.dist-info". The case-blind prefix lets
    // "Flask_Login" match "flask_login-0.6.dist-info".
    if (!StartsWithIgnoringCase(listedName.c_str(), normalized.c_str())) return false;
    if (listedName.size() <= normalized.size() || listedName[normalized.size()] != '-') return false;
    return EndsWith(listedName, ".dist-info") || EndsWith(listedName, ".egg-info");
}

}  // namespace

// The tests run in this order, so a text holding "No module named pip" reports PipMissing even
// when it also holds "==".
ListingFailure ClassifyListing(const char* text) {
    if (strstr(text, "Python was not found")) return ListingFailure::PythonMissing;
    if (strstr(text, "No module named pip")) return ListingFailure::PipMissing;
    if (strstr(text, "Fatal python") || strstr(text, "Fatal Python")) return ListingFailure::Fatal;
    if (!strstr(text, "==")) return ListingFailure::NoListing;
    return ListingFailure::None;
}

// Only the used entries are zeroed; entries past count_ are still zero, because Add resets each
// entry it hands out.
void Inventory::Clear() {
    for (int i = 0; i < count_; i++) entries_[i] = {};
    count_ = 0;
    pipVersionText_[0] = 0;
    pipVersionNumber_ = 0;
}

InventoryEntry* Inventory::Add() {
    if (count_ >= kInventoryCapacity) return nullptr;
    entries_[count_] = {};
    return &entries_[count_++];
}

int Inventory::Find(const char* name) const {
    for (int i = 0; i < count_; i++)
        if (strcmp(entries_[i].name, name) == 0) return i;
    return -1;
}

// The second loop matches a pip entry by its folder's last component: an entry named opencv-python
// with path .../cv2 answers for "cv2".
int Inventory::KindOfModule(const char* module) const {
    int index = Find(module);
    if (index >= 0) return static_cast<int>(entries_[index].kind);
    for (int i = 0; i < count_; i++)
        if (entries_[i].kind == kKindPip && strcmp(LastComponent(entries_[i].path), module) == 0)
            return kKindPip;
    return -1;
}

// The callback returns true to keep the visit going. The modification time is cut to 32 bits to
// fit ListedName.time.
std::vector<ListedName> ListSitePackages(const std::string& folder) {
    std::vector<ListedName> names;
    plat::ForEachFolderEntry(folder.c_str(), [&](const plat::FolderEntry& e) {
        if (strcmp(e.name, ".") != 0 && strcmp(e.name, "..") != 0)
            names.push_back({e.name, static_cast<uint32_t>(e.modified)});
        return true;
    });
    return names;
}

// For "opencv-python" with no folder of that name, the name is normalized to "opencv_python". Each
// matching metadata folder is then tried in listing order, top_level.txt before RECORD, and the
// first folder name found wins.
std::string FindPackageFolder(const char* distribution, const InventoryPlaces& places,
                              const std::vector<ListedName>& listed) {
    std::string name = CutAt(distribution, "\r\n");
    if (!IsPlainName(name)) return "";
    std::string direct = Join(places.sitePackages, name);
    if (plat::IsFolder(direct.c_str())) return direct;
    std::string normalized = name;
    std::replace(normalized.begin(), normalized.end(), '-', '_');
    std::replace(normalized.begin(), normalized.end(), '.', '_');
    for (const ListedName& entry : listed) {
        if (!IsMetadataOf(entry.name, normalized)) continue;
        std::string metadata = Join(places.sitePackages, entry.name);
        std::string folder;
        if (FILE* top = fopen(Join(metadata, "top_level.txt").c_str(), "r")) {
            folder = TopLevelName(top);
            fclose(top);
        }
        if (folder.empty()) {
            if (FILE* record = fopen(Join(metadata, "RECORD").c_str(), "r")) {
                folder = RecordFirstComponent(record, normalized);
                fclose(record);
            }
        }
        if (!folder.empty()) return Join(places.sitePackages, folder);
    }
    return "";
}

// When no folder is found, the distribution text is returned as given, without being cut at a line
// end.
std::string ImportNameOf(const char* distribution, const InventoryPlaces& places,
                         const std::vector<ListedName>& listed) {
    std::string folder = FindPackageFolder(distribution, places, listed);
    return folder.empty() ? std::string(distribution) : std::string(LastComponent(folder.c_str()));
}

// The listing ends at the end of the text or at its first empty line, so a listing that begins
// with a blank line adds nothing. Comment lines and lines starting "corvane" are skipped.
int Inventory::AddPipListing(const char* text, const InventoryPlaces& places, const std::vector<ListedName>& listed) {
    pipVersionText_[0] = 0;
    int added = 0;
    for (const char* line = text; *line;) {
        const char* end = line + strcspn(line, "\r\n");
        if (end == line) break;  // the first empty line ends the listing
        std::string current(line, end);
        line = end;
        if (*line == '\r') line++;
        if (*line == '\n') line++;
        if (current[0] == '#' || StartsWith(current.c_str(), "corvane")) continue;
        // An editable line takes its path from the fourth character on, after "-e ", and gets the
        // fixed version "1.0". It then reaches the "==" test, which adds nothing more for a line
        // without "==".
        if (StartsWith(current.c_str(), "-e")) {
            InventoryEntry* entry = Add();
            if (!entry) break;
            std::string path = current.size() > 3 ? current.substr(3) : "";
            CopyCut(entry->path, path);
            snprintf(entry->name, sizeof entry->name, "%s", LastComponent(entry->path));
            snprintf(entry->version, sizeof entry->version, "1.0");
            entry->kind = kKindEditable;
            entry->isFolder = 1;
            added++;
        }
        size_t equals = current.find("==");
        if (equals == std::string::npos || equals == 0) continue;
        InventoryEntry* entry = Add();
        if (!entry) break;
        // "numpy==1.26.4" gives the name "numpy" and the version "1.26.4"; anything after a blank
        // in the version is dropped.
        CopyCut(entry->name, current.data(), equals);
        std::string version = CutAt(current.substr(equals + 2), " ");
        CopyCut(entry->version, version);
        entry->listedByPip = 1;
        entry->kind = kKindPip;
        entry->isFolder = 1;
        std::string folder = FindPackageFolder(entry->name, places, listed);
        // When no folder is found, the path falls back to site-packages/name, so it is never
        // empty.
        if (folder.empty()) folder = Join(places.sitePackages, entry->name);
        CopyCut(entry->path, folder);
        const char* leaf = LastComponent(entry->path);
        // The time of the last listed name equal to the leaf, or to the leaf plus ".py", becomes
        // created; the entry stays 0 when none matches.
        for (const ListedName& n : listed)
            if (n.name == leaf || n.name == std::string(leaf) + ".py") entry->created = n.time;
        if (strcmp(entry->name, "pip") == 0) {
            // The text kept starts one character after the first '=', so "pip==24.0" stores
            // "=24.0" (cut to 7 characters) and atof gives 24.0.
            CopyCut(pipVersionText_, current.c_str() + equals + 1, current.size() - equals - 1);
            pipVersionNumber_ = atof(entry->version);
        }
        added++;
    }
    return added;
}

// Files count only when they are not hidden, not dot-named, not empty and end in ".py"; folders
// need only the prefix.
void Inventory::AddFolderScan(const std::string& folder, uint32_t kind, const char* prefix) {
    std::vector<plat::FolderEntry> found;
    std::vector<std::string> names;  // the entries' names live only during the visit
    plat::ForEachFolderEntry(folder.c_str(), [&](const plat::FolderEntry& e) {
        if (!StartsWith(e.name, prefix) || strcmp(e.name, ".") == 0 || strcmp(e.name, "..") == 0) return true;
        if (!e.isFolder) {
            const char* dot = strrchr(e.name, '.');
            if (e.isHidden || e.name[0] == '.' || e.size == 0 || !dot || strcmp(dot, ".py") != 0) return true;
        }
        found.push_back(e);
        names.push_back(e.name);
        return true;
    });
    // Pass 0 adds folders and pass 1 adds files, so every folder comes before every file whatever
    // order the visit gave.
    for (int pass = 0; pass < 2; pass++) {
        for (size_t i = 0; i < found.size(); i++) {
            if (found[i].isFolder != (pass == 0)) continue;
            InventoryEntry* entry = Add();
            if (!entry) return;
            // The name stops at the first '.', so "abc.py" becomes "abc" and a folder "x.y"
            // becomes "x".
            CopyCut(entry->name, names[i].c_str(), strcspn(names[i].c_str(), "."));
            CopyCut(entry->path, Join(folder, names[i]));
            entry->kind = kind;
            entry->isFolder = found[i].isFolder;
            // Kilobytes like every other size in the table (a folder's is measured later).
            entry->sizeKb = static_cast<uint32_t>((found[i].size + 999) / 1000);
            entry->created = entry->accessed = entry->written = static_cast<uint32_t>(found[i].modified);
        }
    }
}

// Built-in entries keep an empty path and version; only the name and kind are set.
void Inventory::AddBuiltIns(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        InventoryEntry* entry = Add();
        if (!entry) return;
        CopyCut(entry->name, name);
        entry->kind = kKindBuiltIn;
    }
}

const std::vector<std::string>& WindowsBuiltInModules() {
    static const std::vector<std::string> names = {
        "array", "atexit", "audioop", "binascii", "builtins", "cmath",  "errno",    "faulthandler", "gc",   "itertools",
        "marshal", "math", "mmap", "msvcrt", "nt", "parser", "sys", "time", "winreg", "xxsubtype", "zlib"};
    return names;
}

// A line is kept only when it is made entirely of ASCII letters, digits and '_'. Runs of CR and LF
// are skipped together, so blank lines add nothing.
std::vector<std::string> ParseBuiltInModules(const char* text) {
    std::vector<std::string> names;
    for (const char* line = text; *line;) {
        size_t n = strcspn(line, "\r\n");
        std::string name(line, n);
        if (!name.empty() && name.find_first_not_of("abcdefghijklmnopqrstuvwxyz"
                                                    "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") == std::string::npos)
            names.push_back(name);
        line += n;
        while (*line == '\r' || *line == '\n') line++;
    }
    return names;
}

// Returns "" for any index out of range, -1 from Find among them.
const char* InventoryName(int index) {
    return index >= 0 && index < g_inventory.Count() ? g_inventory[index].name : "";
}
void (*g_offerPipInstall)() = nullptr;
