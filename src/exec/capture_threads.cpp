#include "exec/capture_threads.h"

#include <windows.h>
#include <ctype.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "base/gui_state.h"
#include "base/log.h"
#include "base/tab_table.h"
#include "platform/command_line.h"
#include "platform/win32/handle.h"

// Threads that log reach the log pane through window messages.
static bool StartThread(LPTHREAD_START_ROUTINE work, void* parameter) {
    if (plat::StartThread(work, parameter)) return true;
    LogSystemError(plat::LastError());
    return false;
}

// The interpreter and the support script, quoted so that any folder names reach the child as they are.
static void SupportScriptCommand(const char* script, const char* argument, char* out, size_t cap) {
    std::vector<std::string> words = {g_settings.pypath, std::string(g_libsFolder) + script};
    if (argument && *argument) words.push_back(argument);
    snprintf(out, cap, "%s", JoinCommandLine(words).c_str());
}

// --- logged runs ---------------------------------------------------------------------------

static DWORD WINAPI CaptureReaderThread(void* record) noexcept {
    RunCaptureReader(static_cast<RunSlot*>(record));
    return 0;
}

uint32_t StartLoggedRun(const char* commandLine, CaptureCallback onFinished, CaptureCallback onChunk) {
    RunSlot* record = LaunchCapture(commandLine, onFinished, onChunk);
    uint32_t run = MakeCaptureStoppable(record);  // the reader owns the record from here on, and frees it
    if (StartThread(CaptureReaderThread, record)) return run;
    RunCaptureReader(record);  // no reader: the run is read here, so its callback still comes
    return 0;
}

// --- the help scripts ------------------------------------------------------------------------

static DWORD WINAPI HelpScriptThread(void* parameter) noexcept {
    std::unique_ptr<std::string> commandLine(static_cast<std::string*>(parameter));
    CapturedText output = CaptureRunSync(commandLine->c_str());
    LogMessage("%s", output.text);
    if (output.cut) LogMessage("\r\n(the output was cut after %d bytes)", static_cast<int>(output.length));
    return 0;
}

static void StartHelpScript(const char* script, const char* argument) {
    char commandLine[3 * kFolderCapacity + 300];
    SupportScriptCommand(script, argument, commandLine, sizeof commandLine);
    std::string* parameter = new std::string(commandLine);
    if (!StartThread(HelpScriptThread, parameter)) delete parameter;
}

void StartPythonHelp() { StartHelpScript("qv_pythonhelp.py", nullptr); }

void StartLibraryHelp(const char* library) {
    // The name reaches a command line: only what a package name can hold passes.
    std::string name;
    for (const char* c = library; *c && name.size() < 200; c++)
        if (isalnum(static_cast<unsigned char>(*c)) || strchr("._-", *c)) name += *c;
    StartHelpScript("qv_libraryhelp.py", name.c_str());
}

// --- the sysexec listener ---------------------------------------------------------------------

static DWORD WINAPI ListenerThread(void* parameter) noexcept {
    std::unique_ptr<RunSlot> record(static_cast<RunSlot*>(parameter));
    std::vector<char> chunk(kListenerReadBytes + 2);
    SysexecLines lines;
    std::vector<std::string> requests;
    while (true) {
        size_t n = plat::ReadPipe(record->stdoutRead, chunk.data(), kListenerReadBytes);
        if (n == 0) break;
        chunk[n] = 0;
        LogMessage("%s", chunk.data());
        requests.clear();
        lines.Feed(chunk.data(), n, &requests);
        for (const std::string& path : requests) {
            LogMessage("\r\nyo %s\r\n", path.c_str());
            QueueSysexecRequest(path);
        }
        // The tab table belongs to the user-interface thread: it serves the requests.
        if (!requests.empty()) PostMessageA(g_mainWindow, WM_COMMAND, MAKEWPARAM(IDM_SERVE_SYSEXEC, 0), 0);
        Sleep(1);
    }
    plat::ClosePipe(record->stdoutRead);
    plat::ClosePipe(record->stdinWrite);
    plat::ReapChild(&record->child);
    LogMessage("\r\nlistener ended");
    return 0;
}

void StartSysexecListener() {
    char commandLine[3 * kFolderCapacity];
    SupportScriptCommand("evillaugh.py", nullptr, commandLine, sizeof commandLine);
    RunSlot* record = LaunchCapture(commandLine, nullptr);
    if (StartThread(ListenerThread, record)) return;
    plat::TerminateChild(record->child, 1);
    ListenerThread(record);  // reads the end, closes the pipes and frees the record
}
