// The catalogue's folder listing, one rule for every host over the backend's
// folder enumeration.
#include <string.h>

#include <algorithm>

#include "platform/platform.h"

namespace plat {

int ListFolder(const char* folder, const char* needle, int maxNames, std::vector<std::string>* names) {
    names->clear();
    std::vector<std::string> folders, files;
    bool listed = ForEachFolderEntry(folder, [&](const FolderEntry& entry) {
        const char* name = entry.name;
        if (entry.isFolder) {
            if (strcmp(name, ".") && strcmp(name, "..")) folders.push_back(name);
        } else if (!entry.isHidden && name[0] != '.' && entry.size > 0 && (!needle || strstr(name, needle))) {
            files.push_back(name);
        }
        return true;
    });
    if (!listed) return -1;
#ifndef CORVANE_WIN32_BACKEND
    // The order of a POSIX folder is arbitrary; Windows lists by name already.
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
#endif
    for (auto* group : {&folders, &files})
        for (std::string& name : *group)
            if (static_cast<int>(names->size()) < maxNames) names->push_back(std::move(name));
    return static_cast<int>(names->size());
}

}  // namespace plat
