// Win32 backend: the existence test of a file.
#include "platform/platform.h"
#include "platform/win32/handle.h"

#include <windows.h>
#include <string.h>

namespace plat {

bool CanReadFile(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    // Another program may hold the file open for writing; reading it is still allowed.
    OwnedHandle file(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(file);
}

}  // namespace plat
