/*
 * Downloads over the platform HTTP layer into files, into one static memory buffer, or on worker
 * threads. HttpGet hands body pieces to a sink callback. WritePiece writes them to a ".part" file
 * and adds to g_transferProgress, while AppendPiece copies them into g_memoryBuffer.
 * DownloadToFile moves the part file onto the target only after a complete body. RunDownloadJob
 * turns the result into the idle or failed progress that the waiting thread polls.
 */
#include "online/transfers.h"

#include <stdio.h>
#include <string.h>

#include "base/log.h"
#include "online/transfer_progress.h"

using plat::HttpFailure;
using plat::HttpStage;

// The reason in the form the log has always shown internet errors.
static void ShowInternetError(const HttpFailure& failure) {
    // The "Returned" figure is always printed as 0.
    LogMessage("\r\ndwInetError: %u  Returned: %d len %d msg:%s\r\n", failure.code, 0,
               static_cast<int>(strlen(failure.text)), failure.text);
}

plat::HttpSessionHandle* OpenInternetHandle() {
    HttpFailure failure;
    if (auto* session = plat::OpenHttpSession("imaged", false, &failure)) return session;
    LogMessage("err InternetOpen retry");
    ShowInternetError(failure);
    // Reset so the first attempt's reason does not carry into the second.
    failure = HttpFailure();
    if (auto* session = plat::OpenHttpSession("newt", true, &failure)) return session;
    LogMessage("err InternetOpen");
    ShowInternetError(failure);
    return nullptr;
}

void NameFromAddress(const char* url, char* out, size_t cap) {
    size_t end = strcspn(url, "?#");
    size_t start = end;
    while (start > 0 && url[start - 1] != '/' && url[start - 1] != '\\') start--;
    snprintf(out, cap, "%.*s", static_cast<int>(end - start), url + start);
}

namespace {

struct FileSink {
    FILE* file;
    bool writeFailed = false;
};

// Counts written bytes into the shared progress. A short write marks the sink so the caller logs a
// write error rather than an internet one.
bool WritePiece(const char* data, size_t len, void* context) {
    auto* sink = static_cast<FileSink*>(context);
    if (fwrite(data, 1, len, sink->file) != len) {
        sink->writeFailed = true;
        return false;
    }
    g_transferProgress += static_cast<int32_t>(len);
    return true;
}

}  // namespace

bool DownloadToFile(plat::HttpSessionHandle* session, const char* url, const char* folder, const char* name) {
    char fileName[304];
    if (name && name[0])
        snprintf(fileName, sizeof fileName, "%s", name);
    else
        NameFromAddress(url, fileName, sizeof fileName);
    char target[304], part[320];
    snprintf(target, sizeof target, "%s%s", folder ? folder : "", fileName);
    snprintf(part, sizeof part, "%s.part", target);
    // An address without a file name would write onto the folder itself.
    FILE* file = fileName[0] ? plat::CreateFreshFile(part) : nullptr;
    if (!file) {
        LogMessage("Error _tfopen");
        LogMessage(" %s", target);
        return false;
    }
    // Reset so the progress counts this body only.
    g_transferProgress = 0;
    FileSink sink{file};
    HttpFailure failure;
    bool ok = plat::HttpGet(session, url, WritePiece, &sink, &failure);
    // fclose always runs, so the file is closed after a failed transfer too, and a failed close
    // also fails the download.
    ok = fclose(file) == 0 && ok && !sink.writeFailed;
    if (ok && !plat::ReplaceFileWith(part, target)) {
        LogMessage("\r\nError: could not replace %s", target);
        LogSystemError(plat::LastError());
        ok = false;
    }
    if (!ok) {
        // Removes the partial body; the target keeps its earlier content.
        plat::DeleteFileAt(part);
        if (sink.writeFailed) {
            LogMessage("\r\nError writing %s", part);
        } else if (failure.stage == HttpStage::Open) {
            LogMessage("\r\nError: InternetOpenUrl %s:", url);
            ShowInternetError(failure);
        } else if (failure.stage != HttpStage::None) {
            LogMessage("\r\nError InternetReadFile %s", url);
            ShowInternetError(failure);
        }
        return false;
    }
    // Only success sets idle here. After a failure the progress keeps its byte count until
    // RunDownloadJob stores the failed value.
    g_transferProgress = kTransferIdle;
    return true;
}

bool Download(const char* url, const char* folder, const char* name) {
    char current[260];
    if (!folder || !folder[0]) {
        // If the folder cannot be read, the folder becomes the separator alone; one byte is held
        // back for it.
        if (!plat::GetCurrentFolder(current, sizeof current - 1)) current[0] = 0;
        strcat(current, plat::kSepStr);
        folder = current;
    }
    plat::HttpSessionHandle* session = OpenInternetHandle();
    if (!session) return false;
    bool ok = DownloadToFile(session, url, folder, name);
    plat::CloseHttpSession(session);
    return ok;
}

namespace {

// Shared by every DownloadToMemory call, so each call overwrites the body the previous one
// returned.
char g_memoryBuffer[kMemoryDownloadCapacity];

struct MemorySink {
    size_t length = 0;
    bool tooLarge = false;
};

bool AppendPiece(const char* data, size_t len, void* context) {
    auto* sink = static_cast<MemorySink*>(context);
    // One byte stays for the terminating zero.
    if (len > kMemoryDownloadCapacity - 1 - sink->length) {
        sink->tooLarge = true;
        return false;
    }
    memcpy(g_memoryBuffer + sink->length, data, len);
    sink->length += len;
    return true;
}

}  // namespace

const char* DownloadToMemory(const char* url, size_t* length) {
    *length = 0;
    HttpFailure failure;
    plat::HttpSessionHandle* session = plat::OpenHttpSession("imaged", false, &failure);
    if (!session) ShowInternetError(failure);
    MemorySink sink;
    bool ok = plat::HttpGet(session, url, AppendPiece, &sink, &failure);
    plat::CloseHttpSession(session);
    if (!ok) {
        if (sink.tooLarge) {
            LogMessage("\r\nError: the answer of %s is larger than %u bytes", url,
                       static_cast<unsigned>(kMemoryDownloadCapacity - 1));
        } else {
            ShowInternetError(failure);
            LogMessage(" %s ", failure.stage == HttpStage::Read ? "Error InternetReadFile" : "Error: InternetOpenUrl");
        }
        return nullptr;
    }
    // The terminating zero lets callers treat the body as text, as RequestLogin does when it
    // checks for "{".
    g_memoryBuffer[sink.length] = 0;
    *length = sink.length;
    return g_memoryBuffer;
}

// A job's texts stay untouched until ten more jobs are taken from the ring.
static DownloadJob g_jobs[kDownloadJobRing];
static int g_nextJob;

DownloadJob* NextDownloadJob(const char* url, const char* folder, const char* name) {
    DownloadJob* job = &g_jobs[g_nextJob];
    g_nextJob = (g_nextJob + 1) % kDownloadJobRing;
    // Null texts become empty, so an empty folder makes Download use the current folder.
    snprintf(job->url, sizeof job->url, "%s", url ? url : "");
    snprintf(job->folder, sizeof job->folder, "%s", folder ? folder : "");
    snprintf(job->name, sizeof job->name, "%s", name ? name : "");
    return job;
}

void RunDownloadJob(const DownloadJob* job) {
    bool ok = Download(job->url, job->folder, job->name);
    // This final value ends the wait loop, with idle meaning success.
    g_transferProgress = ok ? kTransferIdle : kTransferFailed;
}
