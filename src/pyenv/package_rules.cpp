/*
 * Builds the pip command lines the package manager runs and reads pip's text answers, with no
 * window involved. Every command quotes the interpreter path and runs pip as a module. The version
 * probe pairs with ReadVersionProbe: the command makes pip list the versions it knows, and the
 * reader takes the list after "from versions:" and parses it with ParseVersionList.
 * IsSafePackageSpec decides which distribution names ModulePackages keeps. The CUDA helpers
 * rebuild a search path and list the toolkits beside the current one.
 */
#include "pyenv/package_rules.h"

#include <ctype.h>
#include <string.h>

#include "platform/platform.h"

namespace {

constexpr int kMaxVersions = 201;
constexpr size_t kVersionWidth = 167;

std::string Quoted(const char* text) { return std::string("\"") + text + "\""; }

bool ContainsIgnoringCase(const std::string& text, const char* needle) {
    std::string lower(text);
    for (char& c : lower) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return lower.find(needle) != std::string::npos;
}

}  // namespace

std::string VersionProbeCommand(double pipVersion, const char* pypath, const char* name) {
    std::string program = Quoted(pypath);
    // There are three probe forms, chosen by pip version: below 9.0, from 9.0 up to 20.3 (an empty
    // version after ==), and 20.3 or later, which also asks for the legacy resolver; each asks for
    // a version pip will not find.
    if (pipVersion < 9.0) return program + " -m pip install " + name + "==duba";
    if (pipVersion < 20.3) return program + " -m pip install " + name + "==";
    return program + " -m pip install --use-deprecated=legacy-resolver " + name + "==87";
}

std::vector<std::string> ParseVersionList(const char* text) {
    std::vector<std::string> versions;
    for (const char* p = text;;) {
        while (*p == ' ') p++;
        // Each entry runs to the next comma or ')'. For example, " 1.0, 1.1)" gives "1.0" and then
        // "1.1", and parsing stops at the ')'.
        const char* end = p + strcspn(p, ",)");
        // If the text ends without a ',' or ')', its last piece is dropped. An entry longer than
        // 199 characters ends the whole list rather than being cut.
        if (!*end || end - p > 199) break;
        std::string version(p, end);
        if (version.size() > kVersionWidth) version.resize(kVersionWidth);
        versions.push_back(version);
        if (*end == ')' || static_cast<int>(versions.size()) >= kMaxVersions) break;
        p = end + 1;
    }
    return versions;
}

ProbeAnswer ReadVersionProbe(const char* output, std::vector<std::string>* versions) {
    versions->clear();
    // The order matters: a system-managed refusal wins over every other answer, and "already
    // satisfied" is checked before any version list.
    if (IsExternallyManagedRefusal(output)) return ProbeAnswer::ExternallyManaged;
    if (strstr(output, "Requirement already satisfied:")) return ProbeAnswer::AlreadySatisfied;
    const char* marker = strstr(output, "from versions:");
    if (!marker) return ProbeAnswer::NotFound;
    *versions = ParseVersionList(marker + 14);
    // pip writes "none" for a package the index does not know; that single entry is reported as
    // NotFound with an empty list.
    if (versions->empty() || (versions->size() == 1 && (*versions)[0] == "none")) {
        versions->clear();
        return ProbeAnswer::NotFound;
    }
    return ProbeAnswer::Versions;
}

bool IsExternallyManagedRefusal(const char* output) { return strstr(output, "externally-managed-environment"); }

bool IsSafePackageSpec(const char* spec) {
    // An empty spec, or one that starts with '-', is refused so pip cannot read it as an option.
    if (!*spec || *spec == '-') return false;
    for (const char* p = spec; *p; p++)
        if (!isalnum(static_cast<unsigned char>(*p)) && !strchr("._-+=<>!~[],", *p)) return false;
    return true;
}

std::string InstallSpecCommand(const char* pypath, const char* spec) {
    return Quoted(pypath) + " -m pip install --upgrade --no-deps --force-reinstall " + spec;
}

std::string FreshInstallCommand(const char* pypath, const char* name) {
    return Quoted(pypath) + " -m pip install " + name;
}

std::string UninstallCommand(const char* pypath, const char* name) {
    return Quoted(pypath) + " -m pip uninstall -y " + name;
}

std::string EditableInstallCommand(const char* pypath, const char* folder, const char* extras) {
    std::string target = Quoted(folder);
    // With extras, the folder and its bracketed extras are quoted together: folder C:\p with
    // extras dev gives "C:\p[dev]".
    if (extras && *extras) target = Quoted((std::string(folder) + "[" + extras + "]").c_str());
    return Quoted(pypath) + " -m pip install -e " + target;
}

std::string RequirementsInstallCommand(const char* pypath, const char* requirementsFile) {
    return Quoted(pypath) + " -m pip install -r " + Quoted(requirementsFile);
}

std::string EditableFolderOf(const char* text, bool namesFile) {
    std::string folder(text);
    if (namesFile) {
        // The text is cut at the last '/' or '\': C:\proj\setup.py becomes C:\proj. Text with no
        // separator is returned whole.
        size_t cut = folder.find_last_of("/\\");
        if (cut != std::string::npos) folder.resize(cut);
    }
    return folder;
}

void ModulePackages::Load(const char* text) {
    pairs_.clear();
    // Lines end at CR or LF, and runs of these are skipped, so both blank lines and CRLF endings
    // work.
    for (const char* line = text; *line;) {
        size_t n = strcspn(line, "\r\n");
        std::string entry(line, n);
        line += n;
        while (*line == '\r' || *line == '\n') line++;
        size_t equals = entry.find('=');
        // Empty lines, lines starting with '#', and lines without '=' are ignored.
        if (entry.empty() || entry[0] == '#' || equals == std::string::npos) continue;
        std::string module = entry.substr(0, equals), package = entry.substr(equals + 1);
        while (!module.empty() && module.back() == ' ') module.pop_back();
        while (!package.empty() && (package[0] == ' ')) package.erase(0, 1);
        while (!package.empty() && package.back() == ' ') package.pop_back();
        // Only trailing spaces are trimmed from the module, while the distribution is trimmed on
        // both sides. A pair is dropped if its module is empty or its distribution fails
        // IsSafePackageSpec.
        if (!module.empty() && IsSafePackageSpec(package.c_str())) pairs_.emplace_back(module, package);
    }
}

std::string ModulePackages::PackageFor(const char* module) const {
    // Only the part before the first '.' is looked up: "cv2.data" searches for "cv2". The first
    // matching pair wins, and with no match "cv2" itself is returned.
    std::string top(module, strcspn(module, "."));
    for (const auto& pair : pairs_)
        if (pair.first == top) return pair.second;
    return top;
}

std::string RebuildCudaSearchPath(const char* oldPath, const char* toolkit, char sep, char pathSep) {
    std::string rebuilt;
    for (const char* p = oldPath;;) {
        const char* end = strchr(p, sep);
        std::string element = end ? std::string(p, end) : std::string(p);
        // Empty entries and any entry containing "cuda" in any case are dropped; each kept entry
        // is followed by sep.
        if (!element.empty() && !ContainsIgnoringCase(element, "cuda")) rebuilt += element + sep;
        if (!end) break;
        p = end + 1;
    }
    std::string base(toolkit);
    std::string s(1, pathSep);
    // For example, old path C:\a;D:\CUDA\bin with toolkit E:\tk, sep ';' and pathSep '\' gives
    // C:\a;E:\tk\bin;E:\tk\libnvvp;E:\tk\extras\CUPTI\lib64.
    rebuilt += base + s + "bin" + sep + base + s + "libnvvp" + sep + base + s + "extras" + s + "CUPTI" + s + "lib64";
    return rebuilt;
}

std::vector<CudaVersion> ListCudaVersions(const char* cudaPath) {
    std::vector<CudaVersion> versions;
    // A path that is too short gives an empty list, and so does a path with no folder separator.
    if (strlen(cudaPath) < 4) return versions;
    std::string parent(cudaPath);
    size_t cut = parent.find_last_of("/\\");
    if (cut == std::string::npos) return versions;
    parent.resize(cut);
    std::vector<std::string> names;
    plat::ListFolder(parent.c_str(), nullptr, 10, &names);
    // Each name listed in the parent folder becomes a version whose path joins the parent, the
    // platform separator and the name.
    for (const std::string& name : names) versions.push_back({name, parent + plat::kSepStr + name});
    return versions;
}
