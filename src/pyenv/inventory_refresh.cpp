// Refresh inventory: pip's listing (or its cached copy), the companion package,
// the standard library and the built-in modules of the current interpreter.
#include <stdio.h>
#include <string.h>

#include "base/app_state.h"
#include "base/log.h"
#include "exec/captured_run.h"
#include "platform/platform.h"
#include "pyenv/interpreter.h"
#include "pyenv/inventory.h"

namespace {

// The cached pip listing lives under the base folder, so a refresh from the cache reads whatever
// the last pip run wrote.
std::string CachedListingPath() {
    char path[kPathCapacity];
    plat::ComposePath(path, sizeof path, g_baseFolder, "settings/temprequirements.txt");
    return path;
}

// A missing file gives an empty string, and ClassifyListing then decides what that means. A longer
// file is cut to kListingCapacity bytes.
std::string ReadCachedListing() {
    std::string text;
    if (FILE* file = fopen(CachedListingPath().c_str(), "rb")) {
        // Sized to the full capacity so fread can write into it, then shrunk to the bytes actually
        // read.
        text.resize(kListingCapacity);
        text.resize(fread(&text[0], 1, kListingCapacity, file));
        fclose(file);
    }
    return text;
}

// Runs pip synchronously and stores the time it took in *elapsedMs for the summary log line. It
// caches the text it returns so that RefreshInventoryFromCache sees the same listing later.
std::string RunPipList(double* elapsedMs) {
    char command[sizeof g_settings.pypath + 64];
    snprintf(command, sizeof command, "\"%s\" -m pip list --format=freeze", g_settings.pypath);
    LogMessage("\r\npip freeze:%s \r\n", command);
    double start = plat::ClockMs();
    CapturedText output = CaptureRunSync(command);
    *elapsedMs = plat::ClockMs() - start;
    // Cut to the same kListingCapacity limit that ReadCachedListing applies, so the cached and the
    // live listing can never differ in length.
    std::string text(output.text, output.length < kListingCapacity ? output.length : kListingCapacity);
    std::string path = CachedListingPath();
    plat::WriteFileReplacing(path.c_str(), text.data(), text.size(), false);
    return text;
}

// The interpreter's own built-in modules, asked once per interpreter (when pip
// is asked too, never at start-up) and kept in settings/builtinmodules.txt, whose
// first line names the interpreter. Windows keeps the list its interpreters
// were built with.
const std::vector<std::string>& BuiltInModules(bool mayAsk) {
#ifdef CORVANE_WIN32_BACKEND
    return WindowsBuiltInModules();
#else
    static std::string askedOf;
    static std::vector<std::string> names;
    // The names are kept in statics, so repeated refreshes for the same interpreter path return at
    // once without touching the file.
    if (askedOf == g_settings.pypath) return names;
    names.clear();
    char cachePath[kPathCapacity];
    plat::ComposePath(cachePath, sizeof cachePath, g_baseFolder, "settings/builtinmodules.txt");
    std::string cached;
    if (FILE* file = fopen(cachePath, "rb")) {
        char buffer[16384];
        cached.assign(buffer, fread(buffer, 1, sizeof buffer - 1, file));
        fclose(file);
    }
    std::string header = std::string(g_settings.pypath) + "\n";
    // The cache is used only when its first line is exactly this interpreter's path. A cache
    // written for another interpreter falls through to asking, or to returning an empty list.
    if (cached.compare(0, header.size(), header) == 0) {
        names = ParseBuiltInModules(cached.c_str() + header.size());
    } else if (mayAsk && plat::CanReadFile(g_settings.pypath)) {
        char command[sizeof g_settings.pypath + 80];
        snprintf(command, sizeof command, "\"%s\" -c \"import sys; print('\\n'.join(sys.builtin_module_names))\"",
                 g_settings.pypath);
        CapturedText output = CaptureRunSync(command);
        names = ParseBuiltInModules(output.text);
        std::string text = header;
        for (const std::string& name : names) text += name + "\n";
        plat::WriteFileReplacing(cachePath, text.data(), text.size(), false);
    } else {
        // askedOf stays unchanged here, so the next call tries the cache and the interpreter
        // again.
        return names;  // not asked yet: the next refresh from pip asks
    }
    askedOf = g_settings.pypath;
    return names;
#endif
}

// Strips every trailing separator, for example "C:/py/Lib//" becomes "C:/py/Lib". An all-separator
// path becomes empty.
std::string Trimmed(const char* folder) {
    std::string text(folder);
    while (!text.empty() && (text.back() == '/' || text.back() == '\\')) text.pop_back();
    return text;
}

}  // namespace

// The site-packages and standard-library folders come from the interpreter's layout. The companion
// folder is always Scripts/libs under the base folder.
InventoryPlaces CurrentInventoryPlaces() {
    plat::InterpreterLayout layout;
    plat::DescribeInterpreter(g_settings.pypath, &layout);
    InventoryPlaces places;
    places.sitePackages = Trimmed(layout.sitePackages);
    places.standardLibrary = Trimmed(layout.lib);
    char libs[kPathCapacity];
    plat::ComposePath(libs, sizeof libs, g_baseFolder, "Scripts/libs");
    places.companionFolder = libs;
    return places;
}

// Rebuilds g_inventory from nothing in a fixed order: pip entries, companion folder, standard
// library, then built-ins. The pip version text is copied out only after the listing has been
// added.
void RefreshInventory(int useCachedListing) {
    double start = plat::ClockMs();
    g_inventory.Clear();
    double pipMs = 0;
    // A nonzero useCachedListing skips running pip, and pipMs then stays 0 in the log line.
    std::string listing = useCachedListing ? ReadCachedListing() : RunPipList(&pipMs);
    InventoryPlaces places = CurrentInventoryPlaces();
    std::vector<ListedName> listed = ListSitePackages(places.sitePackages);
    // PipMissing calls the install offer only when a handler is set. Fatal logs the listing text
    // itself. Any other failure kind adds no pip entries, but the folder scans below still run.
    switch (ClassifyListing(listing.c_str())) {
        case ListingFailure::PipMissing:
            if (g_offerPipInstall) g_offerPipInstall();
            break;
        case ListingFailure::Fatal: LogMessage("%s", listing.c_str()); break;
        case ListingFailure::None: g_inventory.AddPipListing(listing.c_str(), places, listed); break;
        default: break;
    }
    g_inventory.AddFolderScan(places.companionFolder, kKindCompanion, "corvane");
    // The scan is skipped when the interpreter layout gave no standard-library folder.
    if (!places.standardLibrary.empty()) g_inventory.AddFolderScan(places.standardLibrary, kKindStandardLibrary, "");
    // Only a refresh that ran pip may start the interpreter to list its built-in modules. A cached
    // refresh uses the cache file or an empty list.
    g_inventory.AddBuiltIns(BuiltInModules(!useCachedListing));
    // The settings record carries the pip version text to the status line and the shared block.
    snprintf(g_settings.pipVersion, sizeof g_settings.pipVersion, "%s", g_inventory.PipVersionText());
    LogMessage("\r\ninventory: %d entries from %s in %.1f ms (pip %.1f ms)\r\n", g_inventory.Count(),
               useCachedListing ? "the cached listing" : "pip", plat::ClockMs() - start, pipMs);
}

// Refreshes from the listing stored by the last pip run, without running pip.
void RefreshInventoryFromCache() { RefreshInventory(1); }
