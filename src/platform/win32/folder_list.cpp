// Win32 backend: folder listing and the existence test.
#include "platform/platform.h"

#include <windows.h>
#include <string.h>

namespace plat {

bool CanReadFile(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    // Another program may hold the file open for writing; reading it is still allowed.
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

int ListFolder(const char* folder, const char* needle, int maxNames, std::vector<std::string>* names) {
    names->clear();
    std::string pattern = folder;
    if (!pattern.empty() && pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
    pattern += "*.*";
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : -1;  // an empty drive root
    std::vector<std::string> folders, files;
    do {
        const char* name = found.cFileName;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (strcmp(name, ".") && strcmp(name, "..")) folders.push_back(name);
        } else if (!(found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) && name[0] != '.' &&
                   (found.nFileSizeHigh || found.nFileSizeLow) && (!needle || strstr(name, needle))) {
            files.push_back(name);
        }
    } while (FindNextFileA(search, &found));
    FindClose(search);
    for (auto* group : {&folders, &files})
        for (std::string& name : *group)
            if (static_cast<int>(names->size()) < maxNames) names->push_back(std::move(name));
    return static_cast<int>(names->size());
}

}  // namespace plat
