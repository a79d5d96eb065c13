// POSIX backend: the desktop's openers, started detached.
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/platform.h"

extern char** environ;

namespace plat {

// Starts argv's program in the background through the shell, so that it
// outlives nothing of ours and leaves no zombie. False when the program is
// not there to be started.
static bool StartDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    static const char kScript[] =
        "command -v \"$1\" >/dev/null 2>&1 || exit 127; \"$@\" </dev/null >/dev/null 2>&1 & exit 0";
    std::vector<const char*> args = {"/bin/sh", "-c", kScript, "sh"};
    for (const std::string& arg : argv) args.push_back(arg.c_str());
    args.push_back(nullptr);
    pid_t pid;
    if (posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char* const*>(args.data()), environ) != 0)
        return false;
    int status;
    if (waitpid(pid, &status, 0) != pid) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

static std::string Trimmed(std::string text) {
    size_t end = text.find_last_not_of(" \t\r\n");
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text.substr(std::min(text.size(), text.find_first_not_of(" \t")));
}

// The desktop's default application for plain text: its desktop entry's name.
static std::string TextPlainDefault() {
    FILE* query = popen("xdg-mime query default text/plain 2>/dev/null", "r");
    if (!query) return std::string();
    char line[512] = "";
    if (!fgets(line, sizeof line, query)) line[0] = 0;
    pclose(query);
    std::string name = Trimmed(line);
    const std::string suffix = ".desktop";
    // A name, not a path: whatever the query says is only looked up in the applications folders.
    if (name.size() <= suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0 ||
        name.find('/') != std::string::npos || name[0] == '.')
        return std::string();
    return name;
}

// Where desktop entries live: the user's data folder first, then the system's.
static std::vector<std::string> ApplicationFolders() {
    std::vector<std::string> folders;
    const char* home = getenv("XDG_DATA_HOME");
    const char* user = getenv("HOME");
    if (home && *home) folders.push_back(std::string(home) + "/applications/");
    else if (user && *user) folders.push_back(std::string(user) + "/.local/share/applications/");
    const char* dirs = getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    for (size_t start = 0; start <= list.size();) {
        size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) folders.push_back(list.substr(start, end - start) + "/applications/");
        start = end + 1;
    }
    return folders;
}

// The entry's Exec line as a program and arguments, with the file in place of
// its file or address field code (or after the rest when it has none), and
// whether it runs in a terminal. False when there is no entry or no Exec line.
static bool EntryCommand(const std::string& name, const char* path, std::vector<std::string>* argv) {
    FILE* file = nullptr;
    for (const std::string& folder : ApplicationFolders())
        if ((file = fopen((folder + name).c_str(), "r"))) break;
    if (!file) return false;
    std::string exec;
    bool terminal = false, inEntry = false;
    char line[4096];
    while (fgets(line, sizeof line, file)) {
        std::string text = Trimmed(line);
        if (!text.empty() && text[0] == '[') inEntry = text == "[Desktop Entry]";
        else if (inEntry && text.compare(0, 5, "Exec=") == 0) exec = text.substr(5);
        else if (inEntry && text.compare(0, 9, "Terminal=") == 0) terminal = text.substr(9) == "true";
    }
    fclose(file);
    if (exec.empty()) return false;
    // Arguments are split at spaces; a quoted one keeps its spaces and takes
    // backslash escapes.
    std::vector<std::string> words;
    std::string word;
    bool inWord = false, quoted = false;
    for (size_t i = 0; i < exec.size(); i++) {
        char c = exec[i];
        if (quoted) {
            if (c == '\\' && i + 1 < exec.size()) word += exec[++i];
            else if (c == '"') quoted = false;
            else word += c;
        } else if (c == '"') {
            quoted = inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(word);
    if (terminal) argv->insert(argv->end(), {"x-terminal-emulator", "-e"});
    bool placed = false;
    for (const std::string& w : words) {
        if (w == "%f" || w == "%F" || w == "%u" || w == "%U") {
            if (!placed) argv->push_back(path);
            placed = true;
        } else if (w.size() == 2 && w[0] == '%') {
            continue;  // the icon, name and entry codes, and deprecated ones
        } else {
            std::string arg;
            for (size_t i = 0; i < w.size(); i++) {
                if (w[i] != '%') arg += w[i];
                else if (i + 1 < w.size() && w[++i] == '%') arg += '%';
            }
            argv->push_back(arg);
        }
    }
    if (!placed) argv->push_back(path);
    return argv->size() > (terminal ? 3u : 1u);
}

bool OpenInShell(const char* target) { return StartDetached({"xdg-open", target}); }

bool OpenWithTextHandler(const char* path) {
    // The desktop's text editor, whatever the file's own type would open: the
    // default application for plain text, then $VISUAL, then $EDITOR.
    std::string entry = TextPlainDefault();
    std::vector<std::string> argv;
    if (!entry.empty() && EntryCommand(entry, path, &argv) && StartDetached(argv)) return true;
    for (const char* variable : {"VISUAL", "EDITOR"}) {
        const char* editor = getenv(variable);
        if (!editor || !*editor) continue;
        // The variable holds a program and maybe options, split at spaces.
        argv.clear();
        std::string words = editor;
        for (size_t start = 0; start < words.size();) {
            size_t end = words.find_first_of(" \t", start);
            if (end == std::string::npos) end = words.size();
            if (end > start) argv.push_back(words.substr(start, end - start));
            start = end + 1;
        }
        argv.push_back(path);
        if (StartDetached(argv)) return true;
    }
    return false;
}

bool RunInVisibleConsole(const std::vector<std::string>& argv) {
    // A terminal window that runs the command and waits for Enter before it closes.
    std::vector<std::string> command = {"x-terminal-emulator", "-e", "/bin/sh", "-c",
                                        "\"$@\"; echo; printf \"Press Enter to close \"; read answer", "sh"};
    command.insert(command.end(), argv.begin(), argv.end());
    return StartDetached(command);
}

}  // namespace plat
