/*
 * Downloads one URL into a newly created file through WinInet, which is loaded late and may be
 * absent. It reports the server's Content-Length and counts bytes into the shared transfer
 * progress. On Windows builds the steps run in order: open a session, open the URL, refuse an
 * error status, read the length, create the file, then copy pieces until a read returns nothing.
 * RAII holders close the handles on every exit. Other hosts get a stub that fails with a message
 * naming the URL.
 */
#include "installers/installer_fetch.h"

#include <stdio.h>

#include "online/transfer_progress.h"
#include "platform/platform.h"

#ifdef CORVANE_WIN32_BACKEND
#include <windows.h>

#include "platform/win32/handle.h"
#include "platform/win32/late_libraries.h"

namespace {

// Closes a WinInet handle when it leaves scope. Because request is declared after internet, the
// request handle is closed before the session handle.
struct InternetHandle {
    HINTERNET handle;
    ~InternetHandle() {
        if (handle) plat::WinInet().InternetCloseHandle(handle);
    }
};

// Reads GetLastError before ErrorText or snprintf can change it, then writes "what failed (code)
// text" into error.
void Describe(const char* what, char* error, size_t cap) {
    DWORD code = GetLastError();
    char text[300] = "";
    plat::ErrorText(code, text, sizeof text);
    snprintf(error, cap, "%s failed (%lu) %s", what, static_cast<unsigned long>(code), text);
}

}  // namespace

bool FetchInstallerFile(const char* url, const char* path, long long* announcedSize, char* error, size_t cap) {
    *announcedSize = -1;
    const plat::WinInetFunctions& net = plat::WinInet();
    if (!net.loaded) {
        Describe("Loading wininet.dll", error, cap);
        return false;
    }
    // A direct connection is tried first. Only when that session cannot be opened is a second one
    // made with the system's preconfigured settings.
    InternetHandle internet{net.InternetOpenA("imaged", INTERNET_OPEN_TYPE_DIRECT, nullptr, nullptr, 0)};
    if (!internet.handle)
        internet.handle = net.InternetOpenA("newt", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!internet.handle) {
        Describe("InternetOpen", error, cap);
        return false;
    }
    // Clears the last error, so a code Describe reports after InternetOpenUrl comes from that
    // call.
    SetLastError(0);
    InternetHandle request{net.InternetOpenUrlA(internet.handle, url, nullptr, 0,
                                                INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_RELOAD, 0)};
    if (!request.handle) {
        Describe("InternetOpenUrl", error, cap);
        return false;
    }
    DWORD status = 0, size = sizeof status, index = 0;
    // Only a status of 400 or more is refused. When the status cannot be queried, the download
    // goes on.
    if (net.HttpQueryInfoA(request.handle, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, &index) &&
        status >= 400) {
        snprintf(error, cap, "the server answered HTTP status %lu", static_cast<unsigned long>(status));
        return false;
    }
    char lengthText[32] = "";
    size = sizeof lengthText;
    index = 0;
    // Content-Length arrives as text. When the header is absent or cannot be read, announcedSize
    // stays -1.
    if (net.HttpQueryInfoA(request.handle, HTTP_QUERY_CONTENT_LENGTH, lengthText, &size, &index))
        *announcedSize = _strtoi64(lengthText, nullptr, 10);

    // CREATE_NEW: a file or link planted under this name is never written through.
    plat::OwnedHandle owned(CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    HANDLE file = owned.Get();
    if (!owned) {
        Describe("CreateFile", error, cap);
        return false;
    }
    // Progress restarts at zero and grows by each piece written. At the end it becomes the idle or
    // the failed marker, so watchers can tell how the transfer ended.
    g_transferProgress = 0;
    static const DWORD kPiece = 18024;
    // Because the buffer is static, it stays off the stack; because it is thread_local, fetches on
    // different threads do not share it.
    static thread_local char piece[kPiece];
    bool ok = true;
    for (;;) {
        DWORD got = 0, written = 0;
        if (!net.InternetReadFile(request.handle, piece, kPiece, &got)) {
            Describe("InternetReadFile", error, cap);
            ok = false;
            break;
        }
        if (got == 0) break;
        if (!WriteFile(file, piece, got, &written, nullptr) || written != got) {
            Describe("WriteFile", error, cap);
            ok = false;
            break;
        }
        g_transferProgress += static_cast<int32_t>(got);
    }
    owned.Close();
    g_transferProgress = ok ? kTransferIdle : kTransferFailed;
    return ok;
}

#else

bool FetchInstallerFile(const char* url, const char*, long long* announcedSize, char* error, size_t cap) {
    *announcedSize = -1;
    snprintf(error, cap, "installers for Windows are not fetched on this host (%s)", url);
    return false;
}

#endif
