// POSIX backend: folder listing and the existence test.
#include "platform/platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace plat {

bool CanReadFile(const char* path) {
    // open() succeeds on a folder too, so the kind is checked on what was opened.
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool file = fstat(fd, &st) == 0 && !S_ISDIR(st.st_mode);
    close(fd);
    return file;
}

int ListFolder(const char* folder, const char* needle, int maxNames, std::vector<std::string>* names) {
    names->clear();
    DIR* dir = opendir(folder);
    if (!dir) return -1;
    int dirFd = dirfd(dir);
    std::vector<std::string> folders, files;
    while (dirent* e = readdir(dir)) {
        const char* name = e->d_name;
        if (!strcmp(name, ".") || !strcmp(name, "..")) continue;
        struct stat st;  // follows links, so a link to a folder lists as a folder
        if (fstatat(dirFd, name, &st, 0) != 0) continue;
        if (S_ISDIR(st.st_mode))
            folders.push_back(name);
        else if (name[0] != '.' && st.st_size > 0 && (!needle || strstr(name, needle)))
            files.push_back(name);
    }
    closedir(dir);
    std::sort(folders.begin(), folders.end());
    std::sort(files.begin(), files.end());
    for (auto* group : {&folders, &files})
        for (std::string& name : *group)
            if (static_cast<int>(names->size()) < maxNames) names->push_back(std::move(name));
    return static_cast<int>(names->size());
}

}  // namespace plat
