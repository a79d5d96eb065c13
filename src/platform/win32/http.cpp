// Win32 backend: HTTP transfers through WinINet, MD5 through BCrypt.
#include "platform/platform.h"
#include "platform/win32/late_libraries.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>

namespace plat {

struct HttpSessionHandle {
    HINTERNET internet;
};

// WinINet's error numbers have their texts in wininet.dll, not in the system table.
static void Fail(HttpFailure* failure, HttpStage stage, DWORD code, const char* what) {
    if (!failure) return;
    failure->stage = stage;
    failure->code = code;
    char text[400] = "";
    DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    HMODULE wininet = GetModuleHandleA("wininet.dll");
    if (code >= INTERNET_ERROR_BASE && code <= INTERNET_ERROR_LAST && wininet) {
        flags = FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS;
    }
    if (code && FormatMessageA(flags, wininet, code, 0, text, sizeof text, nullptr)) {
        size_t n = strlen(text);
        while (n && (text[n - 1] == '\r' || text[n - 1] == '\n' || text[n - 1] == ' ')) text[--n] = 0;
    }
    if (text[0])
        snprintf(failure->text, sizeof failure->text, "%s: %s (%lu)", what, text, static_cast<unsigned long>(code));
    else
        snprintf(failure->text, sizeof failure->text, "%s (%lu)", what, static_cast<unsigned long>(code));
}

HttpSessionHandle* OpenHttpSession(const char* agent, bool systemProxy, HttpFailure* failure) {
    const WinInetFunctions& net = WinInet();
    if (!net.loaded) {
        Fail(failure, HttpStage::Session, GetLastError(), "wininet.dll could not be loaded");
        return nullptr;
    }
    DWORD access = systemProxy ? INTERNET_OPEN_TYPE_PRECONFIG : INTERNET_OPEN_TYPE_DIRECT;
    HINTERNET internet = net.InternetOpenA(agent, access, nullptr, nullptr, 0);
    if (!internet) {
        Fail(failure, HttpStage::Session, GetLastError(), "InternetOpen");
        return nullptr;
    }
    return new HttpSessionHandle{internet};
}

void CloseHttpSession(HttpSessionHandle* session) {
    if (!session) return;
    WinInet().InternetCloseHandle(session->internet);  // loaded: the session was opened with it
    delete session;
}

static DWORD QueryNumber(HINTERNET request, DWORD what, bool* present) {
    const WinInetFunctions& net = WinInet();
    DWORD value = 0, size = sizeof value, index = 0;
    *present = net.HttpQueryInfoA(request, what | HTTP_QUERY_FLAG_NUMBER, &value, &size, &index) != 0;
    return value;
}

// Opens url; an error status counts as a failure to open, with nothing delivered.
static HINTERNET OpenAddress(HttpSessionHandle* session, const char* url, HttpFailure* failure) {
    const WinInetFunctions& net = WinInet();
    SetLastError(0);
    // Certificates are verified: no INTERNET_FLAG_IGNORE_CERT_* flag is ever passed.
    HINTERNET request = net.InternetOpenUrlA(session->internet, url, nullptr, 0,
                                             INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_RELOAD, 0);
    if (!request) {
        Fail(failure, HttpStage::Open, GetLastError(), "InternetOpenUrl");
        return nullptr;
    }
    bool present = false;
    DWORD status = QueryNumber(request, HTTP_QUERY_STATUS_CODE, &present);
    if (present && status >= 400) {
        if (failure) {
            failure->stage = HttpStage::Open;
            failure->code = status;
            snprintf(failure->text, sizeof failure->text, "HTTP status %lu", static_cast<unsigned long>(status));
        }
        net.InternetCloseHandle(request);
        return nullptr;
    }
    return request;
}

bool HttpGet(HttpSessionHandle* session, const char* url, HttpBodySink sink, void* context, HttpFailure* failure) {
    const WinInetFunctions& net = WinInet();
    if (!session) {
        Fail(failure, HttpStage::Open, 0, "no session");
        return false;
    }
    HINTERNET request = OpenAddress(session, url, failure);
    if (!request) return false;
    bool announced = false;
    DWORD expected = QueryNumber(request, HTTP_QUERY_CONTENT_LENGTH, &announced);
    static const DWORD kPiece = 18024;
    char* piece = static_cast<char*>(malloc(kPiece));
    uint64_t total = 0;
    bool ok = piece != nullptr;
    if (!ok) Fail(failure, HttpStage::Read, ERROR_NOT_ENOUGH_MEMORY, "buffer");
    while (ok) {
        DWORD got = 0;
        if (!net.InternetReadFile(request, piece, kPiece, &got)) {
            Fail(failure, HttpStage::Read, GetLastError(), "InternetReadFile");
            ok = false;
        } else if (got == 0) {
            break;
        } else if (sink && !sink(piece, got, context)) {
            if (failure) {
                failure->stage = HttpStage::Read;
                failure->code = 0;
                snprintf(failure->text, sizeof failure->text, "the receiver refused the body");
            }
            ok = false;
        } else {
            total += got;
        }
    }
    // WinINet ends a body cut short like a whole one: the announced length tells them apart.
    if (ok && announced && total != expected) {
        if (failure) {
            failure->stage = HttpStage::Read;
            failure->code = 0;
            snprintf(failure->text, sizeof failure->text, "the body ended after %llu of %lu bytes",
                     static_cast<unsigned long long>(total), static_cast<unsigned long>(expected));
        }
        ok = false;
    }
    free(piece);
    net.InternetCloseHandle(request);
    return ok;
}

// Splits url into its parts for the connect-and-request road that a POST takes.
bool HttpPostForm(HttpSessionHandle* session, const char* url, const char* body, HttpFailure* failure) {
    const WinInetFunctions& net = WinInet();
    if (!session) {
        Fail(failure, HttpStage::Open, 0, "no session");
        return false;
    }
    char host[256] = "", path[2048] = "";
    URL_COMPONENTSA parts = {};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    parts.dwHostNameLength = sizeof host;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = sizeof path;
    parts.dwExtraInfoLength = 1;  // the query stays part of the path
    if (!net.InternetCrackUrlA(url, 0, 0, &parts)) {
        Fail(failure, HttpStage::Open, GetLastError(), "InternetCrackUrl");
        return false;
    }
    char fullPath[4096];
    snprintf(fullPath, sizeof fullPath, "%s%.*s", path, static_cast<int>(parts.dwExtraInfoLength),
             parts.lpszExtraInfo ? parts.lpszExtraInfo : "");
    bool secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
    HINTERNET connection = net.InternetConnectA(session->internet, host, parts.nPort, nullptr, nullptr,
                                                INTERNET_SERVICE_HTTP, 0, 0);
    if (!connection) {
        Fail(failure, HttpStage::Open, GetLastError(), "InternetConnect");
        return false;
    }
    HINTERNET request = net.HttpOpenRequestA(connection, "POST", fullPath, nullptr, nullptr, nullptr,
                                             INTERNET_FLAG_NO_CACHE_WRITE | (secure ? INTERNET_FLAG_SECURE : 0), 0);
    bool ok = false;
    if (!request) {
        Fail(failure, HttpStage::Open, GetLastError(), "HttpOpenRequest");
    } else {
        static const char kHeader[] = "Content-Type: application/x-www-form-urlencoded";
        if (!net.HttpSendRequestA(request, kHeader, static_cast<DWORD>(strlen(kHeader)), const_cast<char*>(body),
                                  static_cast<DWORD>(strlen(body)))) {
            Fail(failure, HttpStage::Open, GetLastError(), "HttpSendRequest");
        } else {
            bool present = false;
            DWORD status = QueryNumber(request, HTTP_QUERY_STATUS_CODE, &present);
            ok = !present || status < 400;
            if (!ok && failure) {
                failure->stage = HttpStage::Open;
                failure->code = status;
                snprintf(failure->text, sizeof failure->text, "HTTP status %lu", static_cast<unsigned long>(status));
            }
        }
        net.InternetCloseHandle(request);
    }
    net.InternetCloseHandle(connection);
    return ok;
}

bool Md5Digest(const void* data, size_t len, uint8_t digest[16]) {
    const BCryptFunctions& bcrypt = BCrypt();
    if (!bcrypt.loaded) return false;
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    if (bcrypt.OpenAlgorithmProvider(&algorithm, BCRYPT_MD5_ALGORITHM, nullptr, 0) != 0) return false;
    BCRYPT_HASH_HANDLE hash = nullptr;
    bool ok = bcrypt.CreateHash(algorithm, &hash, nullptr, 0, nullptr, 0, 0) == 0 &&
              bcrypt.HashData(hash, static_cast<PUCHAR>(const_cast<void*>(data)), static_cast<ULONG>(len), 0) == 0 &&
              bcrypt.FinishHash(hash, digest, 16, 0) == 0;
    if (hash) bcrypt.DestroyHash(hash);
    bcrypt.CloseAlgorithmProvider(algorithm, 0);
    return ok;
}

bool ReplaceFileWith(const char* source, const char* target) {
    return MoveFileExA(source, target, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

FILE* CreateFreshFile(const char* path) {
    DeleteFileA(path);  // a reparse point goes itself; its target stays
    HANDLE handle = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
    if (fd < 0) {
        CloseHandle(handle);
        return nullptr;
    }
    FILE* file = _fdopen(fd, "wb");
    if (!file) _close(fd);
    return file;
}

bool IsSymbolicLink(const char* path) {
    DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

}  // namespace plat
