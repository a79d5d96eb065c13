// The one place where the installer flows fetch a file: a download to a file of
// the caller's naming, reporting the length the server announced.
#pragma once

#include <stddef.h>

// Downloads url into path (created anew; an existing file there is refused).
// announcedSize receives the Content-Length, -1 when the server gave none. The
// transfer progress counts the bytes as they come. False with the reason in
// error on any failure; what was written then stays for the caller to remove.
bool FetchInstallerFile(const char* url, const char* path, long long* announcedSize, char* error, size_t cap);
