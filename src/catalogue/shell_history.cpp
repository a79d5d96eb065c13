#include "catalogue/shell_history.h"

#include <stdio.h>
#include <string.h>

ShellHistory& TheShellHistory() {
    static ShellHistory history;
    return history;
}

bool LoadShellHistory(ShellHistory& history, const char* path) {
    history.entries.clear();
    FILE* f = fopen(path, "rb");
    if (!f) {
        if (FILE* created = fopen(path, "wb")) fclose(created);
        history.cursor = 0;
        return true;
    }
    char line[kShellHistoryLineLimit + 1];
    while (fgets(line, sizeof line, f)) {
        size_t n = strlen(line);
        while (n > 1 && (line[n - 1] == '\n' || line[n - 1] == '\r')) line[--n] = 0;
        history.entries.emplace_back(line, n);
    }
    fclose(f);
    history.cursor = history.entries.size();
    return true;
}
