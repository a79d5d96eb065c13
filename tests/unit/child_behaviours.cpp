#include "child_behaviours.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <chrono>
#include <thread>

#include "platform/platform.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <unistd.h>
#endif

const char kBytewiseText[] = "na\xC3\xAFve caf\xC3\xA9 \xE2\x9C\x93 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80!";

static std::string g_programPath;

void SetTestProgramPath(const char* path) {
    // Children start in other folders: keep the path whole.
    bool absolute = path[0] == '/' || path[0] == '\\' || (path[0] && path[1] == ':');
    char folder[1024] = "";
    if (!absolute) plat::GetCurrentFolder(folder, sizeof folder);
    g_programPath = absolute ? std::string(path) : std::string(folder) + plat::kSep + path;
}

std::string ChildCommandLine(const std::string& behaviourAndArgs) {
    return "\"" + g_programPath + "\" --child " + behaviourAndArgs;
}

std::vector<std::string> AwkwardPaths() {
    return {
        "/home/u/a b.py",
        "/home/u/a\"b.py",
        "C:\\Scripts\\a\\\"b.py",  // a backslash before a quote
        "C:\\Scripts\\dir\\",       // a trailing backslash
        "C:\\My Scripts\\dir\\\\",  // blanks and two trailing backslashes
        "C:\\Scripts\\R&D\\build.py",
        "/s/100%/%PATH%.py",
        "/home/\xc3\xbc/skript \xc3\xb1.py",
        "\\\\server\\share\\x.py",
        "tab\there",
        "\"",
        "",
    };
}

static int OpenDescriptorsAboveStderr() {
#ifdef _WIN32
    return 0;
#else
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return -1;
    while (dirent* e = readdir(dir))
        if (atoi(e->d_name) > 2 && atoi(e->d_name) != dirfd(dir)) count++;
    closedir(dir);
    return count;
#endif
}

int RunChildBehaviour(int argc, char** argv) {
    if (argc < 3 || strcmp(argv[1], "--child") != 0) return -1;
    const char* behaviour = argv[2];
    if (!strcmp(behaviour, "print")) {  // print ARGS... on stdout, "err" on stderr
        for (int i = 3; i < argc; i++) printf("%s%s", i > 3 ? " " : "", argv[i]);
        fflush(stdout);
        fprintf(stderr, "|err");
        return 0;
    }
    if (!strcmp(behaviour, "words")) {  // words ARGS...: each argument in brackets, as received
        for (int i = 3; i < argc; i++) printf("[%s]", argv[i]);
        return 0;
    }
    if (!strcmp(behaviour, "echo")) {  // answer every input line until the input ends
        char line[256];
        while (fgets(line, sizeof line, stdin)) {
            line[strcspn(line, "\r\n")] = 0;
            printf("got:[%s]", line);  // no line end: Windows would turn it into CR LF
            fflush(stdout);
        }
        printf("input ended");
        return 0;
    }
    if (!strcmp(behaviour, "cwd")) {
        char folder[1024];
        plat::GetCurrentFolder(folder, sizeof folder);
        printf("%s", folder);
        return 0;
    }
    if (!strcmp(behaviour, "fds")) {
        printf("%d", OpenDescriptorsAboveStderr());
        return 0;
    }
    if (!strcmp(behaviour, "hang")) {
        printf("hanging");
        fflush(stdout);
        std::this_thread::sleep_for(std::chrono::hours(1));
        return 0;
    }
    if (!strcmp(behaviour, "linger")) {  // linger MS: holds what it inherited for MS milliseconds
        std::this_thread::sleep_for(std::chrono::milliseconds(atol(argv[3])));
        return 0;
    }
    if (!strcmp(behaviour, "leave")) {  // ends at once, leaving a process that holds the output for 8 s
        fflush(stdout);
#ifdef _WIN32
        std::string command = ChildCommandLine("linger 8000");
        STARTUPINFOA startup = {sizeof startup};
        PROCESS_INFORMATION process;
        if (!CreateProcessA(nullptr, &command[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process))
            return 98;
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
#else
        // In a session of its own, out of the reach of a stop of our group.
        pid_t pid = fork();
        if (pid == 0) {
            setsid();
            execl(g_programPath.c_str(), g_programPath.c_str(), "--child", "linger", "8000", static_cast<char*>(nullptr));
            _exit(127);
        }
        if (pid < 0) return 98;
#endif
        printf("left");
        return 0;
    }
    if (!strcmp(behaviour, "flood")) {  // flood BYTES
        long left = atol(argv[3]);
        static char block[65536];
        memset(block, 'x', sizeof block);
        while (left > 0) {
            size_t n = left > static_cast<long>(sizeof block) ? sizeof block : static_cast<size_t>(left);
            fwrite(block, 1, n, stdout);
            left -= static_cast<long>(n);
        }
        return 0;
    }
    if (!strcmp(behaviour, "numbered")) {  // numbered PREFIX COUNT [PAUSE_EVERY]: lines PREFIX0000000 on
        long count = atol(argv[4]), pauseEvery = argc > 5 ? atol(argv[5]) : 0;
        for (long i = 0; i < count; i++) {
            printf("%s%07ld\n", argv[3], i);
            if (pauseEvery > 0 && i % pauseEvery == pauseEvery - 1) {  // a flood that lasts a while
                fflush(stdout);
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        return 0;
    }
    if (!strcmp(behaviour, "bytewise")) {  // bytewise PAUSE_MS: kBytewiseText one byte a write
        int pauseMs = atoi(argv[3]);
        for (const char* at = kBytewiseText; *at; at++) {
            fwrite(at, 1, 1, stdout);
            fflush(stdout);
            std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
        }
        return 0;
    }
    if (!strcmp(behaviour, "grandchild")) {  // leaves a process that holds the output open
        printf("started");
        fflush(stdout);
        // Through the shell, which hands the grandchild our output.
        std::string command = ChildCommandLine("hang");
#ifdef _WIN32
        command = "\"" + command + "\"";  // cmd /c drops one pair of outer quotes
#endif
        return system(command.c_str());
    }
    fprintf(stderr, "unknown child behaviour %s\n", behaviour);
    return 99;
}
