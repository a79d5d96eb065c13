// Win32 backend: folder enumeration with kind, size and time of every entry,
// and the catalogue's "r+" opening rule.
#include "platform/platform.h"
#include "platform/win32/handle.h"

#include <windows.h>
#include <errno.h>
#include <stdio.h>
#include <string.h>

namespace plat {

// FILETIME counts 100-nanosecond steps since 1601; this many seconds lie
// between 1601 and 1970.
constexpr int64_t kSecondsFrom1601To1970 = 11644473600LL;

static int64_t UnixSeconds(const FILETIME& time) {
    uint64_t ticks = (static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    return static_cast<int64_t>(ticks / 10000000) - kSecondsFrom1601To1970;
}

static FolderEntry DescribeEntry(const WIN32_FIND_DATAA& found) {
    FolderEntry entry = {};
    entry.name = found.cFileName;
    entry.isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    entry.isHidden = (found.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
    if (!entry.isFolder) entry.size = (static_cast<uint64_t>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
    entry.modified = UnixSeconds(found.ftLastWriteTime);
    return entry;
}

bool ForEachFolderEntry(const char* folder, FolderVisitor visit, void* context) {
    char pattern[1024];
    size_t length = strlen(folder);
    bool endsWithSeparator = length > 0 && (folder[length - 1] == '\\' || folder[length - 1] == '/');
    if (snprintf(pattern, sizeof pattern, "%s%s*.*", folder, endsWithSeparator ? "" : "\\") >=
        static_cast<int>(sizeof pattern))
        return false;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA(pattern, &found);
    if (search == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND;  // an empty drive root
    do {
        if (!visit(DescribeEntry(found), context)) break;
    } while (FindNextFileA(search, &found));
    FindClose(search);
    return true;
}

FILE* OpenTextForUpdate(const char* path) {
    // Windows refuses to open a read-only file for writing, but Wine run by
    // root opens it: the attribute is tested here so the rule holds there too.
    DWORD attributes = GetFileAttributesA(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY)) {
        errno = EACCES;
        return nullptr;
    }
    return fopen(path, "r+");
}

bool IdentifyFolder(const char* path, FolderIdentity* identity) {
    // A folder opens only with backup semantics; links and junctions are followed.
    OwnedHandle folder(CreateFileA(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION information;
    if (!folder || !GetFileInformationByHandle(folder.Get(), &information)) return false;
    *identity = {information.dwVolumeSerialNumber,
                 (static_cast<uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow};
    return true;
}

}  // namespace plat
