#include "pyenv/interpreter.h"

#include <stdio.h>
#include <string.h>

#include "base/app_state.h"
#include "platform/platform.h"
#include "pyenv/python_versions.h"
#include "pyenv/run_environment.h"

static char g_installDrive[3] = "C:";
static char g_interpreterFolder[sizeof g_settings.pypath];

std::atomic<int32_t> g_interpreterReady{0};
std::atomic<int32_t> g_interpreterMissing{0};
FoundInstalls g_foundInstalls;

void ComputeInstallDrive(const char* folder, char drive[3]) {
    drive[0] = 'C';
    for (const char* p = folder; *p; p++) {
        if ((*p >= 'B' && *p <= 'Y') || (*p >= 'b' && *p <= 'y')) {
            drive[0] = *p;
            break;
        }
    }
    drive[1] = ':';
    drive[2] = 0;
}

const char* InstallDrive() { return g_installDrive; }

void SetInstallDrive(const char* currentFolder) { ComputeInstallDrive(currentFolder, g_installDrive); }

const char* InterpreterFolder() { return g_interpreterFolder; }

// The search's own diagnostics ("pypath doesnt exist=", "pyversion not
// found:"). They are not for the user and nothing shows them; the calls mark
// where a developer chasing a search would look.
#if defined(__GNUC__)
__attribute__((format(printf, 1, 2)))
#endif
static void DebugTrace(const char* format, ...) {}

// The folder part of path, keeping its last separator ("/" counts on Windows too).
static void FolderOf(const char* path, char* out, size_t cap) {
    const char* last = strrchr(path, plat::kSep);
    const char* forward = strrchr(path, '/');
    if (forward && (!last || forward > last)) last = forward;
    size_t length = last ? static_cast<size_t>(last - path) + 1 : 0;
    snprintf(out, cap, "%.*s", static_cast<int>(length), path);
}

void AdoptInterpreter(const char* path, const char* versionText) {
    if (path != g_settings.pypath) snprintf(g_settings.pypath, sizeof g_settings.pypath, "%s", path);
    NormalizeVersionText(versionText, g_settings.pyversion, sizeof g_settings.pyversion);
    g_interpreterReady = 1;
    FolderOf(g_settings.pypath, g_interpreterFolder, sizeof g_interpreterFolder);
    SetRunEnvironment(g_settings.pypath, g_baseFolder);
}

static std::string LayoutVersion(const std::string& path) {
    plat::InterpreterLayout layout;
    plat::DescribeInterpreter(path.c_str(), &layout);
    return layout.version;
}

// The interpreter a launcher on PATH stands for (a pyenv shim, say, is a shell
// script whose layout tells nothing), asked of the interpreter itself. Empty
// when it does not answer within a few seconds.
static std::string AskForExecutable(const std::string& path) {
    std::string command = "\"" + path + "\" -c \"import sys; print(sys.executable)\"";
    plat::Child child;
    const char* failedStep;
    uint32_t error;
    std::string answer;
    if (plat::StartChild(command.c_str(), nullptr, &child, &failedStep, &error)) {
        char buffer[1024];
        while (plat::WaitForPipeData(child.stdoutRead, 5000)) {
            size_t n = plat::ReadPipe(child.stdoutRead, buffer, sizeof buffer);
            if (n == 0) break;
            answer.append(buffer, n);
        }
        plat::TerminateChild(child.process, 1);
    }
    plat::ClosePipe(child.stdinWrite);
    plat::ClosePipe(child.stdoutRead);
    plat::ReapChild(&child.process);
    while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.pop_back();
    return plat::CanReadFile(answer.c_str()) ? answer : std::string();
}

InterpreterPlaces CurrentInterpreterPlaces() {
    InterpreterPlaces places;
    places.baseFolder = g_baseFolder;
    places.ownRoot = places.baseFolder;
    if (!places.ownRoot.empty()) places.ownRoot.pop_back();  // the trailing separator
    if (kInterpreterHost.ownFoldersOnInstallDrive) places.ownRoot = InstallDrive();
    if (kInterpreterHost.searchesPath) {
        static char path[32768];
        if (plat::GetEnv("PATH", path, sizeof path)) places.searchPath = path;
        char folder[1024];
        if (plat::GetEnv("PYENV_ROOT", folder, sizeof folder) && folder[0]) places.pyenvRoot = folder;
        else if (plat::GetEnv("HOME", folder, sizeof folder) && folder[0]) places.pyenvRoot = std::string(folder) + "/.pyenv";
        places.systemBin = "/usr/bin";
    }
    return places;
}

int FindFallbackInterpreterIn(const InterpreterPlaces& places) {
    std::vector<InterpreterCandidate> candidates = OwnInterpreterCandidates(places);
    if (kInterpreterHost.searchesPath) {
        std::vector<InterpreterCandidate> onPath = PathInterpreterCandidates(places.searchPath);
        candidates.insert(candidates.end(), onPath.begin(), onPath.end());
    }
    for (const InterpreterCandidate& candidate : candidates) {
        if (!plat::CanReadFile(candidate.path.c_str())) continue;
        std::string path = candidate.path;
        std::string version = candidate.versionText.empty() ? LayoutVersion(path) : candidate.versionText;
        if (version.empty() && kInterpreterHost.searchesPath) {
            std::string real = AskForExecutable(path);
            if (!real.empty()) {
                path = real;
                version = LayoutVersion(path);
            }
        }
        AdoptInterpreter(path.c_str(), version.c_str());
        return 1;
    }
    DebugTrace("pypath doesnt exist=%s", candidates.back().path.c_str());
    g_interpreterMissing = 1;
    g_interpreterReady = 0;
    return 0;
}

int FindFallbackInterpreter() { return FindFallbackInterpreterIn(CurrentInterpreterPlaces()); }

// Adopts pypath again with the version its installation tells, if it tells one.
// A Windows interpreter sits beside python3XY.dll (the last such name listed
// wins); elsewhere its prefix keeps lib/pythonX.Y.
static void AdoptVersionOfInstallation() {
    if (kInterpreterHost.versionFromLayout) {
        std::string version = LayoutVersion(g_settings.pypath);
        if (!version.empty()) AdoptInterpreter(g_settings.pypath, version.c_str());
        return;
    }
    char folder[sizeof g_settings.pypath];
    FolderOf(g_settings.pypath, folder, sizeof folder);
    std::vector<std::string> names;
    plat::ListFolder(folder, ".dll", 90, &names);
    std::string version;
    for (const std::string& name : names)
        if (VersionFromDllName(name.c_str(), &version)) AdoptInterpreter(g_settings.pypath, version.c_str());
}

int CheckInterpreterVersionIn(const InterpreterPlaces& places) {
    if (!plat::CanReadFile(g_settings.pypath)) FindFallbackInterpreterIn(places);
    if (plat::CanReadFile(g_settings.pypath)) AdoptVersionOfInstallation();
    if (g_settings.pyversion[0]) return 1;
    // The program's own folders tell the version by their names.
    for (const InterpreterCandidate& own : OwnInterpreterCandidates(places)) {
        if (own.path == g_settings.pypath) {
            AdoptInterpreter(g_settings.pypath, own.versionText.c_str());
            return 1;
        }
    }
    snprintf(g_settings.pyversion, sizeof g_settings.pyversion, "Ukn");
    DebugTrace("pyversion not found:%s", g_settings.pypath);
    return 1;
}

int CheckInterpreterVersion() { return CheckInterpreterVersionIn(CurrentInterpreterPlaces()); }

// The label of an interpreter named by a folder (a listed one, one on PATH):
// its layout's version where the host reads versions there, else the last
// characters of the folder that holds it.
static std::string ListedLabel(const std::string& path) {
    std::string version = kInterpreterHost.versionFromLayout ? LayoutVersion(path) : "";
    if (!version.empty()) return version;
    char folder[1024];
    FolderOf(path.c_str(), folder, sizeof folder);
    if (size_t length = strlen(folder)) folder[length - 1] = 0;  // the separator
    return FolderTailLabel(folder);
}

// The user's own list: one folder per line, never written by the program.
static void AddListedInstalls(const std::string& baseFolder, FoundInstalls* found) {
    char file[1024];
    plat::ComposePath(file, sizeof file, baseFolder.c_str(), "settings/pythoninstalls.txt");
    FILE* f = fopen(file, "rb");
    if (!f) return;
    char line[500];
    while (fgets(line, 499, f)) {  // at most 498 characters; a longer line goes on as the next
        TrimLineEnd(line);
        std::string path = ListedInterpreter(line);
        if (plat::CanReadFile(path.c_str())) found->Add(path.c_str(), ListedLabel(path).c_str());
    }
    fclose(f);
}

// Virtual environments in the base folder (the one the package manager makes
// among them): subfolders with a pyvenv.cfg and an interpreter.
static void AddVirtualEnvironments(const std::string& baseFolder, FoundInstalls* found) {
    std::vector<std::string> names;
    plat::ListFolder(baseFolder.c_str(), nullptr, 90, &names);
    for (const std::string& name : names) {
        std::string folder = baseFolder + name;
        std::string config = folder + plat::kSepStr + "pyvenv.cfg";
        std::string path = BesideInterpreter(baseFolder, name.c_str());
        if (plat::CanReadFile(config.c_str()) && plat::CanReadFile(path.c_str()))
            found->Add(path.c_str(), (ListedLabel(path) + " venv").c_str());
    }
}

// pyenv's versions and the system's pythonX.Y, newest names last as listed.
static void AddHostInstalls(const InterpreterPlaces& places, FoundInstalls* found) {
    std::vector<std::string> names;
    if (!places.pyenvRoot.empty()) {
        std::string versions = places.pyenvRoot + plat::kSepStr + "versions";
        plat::ListFolder(versions.c_str(), nullptr, 90, &names);
        for (const std::string& name : names) {
            std::string path = BesideInterpreter(versions + plat::kSepStr, name.c_str());
            if (plat::CanReadFile(path.c_str())) found->Add(path.c_str(), ListedLabel(path).c_str());
        }
    }
    if (!places.systemBin.empty()) {
        plat::ListFolder(places.systemBin.c_str(), "python3.", 900, &names);
        for (const std::string& name : names) {
            unsigned minor;
            char rest;
            if (sscanf(name.c_str(), "python3.%u%c", &minor, &rest) != 1) continue;  // python3.11, not python3.11-config
            std::string path = places.systemBin + plat::kSepStr + name;
            found->Add(path.c_str(), ListedLabel(path).c_str());
        }
    }
}

int SearchInstallsIn(const InterpreterPlaces& places, FoundInstalls* found) {
    found->Clear();
    // The closing row is probed too: its folder is plain "Pythonz".
    for (const InstallerRow& row : kPythonVersions) {
        std::string path = OwnFolderInterpreter(places.ownRoot, row.code);
        if (plat::CanReadFile(path.c_str())) found->Add(path.c_str(), row.version);
    }
    std::vector<std::string> names;
    plat::ListFolder(places.baseFolder.c_str(), "Python", 90, &names);
    for (const std::string& name : names) {
        if (name.find("Python") == std::string::npos) continue;
        std::string path = BesideInterpreter(places.baseFolder, name.c_str());
        if (plat::CanReadFile(path.c_str())) found->Add(path.c_str(), BesideLabel(name.c_str()).c_str());
    }
    AddListedInstalls(places.baseFolder, found);
    if (kInterpreterHost.searchesPath) {
        AddVirtualEnvironments(places.baseFolder, found);
        for (const InterpreterCandidate& onPath : PathInterpreterCandidates(places.searchPath))
            if (plat::CanReadFile(onPath.path.c_str()))
                found->Add(onPath.path.c_str(), ListedLabel(onPath.path).c_str());
        AddHostInstalls(places, found);
    }
    return found->count;
}

int SearchInstalls() { return SearchInstallsIn(CurrentInterpreterPlaces(), &g_foundInstalls); }
