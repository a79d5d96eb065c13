// POSIX backend: child processes with pipes. Every descriptor is opened
// close-on-exec, so a child gets only the three it is given; each child leads a
// process group of its own, so that terminating it ends what it started too.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/command_line.h"
#include "platform/platform.h"

extern char** environ;

namespace plat {

namespace {

bool MakePipe(int ends[2]) { return pipe2(ends, O_CLOEXEC) == 0; }

bool Fail(const char* step, const char** failedStep, uint32_t* error) {
    *failedStep = step;
    *error = static_cast<uint32_t>(errno);
    return false;
}

}  // namespace

bool StartChild(const char* commandLine, const char* workFolder, Child* child, const char** failedStep,
                uint32_t* error) {
    return StartChild(SplitCommandLine(commandLine), workFolder, child, failedStep, error);
}

bool StartChild(const std::vector<std::string>& words, const char* workFolder, Child* child,
                const char** failedStep, uint32_t* error) {
    *child = Child();
    int out[2], in[2];
    if (!MakePipe(out)) return Fail("StdoutRd CreatePipe", failedStep, error);
    if (!MakePipe(in)) {
        close(out[0]);
        close(out[1]);
        return Fail("Stdin CreatePipe", failedStep, error);
    }
    child->stdoutRead = out[0];
    child->stdinWrite = in[1];
    // A child that stops reading must not kill the program with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);

    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, out[1], 2);
    if (workFolder && *workFolder) posix_spawn_file_actions_addchdir_np(&actions, workFolder);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);

    pid_t pid = 0;
    int result = words.empty() ? ENOENT : posix_spawnp(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // The child's ends are closed here, so the parent sees the end of the output
    // once the child and whatever it started have exited.
    close(in[0]);
    close(out[1]);
    if (result != 0) {
        *failedStep = "CreateProcess";
        *error = static_cast<uint32_t>(result);
        return false;
    }
    child->process.id = static_cast<uint32_t>(pid);
    return true;
}

size_t ReadPipe(PipeHandle pipe, char* buffer, size_t cap) {
    while (true) {
        ssize_t n = read(static_cast<int>(pipe), buffer, cap);
        if (n >= 0) return static_cast<size_t>(n);
        if (errno != EINTR) return 0;
    }
}

bool WaitForPipeData(PipeHandle pipe, int timeoutMs) {
    pollfd fd = {static_cast<int>(pipe), POLLIN, 0};
    return poll(&fd, 1, timeoutMs) > 0;
}

bool WritePipe(PipeHandle pipe, const char* data, size_t len, size_t* written) {
    *written = 0;
    while (*written < len) {
        ssize_t n = write(static_cast<int>(pipe), data + *written, len - *written);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        *written += static_cast<size_t>(n);
    }
    return true;
}

void ClosePipe(PipeHandle pipe) {
    if (pipe != kNoPipe) close(static_cast<int>(pipe));
}

bool TerminateChild(const ChildProcess& child, uint32_t /*exitCode*/) {
    if (child.id == 0) return false;
    pid_t pid = static_cast<pid_t>(child.id);
    bool group = kill(-pid, SIGKILL) == 0;
    bool leader = kill(pid, SIGKILL) == 0;  // in case it left its group
    return group || leader;
}

bool ChildHasEnded(const ChildProcess& child) {
    if (child.id == 0) return true;
    siginfo_t info = {};
    // WNOWAIT: the child stays to be collected, and its id stays its own.
    while (waitid(P_PID, static_cast<id_t>(child.id), &info, WEXITED | WNOHANG | WNOWAIT) < 0)
        if (errno != EINTR) return true;  // not our child any more
    return info.si_pid != 0;
}

void ReapChild(ChildProcess* child) {
    if (child->id != 0)
        while (waitpid(static_cast<pid_t>(child->id), nullptr, 0) < 0 && errno == EINTR) {
        }
    *child = ChildProcess();
}

}  // namespace plat
