// The package manager's texts and decisions that need no window: pip command
// lines, reading pip's answers, which distribution provides a module, and the
// CUDA search path.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

// The command that makes pip list a package's versions: it asks for one that
// does not exist, and pip answers with those it knows. The form depends on pip.
std::string VersionProbeCommand(double pipVersion, const char* pypath, const char* name);

enum class ProbeAnswer { Versions, AlreadySatisfied, NotFound, ExternallyManaged };
// Reads pip's answer to the probe into versions (at most 201, each cut to 167
// characters). A package the index does not know ("from versions: none") is
// NotFound.
ProbeAnswer ReadVersionProbe(const char* output, std::vector<std::string>* versions);
// The list after "from versions:", up to ")".
std::vector<std::string> ParseVersionList(const char* afterMarker);

// pip refused because the interpreter is managed by the system (PEP 668).
bool IsExternallyManagedRefusal(const char* output);

// Names a package manager may pass on a command line: letters, digits and
// ". _ - + = < > ! ~ [ ] ," (a requirement spec), nothing a shell would read.
bool IsSafePackageSpec(const char* spec);

std::string InstallSpecCommand(const char* pypath, const char* spec);   // forced, no dependencies
std::string FreshInstallCommand(const char* pypath, const char* name);  // latest, with dependencies
std::string UninstallCommand(const char* pypath, const char* name);
std::string EditableInstallCommand(const char* pypath, const char* folder, const char* extras);
std::string RequirementsInstallCommand(const char* pypath, const char* requirementsFile);
// A local folder for an editable install: a file's folder, or the folder itself.
std::string EditableFolderOf(const char* text, bool namesFile);

// Import names that differ from the distribution that provides them, as
// "module=distribution" lines (settings/module_packages.txt).
class ModulePackages {
public:
    void Load(const char* text);
    // The distribution for a module: the table's, else the module's top-level name.
    std::string PackageFor(const char* module) const;

private:
    std::vector<std::pair<std::string, std::string>> pairs_;
};

// The search path with every entry that mentions CUDA (any case) dropped and
// the chosen toolkit's folders appended; sep is the host's list separator.
std::string RebuildCudaSearchPath(const char* oldPath, const char* toolkit, char sep, char pathSep);

// The toolkit versions beside the one CUDA_PATH names: the entries of its parent
// folder (at most 10), as name and full path. None when cudaPath is shorter
// than 4 characters.
struct CudaVersion {
    std::string name;
    std::string path;
};
std::vector<CudaVersion> ListCudaVersions(const char* cudaPath);
