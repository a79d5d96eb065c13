/*
 * Starts child processes with their output on a pipe and reads that output in one of two ways.
 * CaptureRunSync reads on the calling thread into one static buffer. LaunchCapture hands a heap
 * RunSlot to RunCaptureReader, which logs each chunk, calls the record's callbacks and finally
 * deletes the record. A locked map of run numbers lets StopCapture kill a running child until its
 * reader forgets it. SysexecLines cuts the listener's output into lines, and a locked queue
 * carries the paths it finds to whichever thread calls NextSysexecRequest.
 */
#include "exec/captured_run.h"

#include <string.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <thread>

#include "base/app_state.h"
#include "base/log.h"

static void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

static void LogLaunchFailure(const char* step, uint32_t error) {
    char text[1256] = "";
    plat::ErrorText(error, text, sizeof text);
    LogMessage("\r\nee:%s failed with error %d: %s ", step, static_cast<int>(error), text);
}

// Starts the record's command line with its output on a pipe. A failed launch
// leaves pipe ends whose reader meets the end at once.
static void Launch(RunSlot& record) {
    plat::Child child;
    const char* failedStep = nullptr;
    uint32_t error = 0;
    record.startMs = plat::ClockMs();
    if (!plat::StartChild(record.commandLine, record.workFolder, &child, &failedStep, &error))
        LogLaunchFailure(failedStep, error);
    record.processId = child.process.id;
    record.child = child.process;
    record.stdinWrite = child.stdinWrite;
    record.stdoutRead = child.stdoutRead;
    // RunCaptureReader keeps reading only while running stays 1.
    record.running = 1;
}

static void Finish(RunSlot& record) {
    plat::ClosePipe(record.stdoutRead);
    plat::ClosePipe(record.stdinWrite);
    record.stdoutRead = record.stdinWrite = plat::kNoPipe;
    plat::ReapChild(&record.child);
}

static RunSlot* NewRecord(const char* commandLine) {
    RunSlot* record = new RunSlot();
    snprintf(record->commandLine, sizeof record->commandLine, "%s", commandLine);
    record->stdinWrite = record->stdoutRead = plat::kNoPipe;
    return record;
}

// --- synchronous -----------------------------------------------------------------------

size_t ReadCapture(plat::PipeHandle pipe, char* buffer, bool* cut) {
    memset(buffer, 0, 50000);
    size_t total = 0;
    *cut = false;
    while (true) {
        // Each read asks for at most the room left below kCaptureReadRoom, and reading stops once
        // the total passes kCaptureCutBytes.
        size_t n = plat::ReadPipe(pipe, buffer + total, kCaptureReadRoom - total);
        if (n == 0) break;
        total += n;
        if (total > kCaptureCutBytes) {
            *cut = true;
            break;
        }
        Pause(1);
    }
    buffer[total] = 0;
    return total;
}

CapturedText CaptureRunSync(const char* commandLine) {
    static std::mutex bufferLock;
    static char buffer[kCaptureBufferBytes];
    CapturedText result;
    // The lock moves into the result and stays held until the caller drops it. This keeps another
    // synchronous run from overwriting the shared buffer that result.text points to; a second
    // caller waits here.
    result.hold = std::unique_lock<std::mutex>(bufferLock);
    RunSlot* record = NewRecord(commandLine);
    Launch(*record);
    result.length = ReadCapture(record->stdoutRead, buffer, &result.cut);
    result.text = buffer;
    // Output past the cut is not read any more: the child must not wait for a reader.
    if (result.cut) plat::TerminateChild(record->child, 1);
    Finish(*record);
    delete record;
    return result;
}

// --- asynchronous ----------------------------------------------------------------------

static std::atomic<CaptureRefreshHook> g_refreshHook{nullptr};

void SetCaptureRefreshHook(CaptureRefreshHook hook) { g_refreshHook = hook; }

RunSlot* LaunchCapture(const char* commandLine, CaptureCallback onFinished, CaptureCallback onChunk) {
    RunSlot* record = NewRecord(commandLine);
    record->onFinished = onFinished;
    record->onChunk = onChunk;
    Launch(*record);
    return record;
}

static std::mutex g_stoppableLock;
static std::map<uint32_t, RunSlot*> g_stoppable;
static uint32_t g_lastStoppable = 0;

uint32_t MakeCaptureStoppable(RunSlot* record) {
    std::lock_guard<std::mutex> hold(g_stoppableLock);
    // Numbers start at 1 and skip 0 on wrap-around, because 0 means no stoppable run: it is
    // StartLoggedRun's return for an ended run and a runId that ForgetStoppable ignores.
    if (++g_lastStoppable == 0) ++g_lastStoppable;
    record->runId = g_lastStoppable;
    g_stoppable[record->runId] = record;
    return record->runId;
}

bool StopCapture(uint32_t number) {
    std::lock_guard<std::mutex> hold(g_stoppableLock);
    auto it = g_stoppable.find(number);
    // The lock is held across the termination. The reader removes the record under the same lock
    // before reaping and deleting it, so a stop never reaches a freed record.
    return it != g_stoppable.end() && plat::TerminateChild(it->second->child, 1);
}

// The record is about to be collected: no stop reaches it any more.
static void ForgetStoppable(RunSlot* record) {
    std::lock_guard<std::mutex> hold(g_stoppableLock);
    if (record->runId) g_stoppable.erase(record->runId);
}

bool AccumulateCaptureChunk(char* output, size_t* length, const char* chunk, size_t n) {
    // A chunk that would not fit whole, with room for the terminating zero, is refused rather than
    // cut. With a limit of 100 and 90 bytes held, a 10-byte chunk is refused and a 9-byte one
    // brings the length to 99.
    if (*length + n >= kCaptureAccumulateLimit) return false;
    memcpy(output + *length, chunk, n);
    *length += n;
    output[*length] = 0;
    return true;
}

void RunCaptureReader(RunSlot* record) {
    record->output[0] = 0;
    LogMessage("\r\n%d:%s started\r\n", 0, record->commandLine);
    std::vector<char> buffer(kCaptureAccumulateLimit + 2);
    char* chunk = buffer.data();
    size_t accumulated = 0;
    while (g_running && record->running == 1) {
        size_t n = plat::ReadPipe(record->stdoutRead, chunk, kCaptureAccumulateLimit);
        if (n == 0) break;
        chunk[n] = 0;
        LogMessage("%s", chunk);
        if (record->onChunk) record->onChunk(chunk);
        // A refused chunk is still logged and passed to onChunk; only output misses it.
        AccumulateCaptureChunk(record->output, &accumulated, chunk, n);
        Pause(20);
    }
    if (record->onFinished) record->onFinished(record->output);
    ForgetStoppable(record);
    Finish(*record);
    LogMessage("\r\n%s ended(runtime:%d ms)", record->scriptName, static_cast<int>(plat::ClockMs() - record->startMs));
    if (CaptureRefreshHook hook = g_refreshHook) hook();
    record->running = 0;
    delete record;
}

// --- the sysexec listener -----------------------------------------------------------------

void SysexecLines::Feed(const char* chunk, size_t n, std::vector<std::string>* requests) {
    pending_.append(chunk, n);
    size_t start = 0;
    while (true) {
        // Both CR and LF end a line, so "\r\n" also yields an empty line, which holds no marker.
        size_t end = pending_.find_first_of("\r\n", start);
        if (end == std::string::npos) break;
        size_t marker = pending_.find(kSysexecMarker, start);
        // Only the first marker before the line's end counts. The text after it, up to the line
        // end, is the path, and a marker with nothing after it gives no request.
        if (marker != std::string::npos && marker < end) {
            size_t name = marker + strlen(kSysexecMarker);
            if (end > name) requests->push_back(pending_.substr(name, end - name));
        }
        start = end + 1;
    }
    // The unfinished tail stays in pending_ and is completed by the next chunk.
    pending_.erase(0, start);
    // A line without an end that grows past a read's size is no request; drop it.
    if (pending_.size() > kListenerReadBytes) pending_.clear();
}

static std::mutex g_requestLock;
static std::deque<std::string> g_requests;

// The listener thread queues paths here; the user-interface thread takes them, in the same order,
// through NextSysexecRequest.
void QueueSysexecRequest(const std::string& path) {
    std::lock_guard<std::mutex> hold(g_requestLock);
    g_requests.push_back(path);
}

bool NextSysexecRequest(std::string* path) {
    std::lock_guard<std::mutex> hold(g_requestLock);
    if (g_requests.empty()) return false;
    *path = g_requests.front();
    g_requests.pop_front();
    return true;
}
