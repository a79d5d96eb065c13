// Win32 backend: child processes with anonymous pipes.
#include <windows.h>

#include <string.h>

#include <mutex>

#include "platform/command_line.h"
#include "platform/platform.h"
#include "platform/win32/handle.h"

namespace plat {

namespace {

// Inheritable pipe ends exist only while this lock is held, so two launches at
// the same moment never hand each other's pipes to their children (which would
// keep a pipe open after its own child ended).
std::mutex g_launchLock;

// Each child runs in a job of its own, so that terminating it ends whatever it
// started too (a process tree, as a process group is elsewhere). Puts the
// suspended child into a new job, then lets it run: it cannot start anything
// outside the job before it is in it. Returns the job (null when there is none).
HANDLE RunInOwnJob(const PROCESS_INFORMATION& process) {
    HANDLE job = CreateJobObjectA(nullptr, nullptr);
    if (job && !AssignProcessToJobObject(job, process.hProcess)) {
        CloseHandle(job);
        job = nullptr;
    }
    ResumeThread(process.hThread);
    return job;
}

PipeHandle ToPipe(HANDLE h) { return reinterpret_cast<PipeHandle>(h); }
HANDLE ToHandle(PipeHandle p) { return reinterpret_cast<HANDLE>(p); }

}  // namespace

bool StartChild(const char* commandLine, const char* workFolder, Child* child, const char** failedStep,
                uint32_t* error) {
    *child = Child();
    *failedStep = nullptr;
    std::lock_guard<std::mutex> lock(g_launchLock);
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE stdoutRead = nullptr, childStdoutWrite = nullptr, childStdinRead = nullptr, stdinWrite = nullptr;
    // With the child's ends closed here once it started, reading reports the end
    // once the child (and whatever inherited its handles) has exited.
    OwnedHandle childEnds[2];
    auto fail = [&](const char* step) {
        if (!*failedStep) {
            *failedStep = step;
            *error = GetLastError();
        }
    };
    if (!CreatePipe(&stdoutRead, &childStdoutWrite, &inherit, 0)) fail("StdoutRd CreatePipe");
    childEnds[0] = OwnedHandle(childStdoutWrite);
    if (stdoutRead && !SetHandleInformation(stdoutRead, HANDLE_FLAG_INHERIT, 0)) fail("Stdout SetHandleInformation");
    if (!CreatePipe(&childStdinRead, &stdinWrite, &inherit, 0)) fail("Stdin CreatePipe");
    childEnds[1] = OwnedHandle(childStdinRead);
    if (stdinWrite && !SetHandleInformation(stdinWrite, HANDLE_FLAG_INHERIT, 0)) fail("Stdin SetHandleInformation");

    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES | STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;  // for scripts that open windows
    startup.hStdInput = childStdinRead;
    startup.hStdOutput = childStdoutWrite;
    startup.hStdError = childStdoutWrite;
    PROCESS_INFORMATION process = {};
    // CreateProcessA may write into the command line.
    size_t length = strlen(commandLine);
    char* line = static_cast<char*>(HeapAlloc(GetProcessHeap(), 0, length + 1));
    memcpy(line, commandLine, length + 1);
    BOOL started = stdoutRead && stdinWrite &&
                   CreateProcessA(nullptr, line, nullptr, nullptr, TRUE, CREATE_NO_WINDOW | CREATE_SUSPENDED, nullptr,
                                  workFolder && *workFolder ? workFolder : nullptr, &startup, &process);
    if (!started) fail("CreateProcess");
    HeapFree(GetProcessHeap(), 0, line);
    if (started) {
        OwnedHandle threadHandle(process.hThread);
        child->process.id = process.dwProcessId;
        child->process.job = reinterpret_cast<intptr_t>(RunInOwnJob(process));
        child->process.process = reinterpret_cast<intptr_t>(process.hProcess);  // the record owns it now
    }
    for (OwnedHandle& end : childEnds) end.Close();
    child->stdoutRead = stdoutRead ? ToPipe(stdoutRead) : kNoPipe;
    child->stdinWrite = stdinWrite ? ToPipe(stdinWrite) : kNoPipe;
    return started;
}

bool StartChild(const std::vector<std::string>& argv, const char* workFolder, Child* child,
                const char** failedStep, uint32_t* error) {
    return StartChild(JoinCommandLine(argv).c_str(), workFolder, child, failedStep, error);
}

size_t ReadPipe(PipeHandle pipe, char* buffer, size_t cap) {
    DWORD read = 0;
    if (pipe == kNoPipe || !ReadFile(ToHandle(pipe), buffer, static_cast<DWORD>(cap), &read, nullptr)) return 0;
    return read;
}

// Anonymous pipes cannot be waited on: they are looked at, at first every
// millisecond and then less often, so that an idle reader costs little.
bool WaitForPipeData(PipeHandle pipe, int timeoutMs) {
    DWORD start = GetTickCount();
    DWORD pause = 1;
    while (true) {
        DWORD available = 0;
        if (!PeekNamedPipe(ToHandle(pipe), nullptr, 0, nullptr, &available, nullptr)) return true;  // the end
        if (available > 0) return true;
        if (static_cast<int>(GetTickCount() - start) >= timeoutMs) return false;
        Sleep(pause);
        if (pause < 16) pause *= 2;
    }
}

bool WritePipe(PipeHandle pipe, const char* data, size_t len, size_t* written) {
    *written = 0;
    while (*written < len) {
        DWORD n = 0;
        if (pipe == kNoPipe || !WriteFile(ToHandle(pipe), data + *written, static_cast<DWORD>(len - *written), &n,
                                          nullptr))
            return false;
        *written += n;
    }
    return true;
}

void ClosePipe(PipeHandle pipe) {
    if (pipe != kNoPipe) CloseHandle(ToHandle(pipe));
}

bool TerminateChild(const ChildProcess& child, uint32_t exitCode) {
    if (child.job && TerminateJobObject(reinterpret_cast<HANDLE>(child.job), exitCode)) return true;
    return child.process && TerminateProcess(reinterpret_cast<HANDLE>(child.process), exitCode);
}

bool ChildHasEnded(const ChildProcess& child) {
    return !child.process || WaitForSingleObject(reinterpret_cast<HANDLE>(child.process), 0) == WAIT_OBJECT_0;
}

// The child's handles go with it; processes it left behind in its job are not touched.
void ReapChild(ChildProcess* child) {
    if (child->job) CloseHandle(reinterpret_cast<HANDLE>(child->job));
    if (child->process) CloseHandle(reinterpret_cast<HANDLE>(child->process));
    *child = ChildProcess();
}

}  // namespace plat
