// Win32 backend: the script catalogue's file operations.
#include "platform/platform.h"

#include <windows.h>

namespace plat {

bool DeleteFileAt(const char* path) { return DeleteFileA(path) != 0; }

bool RemoveEmptyFolder(const char* path) { return RemoveDirectoryA(path) != 0; }

bool ReplaceFileContent(const char* path, const char* data, size_t len) {
    DWORD attributes = GetFileAttributesA(path);
    if (!WriteFileReplacing(path, data, len, false)) return false;
    if (attributes != INVALID_FILE_ATTRIBUTES) SetFileAttributesA(path, attributes);
    return true;
}

}  // namespace plat
