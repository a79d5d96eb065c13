// POSIX backend: the desktop's openers (xdg-open), started detached.
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/platform.h"

extern char** environ;

namespace plat {

// Runs "sh -c COMMAND &" so that the opener outlives nothing of ours and leaves no zombie.
static bool StartDetached(const std::string& command) {
    std::string line = command + " >/dev/null 2>&1 &";
    const char* argv[] = {"/bin/sh", "-c", line.c_str(), nullptr};
    pid_t pid;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
    int status;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

static std::string Quoted(const char* text) {
    std::string quoted = "'";
    for (const char* p = text; *p; p++) quoted += *p == '\'' ? std::string("'\\''") : std::string(1, *p);
    return quoted + "'";
}

bool OpenInShell(const char* target) { return StartDetached("xdg-open " + Quoted(target)); }

bool OpenWithTextHandler(const char* path) {
    // The desktop's text editor, whatever the file's own type would open.
    const char* editor = getenv("VISUAL");
    if (!editor || !*editor) editor = getenv("EDITOR");
    std::string opener = editor && *editor ? Quoted(editor)
                                           : std::string("\"$(xdg-mime query default text/plain | sed 's/\\.desktop$//')\"");
    return StartDetached("xdg-open " + Quoted(path)) || StartDetached(opener + " " + Quoted(path));
}

bool RunInVisibleConsole(const std::vector<std::string>& argv) {
    // A terminal window that runs the command and waits for Enter before it closes.
    std::string command = "x-terminal-emulator -e /bin/sh -c "
                          "'\"$@\"; echo; printf \"Press Enter to close \"; read answer' sh";
    for (const std::string& arg : argv) command += " " + Quoted(arg.c_str());
    return StartDetached(command);
}

}  // namespace plat
