// The program's downloads: an internet handle with its fallback, a download
// into a file, a download into memory, and downloads on a worker thread that
// report through the transfer progress. Failures are logged with their reason
// and end in a false or null result.
#pragma once

#include <stddef.h>

#include "platform/platform.h"

// Agent "imaged" with direct access; on failure "newt" with the system's proxy
// settings. Null (both failures logged) when neither opens.
plat::HttpSessionHandle* OpenInternetHandle();

// Downloads url into folder + name (no separator is inserted: folders end with
// one). An empty or null name takes the address's last component. The body
// goes into "<path>.part", which replaces the target only once the body is
// complete; a failed transfer leaves the old target untouched and no part file.
bool DownloadToFile(plat::HttpSessionHandle* session, const char* url, const char* folder, const char* name);
// The same with a session of its own; an empty folder means the current one.
bool Download(const char* url, const char* folder, const char* name);

// The memory download buffer: the body and a terminating zero.
constexpr size_t kMemoryDownloadCapacity = 20000000;
// Downloads url into the one static buffer; the result stays valid until the
// next download to memory. A body that does not fit is refused whole (null).
const char* DownloadToMemory(const char* url, size_t* length);

// One background download's texts, kept alive while its worker runs.
struct DownloadJob {
    char url[400];
    char folder[400];
    char name[400];
};
constexpr int kDownloadJobRing = 10;
// Fills the next record of the ring.
DownloadJob* NextDownloadJob(const char* url, const char* folder, const char* name);
// The worker's part of a background download: Download with the job's texts,
// then -1 (done) or -2 (failed) in the transfer progress. The caller set the
// progress to 0 before it started the worker.
void RunDownloadJob(const DownloadJob* job);

// The file name a download takes from its address: the text after the last
// "/" or "\" (the query, if any, cut off).
void NameFromAddress(const char* url, char* out, size_t cap);
