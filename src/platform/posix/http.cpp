// POSIX backend: HTTP transfers through libcurl, MD5 through OpenSSL. Both are
// opened at their first use, not when the program starts: together they bring
// some thirty libraries with them.

// The Winelib compiler announces Windows; curl's and OpenSSL's headers must see
// the Linux libraries they are linked with instead.
#undef _WIN32
#undef _WIN64
#undef WIN32
#undef __WIN32
#undef __WIN32__
#undef __WIN64
#include "platform/platform.h"

#define CURL_DISABLE_TYPECHECK  // the calls go through pointers found at run time
#include <curl/curl.h>
#include <dlfcn.h>
#include <openssl/evp.h>
#include <stdio.h>
#include <string.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>
#include <string>

namespace plat {

struct HttpSessionHandle {
    std::string agent;
    bool systemProxy = false;
};

static void Fail(HttpFailure* failure, HttpStage stage, uint32_t code, const char* text) {
    if (!failure) return;
    failure->stage = stage;
    failure->code = code;
    snprintf(failure->text, sizeof failure->text, "%s", text);
}

namespace {

// Opens a library by its versioned name and finds its functions; problem tells
// what was missing, and stays empty when everything was found.
class LateLibrary {
public:
    LateLibrary(const char* soname, std::string* problem) : problem_(problem) {
        handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
        if (handle_) return;
        const char* reason = dlerror();
        *problem_ = std::string(soname) + " could not be loaded: " + (reason ? reason : "no reason given");
    }
    template <typename Function>
    void Find(const char* name, Function* function) {
        *function = handle_ ? reinterpret_cast<Function>(dlsym(handle_, name)) : nullptr;
        if (!*function && problem_->empty()) *problem_ = std::string("the library has no ") + name;
    }

private:
    void* handle_;
    std::string* problem_;
};

struct CurlFunctions {
    CURLcode (*global_init)(long);
    CURL* (*easy_init)();
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...);
    CURLcode (*easy_perform)(CURL*);
    CURLcode (*easy_getinfo)(CURL*, CURLINFO, ...);
    void (*easy_cleanup)(CURL*);
    const char* (*easy_strerror)(CURLcode);
    std::string problem;
};

// libcurl, initialised once; sessions open on several threads.
const CurlFunctions& Curl() {
    static CurlFunctions curl;
    static std::once_flag once;
    std::call_once(once, [] {
        LateLibrary library("libcurl.so.4", &curl.problem);
        library.Find("curl_global_init", &curl.global_init);
        library.Find("curl_easy_init", &curl.easy_init);
        library.Find("curl_easy_setopt", &curl.easy_setopt);
        library.Find("curl_easy_perform", &curl.easy_perform);
        library.Find("curl_easy_getinfo", &curl.easy_getinfo);
        library.Find("curl_easy_cleanup", &curl.easy_cleanup);
        library.Find("curl_easy_strerror", &curl.easy_strerror);
        if (!curl.problem.empty()) return;
        CURLcode result = curl.global_init(CURL_GLOBAL_DEFAULT);
        if (result != CURLE_OK) curl.problem = curl.easy_strerror(result);
    });
    return curl;
}

struct CryptoFunctions {
    int (*digest)(const void*, size_t, unsigned char*, unsigned int*, const EVP_MD*, ENGINE*);
    const EVP_MD* (*md5)();
    std::string problem;
};

const CryptoFunctions& Crypto() {
    static CryptoFunctions crypto;
    static std::once_flag once;
    std::call_once(once, [] {
        LateLibrary library("libcrypto.so.3", &crypto.problem);
        library.Find("EVP_Digest", &crypto.digest);
        library.Find("EVP_md5", &crypto.md5);
    });
    return crypto;
}

}  // namespace

HttpSessionHandle* OpenHttpSession(const char* agent, bool systemProxy, HttpFailure* failure) {
    const CurlFunctions& curl = Curl();
    if (!curl.problem.empty()) {
        Fail(failure, HttpStage::Session, 0, curl.problem.c_str());
        return nullptr;
    }
    auto* session = new HttpSessionHandle;
    session->agent = agent ? agent : "";
    session->systemProxy = systemProxy;
    return session;
}

void CloseHttpSession(HttpSessionHandle* session) { delete session; }

namespace {

struct Transfer {
    HttpBodySink sink;
    void* context;
    bool refused = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* userdata) {
    auto* transfer = static_cast<Transfer*>(userdata);
    size_t len = size * count;
    if (len == 0 || !transfer->sink) return len;
    if (!transfer->sink(data, len, transfer->context)) {
        transfer->refused = true;
        return 0;  // makes curl stop with a write error
    }
    return len;
}

CURL* NewHandle(const HttpSessionHandle* session, const char* url, char* errorText) {
    const CurlFunctions& lib = Curl();
    CURL* curl = lib.easy_init();
    if (!curl) return nullptr;
    lib.easy_setopt(curl, CURLOPT_URL, url);
    lib.easy_setopt(curl, CURLOPT_USERAGENT, session->agent.c_str());
    lib.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    lib.easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    lib.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    lib.easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    lib.easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    lib.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for name lookups
    lib.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // A stalled server ends the transfer rather than hanging its worker for ever.
    lib.easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    lib.easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 60L);
    lib.easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    if (!session->systemProxy) lib.easy_setopt(curl, CURLOPT_PROXY, "");  // direct, whatever the environment says
    return curl;
}

// Runs the prepared handle and sorts its outcome into the three stages.
bool Perform(CURL* curl, Transfer* transfer, const char* errorText, HttpFailure* failure) {
    const CurlFunctions& lib = Curl();
    CURLcode result = lib.easy_perform(curl);
    long status = 0;
    lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    const char* reason = errorText[0] ? errorText : lib.easy_strerror(result);
    if (result == CURLE_HTTP_RETURNED_ERROR) {
        char text[64];
        snprintf(text, sizeof text, "HTTP status %ld", status);
        Fail(failure, HttpStage::Open, static_cast<uint32_t>(status), text);
        return false;
    }
    if (result == CURLE_WRITE_ERROR && transfer && transfer->refused) {
        Fail(failure, HttpStage::Read, result, "the receiver refused the body");
        return false;
    }
    if (result != CURLE_OK) {
        // Without an answer's status line the address could not be opened; after
        // it, the body broke off.
        Fail(failure, status != 0 ? HttpStage::Read : HttpStage::Open, result, reason);
        return false;
    }
    return true;
}

}  // namespace

namespace {

// Runs url on a handle of the session's settings, the body going to transfer;
// prepare adds what the request itself needs.
template <typename Prepare>
bool Run(HttpSessionHandle* session, const char* url, Transfer* transfer, HttpFailure* failure, Prepare prepare) {
    const CurlFunctions& lib = Curl();
    char errorText[CURL_ERROR_SIZE] = "";
    CURL* curl = session ? NewHandle(session, url, errorText) : nullptr;
    if (!curl) {
        Fail(failure, HttpStage::Open, 0, "no session");
        return false;
    }
    lib.easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    lib.easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    lib.easy_setopt(curl, CURLOPT_WRITEDATA, transfer);
    prepare(curl);
    bool ok = Perform(curl, transfer, errorText, failure);
    lib.easy_cleanup(curl);
    return ok;
}

}  // namespace

bool HttpGet(HttpSessionHandle* session, const char* url, HttpBodySink sink, void* context, HttpFailure* failure) {
    Transfer transfer{sink, context};
    return Run(session, url, &transfer, failure, [](CURL*) {});
}

bool HttpPostForm(HttpSessionHandle* session, const char* url, const char* body, HttpFailure* failure) {
    Transfer discard{nullptr, nullptr};
    return Run(session, url, &discard, failure, [body](CURL* curl) {
        const CurlFunctions& lib = Curl();
        lib.easy_setopt(curl, CURLOPT_POSTFIELDS, body);
        lib.easy_setopt(curl, CURLOPT_TIMEOUT, 20L);
    });
}

bool Md5Digest(const void* data, size_t len, uint8_t digest[16]) {
    const CryptoFunctions& crypto = Crypto();
    if (!crypto.problem.empty()) return false;
    unsigned int size = 0;
    return crypto.digest(data, len, digest, &size, crypto.md5(), nullptr) == 1 && size == 16;
}

bool ReplaceFileWith(const char* source, const char* target) { return rename(source, target) == 0; }

FILE* CreateFreshFile(const char* path) {
    unlink(path);  // removes a link itself, never its target
    int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return nullptr;
    FILE* file = fdopen(fd, "wb");
    if (!file) close(fd);
    return file;
}

bool IsSymbolicLink(const char* path) {
    struct stat st;
    return lstat(path, &st) == 0 && S_ISLNK(st.st_mode);
}

}  // namespace plat
