#include "pyenv/interpreter_rules.h"

#include <stdio.h>
#include <string.h>

#include "platform/platform.h"
#include "pyenv/python_versions.h"

// Where interpreters live, decided once per host. Windows keeps python.exe in
// the folder its installer made. On Linux an install prefix keeps python3 in
// bin/, and a folder that holds python3 itself (a line of pythoninstalls.txt, a
// PATH entry) is named directly, the way `dirname $(which python3)` prints it.
//
// | what                     | Windows                           | Linux                            |
// |--------------------------|-----------------------------------|----------------------------------|
// | the own folder of a code | <drive>\Python<code>z\python.exe  | <base>/Python<code>z/bin/python3 |
// | the base folder's 3.11   | <base>Python311\python.exe        | <base>Python311/bin/python3      |
// | a folder beside the      | <base>\<name>\python.exe          | <base><name>/bin/python3         |
// |   program                |   (the doubled separator is kept) |                                  |
// | a listed folder          | <folder>\python.exe               | <folder>/python3                 |
// | version text             | python3XY.dll beside python.exe   | lib/pythonX.Y of its prefix      |
// | label of a listed folder | its last three characters         | the layout's version, else as on |
// |                          |                                   |   Windows                        |
// | last resort              | none                              | python3 in the PATH folders; the |
// |                          |                                   |   install list shows them too    |
//
// The own folders sit on the install drive on Windows; a Linux path has no
// drive, so they sit in the base folder.
#ifdef CORVANE_WIN32_BACKEND
const InterpreterHostPolicy kInterpreterHost = {
    true, "%s\\Python%sz\\python.exe", "%sPython311\\python.exe", "%s\\%s\\python.exe", "%s\\python.exe",
    false, false,
};
#else
const InterpreterHostPolicy kInterpreterHost = {
    false, "%s/Python%sz/bin/python3", "%sPython311/bin/python3", "%s%s/bin/python3", "%s/python3",
    true, true,
};
#endif

static std::string Format(const char* format, const char* a, const char* b = "") {
    int length = snprintf(nullptr, 0, format, a, b);
    std::string text(static_cast<size_t>(length), '\0');
    snprintf(&text[0], text.size() + 1, format, a, b);
    return text;
}

std::string OwnFolderInterpreter(const std::string& ownRoot, const char* code) {
    return Format(kInterpreterHost.ownFolderFormat, ownRoot.c_str(), code);
}

std::string BesideInterpreter(const std::string& baseFolder, const char* name) {
    return Format(kInterpreterHost.besideFormat, baseFolder.c_str(), name);
}

std::string ListedInterpreter(const char* folder) { return Format(kInterpreterHost.listedFormat, folder); }

std::vector<InterpreterCandidate> OwnInterpreterCandidates(const InterpreterPlaces& places) {
    std::vector<InterpreterCandidate> candidates;
    candidates.push_back({Format(kInterpreterHost.baseFolderFormat, places.baseFolder.c_str()), "311"});
    for (int row = kFallbackFirstRow; row >= kFallbackLastRow; row--) {
        const char* code = kPythonVersions[row].code;
        candidates.push_back({OwnFolderInterpreter(places.ownRoot, code), code});
    }
    return candidates;
}

std::vector<InterpreterCandidate> PathInterpreterCandidates(const std::string& searchPath) {
    std::vector<InterpreterCandidate> candidates;
    size_t start = 0;
    while (start <= searchPath.size()) {
        size_t end = searchPath.find(plat::kListSep, start);
        if (end == std::string::npos) end = searchPath.size();
        std::string folder = searchPath.substr(start, end - start);
        while (folder.size() > 1 && folder.back() == plat::kSep) folder.pop_back();
        // An empty or relative entry means a folder relative to the current one,
        // which the program changes as the user browses: not a stable interpreter.
        if (!folder.empty() && folder[0] == plat::kSep) candidates.push_back({ListedInterpreter(folder.c_str()), ""});
        start = end + 1;
    }
    return candidates;
}

static bool IsBlankOrLineEnd(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

void NormalizeVersionText(const char* text, char* out, size_t cap) {
    std::string version = text + strcspn(text, "234");
    while (!version.empty() && IsBlankOrLineEnd(version.back())) version.pop_back();
    if (!version.empty() && (version.size() < 2 || version[1] != '.')) version.insert(1, ".");
    snprintf(out, cap, "%s", version.c_str());
}

bool VersionFromDllName(const char* name, std::string* versionText) {
    if (!strstr(name, "python")) return false;
    std::string stem(name, strcspn(name, "."));
    if (stem.size() <= strlen("python3")) return false;
    *versionText = stem.substr(6);
    return true;
}

std::string BesideLabel(const char* name) { return strlen(name) > 6 ? name + 6 : ""; }

std::string FolderTailLabel(const char* folder) {
    size_t length = strlen(folder);
    return length > 3 ? folder + length - 3 : folder;
}

void TrimLineEnd(char* line) {
    size_t length = strlen(line);
    while (length > 0 && IsBlankOrLineEnd(line[length - 1])) line[--length] = 0;
}

void FoundInstalls::Clear() { memset(this, 0, sizeof *this); }

bool FoundInstalls::Contains(const char* candidate) const {
    for (int i = 0; i < count; i++)
        if (!strcmp(path[i], candidate)) return true;
    return false;
}

bool FoundInstalls::Add(const char* candidate, const char* candidateLabel) {
    // A cut path would name another file, so a path too long is left out whole.
    if (count >= kFoundInstallsCapacity || strlen(candidate) >= sizeof path[0] || Contains(candidate)) return false;
    snprintf(path[count], sizeof path[count], "%s", candidate);
    snprintf(label[count], sizeof label[count], "%s", candidateLabel);
    count++;
    return true;
}
