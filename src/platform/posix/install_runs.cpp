// POSIX backend: programs waited for, a console window the user sees, and the
// kernel's module list.
#include <errno.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/platform.h"

extern char** environ;

namespace plat {

namespace {

// Spawns argv and waits for it; -1 when it could not be started.
int SpawnAndWait(const std::vector<std::string>& words, uint32_t* error) {
    std::vector<char*> argv;
    for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    // posix_spawnp looks argv[0] up on PATH and returns its error number instead of setting errno,
    // so that number is what reaches *error.
    int failed = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (failed != 0) {
        if (error) *error = static_cast<uint32_t>(failed);
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A normal exit gives its own status; a child killed by a signal gives 128 plus the signal, so
    // SIGKILL (9) yields 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

bool OnPath(const char* program) {
    const char* path = getenv("PATH");
    if (!path) return false;
    std::string folders = path;
    size_t start = 0;
    // The test is <= so that an empty last entry after a trailing colon is still visited. Empty or
    // relative entries are skipped, so "/usr/bin::bin" checks only /usr/bin.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos) end = folders.size();
        std::string folder = folders.substr(start, end - start);
        if (!folder.empty() && folder[0] == '/' && access((folder + "/" + program).c_str(), X_OK) == 0) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

bool RunProgramAndWait(const char* program, const char* parameters, uint32_t* exitCode, uint32_t* error) {
    std::vector<std::string> words = {program};
    for (const std::string& word : SplitCommandLine(parameters)) words.push_back(word);
    *error = 0;
    // When the program cannot be started, *exitCode is left as it was and *error holds the spawn
    // error.
    int code = SpawnAndWait(words, error);
    if (code < 0) return false;
    *exitCode = static_cast<uint32_t>(code);
    return true;
}

bool RunInVisibleConsoleAndWait(const std::vector<std::string>& argv, char* failure, size_t cap) {
    // The words go to the shell as its arguments, never as shell text.
    static const char* const kTerminals[] = {"x-terminal-emulator", "xterm"};
    const char* terminal = nullptr;
    for (const char* candidate : kTerminals)
        if (OnPath(candidate)) {
            terminal = candidate;
            break;
        }
    if (!terminal) {
        snprintf(failure, cap, "no terminal program was found (x-terminal-emulator, xterm)");
        return false;
    }
    // "sh" becomes $0 of the script, and the caller's words become "$@". The prompt keeps the
    // window open until Enter is pressed.
    std::vector<std::string> words = {terminal, "-T", "Corvane console", "-e", "/bin/sh", "-c",
                                      "\"$@\"; echo; printf 'Press Enter to continue . . . '; read answer", "sh"};
    for (const std::string& word : argv) words.push_back(word);
    uint32_t error = 0;
    // Only a failure to start the terminal is reported; the exit status of the terminal and of the
    // command is not examined.
    if (SpawnAndWait(words, &error) < 0) {
        snprintf(failure, cap, "%s could not be started: %s", terminal, strerror(static_cast<int>(error)));
        return false;
    }
    return true;
}

int ListLoadedDrivers(int capacity, std::vector<std::string>* names) {
    names->clear();
    FILE* modules = fopen("/proc/modules", "r");
    // A kernel built without loadable modules (or a container that hides them)
    // has no list: nothing is loaded as far as this program can tell.
    if (!modules) return errno == ENOENT ? 0 : -1;
    int count = 0;
    char line[512];
    while (fgets(line, sizeof line, modules)) {
        size_t nameLength = strcspn(line, " \n");
        if (nameLength == 0) continue;
        // Every line is counted, but only the first capacity names are stored. With capacity 2 and
        // five modules, the result is 5 with two names, so the caller can see the list was cut
        // short.
        if (count < capacity) names->emplace_back(line, nameLength);
        count++;
    }
    fclose(modules);
    return count;
}

bool DeviceOpens(const char* devicePath) {
    // O_NOFOLLOW makes a device path whose last part is a symbolic link count as not opening.
    int fd = open(devicePath, O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    close(fd);
    return true;
}

}  // namespace plat
