// POSIX backend: an interpreter's layout. A python3 lives in PREFIX/bin and
// keeps its library in PREFIX/lib/pythonX.Y; Debian's system interpreter keeps
// packages in PREFIX/lib/python3/dist-packages instead of site-packages.
#include <dirent.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>

#include "platform/platform.h"

namespace plat {

static bool VersionFromName(const char* name, char* version, size_t cap) {
    unsigned major, minor;
    if (sscanf(name, "python%u.%u", &major, &minor) != 2) return false;
    snprintf(version, cap, "%u.%u", major, minor);
    return true;
}

// The newest lib/pythonX.Y folder of a prefix, for interpreters whose file name
// carries no version (a venv's "python3" copy, say).
static bool VersionFromLibFolder(const char* prefix, char* version, size_t cap) {
    std::string lib = std::string(prefix) + "/lib";
    DIR* dir = opendir(lib.c_str());
    if (!dir) return false;
    unsigned bestMajor = 0, bestMinor = 0;
    while (dirent* e = readdir(dir)) {
        unsigned major, minor;
        char rest;
        if (sscanf(e->d_name, "python%u.%u%c", &major, &minor, &rest) == 2 &&
            (major > bestMajor || (major == bestMajor && minor > bestMinor))) {
            bestMajor = major;
            bestMinor = minor;
        }
    }
    closedir(dir);
    if (!bestMajor) return false;
    snprintf(version, cap, "%u.%u", bestMajor, bestMinor);
    return true;
}

void DescribeInterpreter(const char* pypath, InterpreterLayout* layout) {
    *layout = {};
    const char* slash = strrchr(pypath, '/');
    size_t folderLength = slash ? static_cast<size_t>(slash - pypath) + 1 : 0;
    snprintf(layout->folder, sizeof layout->folder, "%.*s", static_cast<int>(folderLength), pypath);
    snprintf(layout->scripts, sizeof layout->scripts, "%s", layout->folder);

    char real[PATH_MAX];
    if (!realpath(pypath, real)) snprintf(real, sizeof real, "%s", pypath);
    char* realSlash = strrchr(real, '/');
    const char* realName = realSlash ? realSlash + 1 : real;
    char prefix[PATH_MAX];
    snprintf(prefix, sizeof prefix, "%.*s", static_cast<int>(realSlash ? realSlash - real : 0), real);
    if (char* bin = strrchr(prefix, '/')) *bin = 0;  // PREFIX/bin -> PREFIX
    if (!VersionFromName(realName, layout->version, sizeof layout->version) &&
        !VersionFromLibFolder(prefix, layout->version, sizeof layout->version))
        return;

    std::string lib = std::string(prefix) + "/lib/python" + layout->version;
    std::string site = lib + "/site-packages";
    // A virtual environment's python3 links to its base interpreter: the
    // standard library is the base's, the packages are the environment's own.
    std::string venvPrefix(layout->folder);
    if (!venvPrefix.empty()) venvPrefix.pop_back();                    // PREFIX/bin
    venvPrefix.resize(venvPrefix.rfind('/') == std::string::npos ? 0 : venvPrefix.rfind('/'));  // PREFIX
    struct stat cfg;
    if (!venvPrefix.empty() && stat((venvPrefix + "/pyvenv.cfg").c_str(), &cfg) == 0)
        site = venvPrefix + "/lib/python" + layout->version + "/site-packages";
    struct stat st;
    if (stat(site.c_str(), &st) != 0) {
        std::string debian = std::string(prefix) + "/lib/python3/dist-packages";
        if (stat(debian.c_str(), &st) == 0) site = debian;
    }
    snprintf(layout->lib, sizeof layout->lib, "%.*s", static_cast<int>(sizeof layout->lib - 1), lib.c_str());
    snprintf(layout->sitePackages, sizeof layout->sitePackages, "%.*s",
             static_cast<int>(sizeof layout->sitePackages - 1), site.c_str());
}

}  // namespace plat
