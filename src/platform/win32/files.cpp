// Win32 backend: folders and files.
#include "platform/platform.h"
#include "platform/win32/handle.h"

#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace plat {

bool GetCurrentFolder(char* out, size_t cap) {
    DWORD n = GetCurrentDirectoryA(static_cast<DWORD>(cap), out);
    return n > 0 && n < cap;
}

bool SetCurrentFolder(const char* path) { return SetCurrentDirectoryA(path) != 0; }

bool MakeFolder(const char* path) {
    return CreateDirectoryA(path, nullptr) || (GetLastError() == ERROR_ALREADY_EXISTS && IsFolder(path));
}

bool IsFolder(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

uint32_t FileCreationStamp(const char* path) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return 0;
    return data.ftCreationTime.dwLowDateTime;
}

static bool WriteAll(HANDLE file, const char* data, size_t len) {
    while (len > 0) {
        DWORD chunk = len > 0x10000000 ? 0x10000000 : static_cast<DWORD>(len), written = 0;
        if (!WriteFile(file, data, chunk, &written, nullptr)) return false;
        data += written;
        len -= written;
    }
    return true;
}

bool WriteFileReplacing(const char* path, const char* data, size_t len, bool text) {
    // The new file gets a name nothing else has: CREATE_NEW refuses whatever
    // stands at a name (a planted link included), and another name is tried.
    const char* slash = strrchr(path, '\\');
    const char* forward = strrchr(path, '/');
    if (forward > slash) slash = forward;
    int folderLength = slash ? static_cast<int>(slash - path + 1) : 0;
    static LONG counter;
    char temp[MAX_PATH + 32];
    OwnedHandle owned;
    for (int attempt = 0; attempt < 64 && !owned; attempt++) {
        unsigned tag = GetTickCount() ^ (GetCurrentProcessId() << 16) ^ static_cast<unsigned>(InterlockedIncrement(&counter));
        if (snprintf(temp, sizeof temp, "%.*s.cvsave-%08x", folderLength, path, tag) >= static_cast<int>(sizeof temp))
            return false;
        owned = OwnedHandle(CreateFileA(temp, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!owned && GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    if (!owned) return false;
    HANDLE file = owned.Get();
    bool ok = true;
    if (text) {  // text mode: every "\n" goes to disk as "\r\n"
        size_t start = 0;
        for (size_t i = 0; ok && i <= len; i++) {
            if (i == len || data[i] == '\n') {
                ok = WriteAll(file, data + start, i - start) && (i == len || WriteAll(file, "\r\n", 2));
                start = i + 1;
            }
        }
    } else {
        ok = WriteAll(file, data, len);
    }
    ok = FlushFileBuffers(file) && ok;
    ok = owned.Close() && ok;  // the rename needs the file closed
    if (ok && MoveFileExA(temp, path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return true;
    DWORD saved = GetLastError();
    DeleteFileA(temp);
    SetLastError(saved);
    return false;
}

bool WritePrivateFileReplacing(const char* path, const char* data, size_t len, bool text) {
    return WriteFileReplacing(path, data, len, text);
}

}  // namespace plat

namespace plat {

void DescribeInterpreter(const char* pypath, InterpreterLayout* layout) {
    *layout = {};
    const char* slash = strrchr(pypath, '\\');
    const char* forward = strrchr(pypath, '/');
    if (forward > slash) slash = forward;
    size_t folderLength = slash ? static_cast<size_t>(slash - pypath) + 1 : 0;
    snprintf(layout->folder, sizeof layout->folder, "%.*s", static_cast<int>(folderLength), pypath);
    snprintf(layout->scripts, sizeof layout->scripts, "%sScripts\\", layout->folder);
    snprintf(layout->lib, sizeof layout->lib, "%sLib", layout->folder);
    snprintf(layout->sitePackages, sizeof layout->sitePackages, "%sLib\\site-packages", layout->folder);
}

}  // namespace plat
