// Captured runs: commands whose output the program wants back instead of
// showing it in a run tab (pip, installers, the help scripts), and the reading
// side of the sysexec listener, whose output asks for scripts to be run.
//
// A capture uses a RunSlot record of its own that lives only as long as the run,
// so captures never take one of the 20 run slots.
#pragma once

#include <stddef.h>

#include <mutex>
#include <string>
#include <vector>

#include "exec/run_slots.h"
#include "platform/platform.h"

constexpr size_t kCaptureBufferBytes = 2000000;  // the one buffer of every synchronous capture
constexpr size_t kCaptureReadRoom = 1999998;
constexpr size_t kCaptureCutBytes = 1999000;     // reading stops after the read that passes this
constexpr size_t kCaptureAccumulateLimit = 68096;
constexpr size_t kListenerReadBytes = 49998;

// --- synchronous capture ("captured run") --------------------------------------------
// The text of a synchronous capture, in the shared buffer. The buffer is held for
// the caller as long as this lives: another capture waits until then.
struct CapturedText {
    std::unique_lock<std::mutex> hold;
    const char* text = "";
    size_t length = 0;
    bool cut = false;  // the output went on past kCaptureCutBytes
};

// Runs commandLine and reads its whole output (blocking the caller until the
// output ends, or until it is cut).
CapturedText CaptureRunSync(const char* commandLine);

// The read loop of a synchronous capture: reads pipe into buffer (at least
// kCaptureBufferBytes) until the output ends or a read passes kCaptureCutBytes;
// terminates the text and returns its length.
size_t ReadCapture(plat::PipeHandle pipe, char* buffer, bool* cut);

// --- asynchronous capture ("logged run") --------------------------------------------
using CaptureCallback = void (*)(const char* output);

// Launches commandLine on a new capture record, which the reader then owns.
// onChunk (may be null) sees every chunk of output on the reader's thread.
RunSlot* LaunchCapture(const char* commandLine, CaptureCallback onFinished, CaptureCallback onChunk = nullptr);

// Numbers the record so that StopCapture can end its run until the reader
// collects it; numbers are never reused, unlike process ids. Call before the
// reader starts.
uint32_t MakeCaptureStoppable(RunSlot* record);
// Ends the numbered run and what it started; false when it has been collected
// already or would not end.
bool StopCapture(uint32_t number);

// What the reader thread of an asynchronous capture does: logs every chunk,
// accumulates those that fit, calls the completion callback with what was
// accumulated, refreshes the package views and frees the record.
void RunCaptureReader(RunSlot* record);

// Appends a chunk to the accumulated output when the total stays below
// kCaptureAccumulateLimit; false (and nothing appended) otherwise.
bool AccumulateCaptureChunk(char* output, size_t* length, const char* chunk, size_t n);

// Called after every asynchronous capture, on its reader thread: the package
// views rescan what pip changed. Set by the package views; none by default.
using CaptureRefreshHook = void (*)();
void SetCaptureRefreshHook(CaptureRefreshHook hook);

// --- the sysexec listener ---------------------------------------------------------------
constexpr const char* kSysexecMarker = "cv_sysexec ";

// Collects the listener's output into lines and picks out the requests: the
// text after "cv_sysexec " up to the line's end. A line split across reads is
// joined first.
class SysexecLines {
public:
    void Feed(const char* chunk, size_t n, std::vector<std::string>* requests);

private:
    std::string pending_;
};

// Requests travel from the listener's thread to the user-interface thread
// through this queue; IDM_SERVE_SYSEXEC takes them off.
void QueueSysexecRequest(const std::string& path);
bool NextSysexecRequest(std::string* path);
