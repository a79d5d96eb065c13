#include "catalogue/side_files.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <string_view>

#include "base/log.h"
#include "platform/platform.h"

namespace {

constexpr size_t kDescriptionFileLimit = 500000;  // scripts this long or longer keep their header
constexpr size_t kHeaderSearchBytes = 250;        // a "#Description" line further down is not the header
constexpr size_t kHeaderLineLimit = 600;          // the header's line end must come this close to it
constexpr size_t kDescriptionTextLimit = 259;
constexpr size_t kVersionLineLimit = 126;
constexpr const char* kDescriptionMark = "#Description";
constexpr const char* kHeaderStart = "#Description:";

}  // namespace

int WriteDescription(const char* path, const char* text) {
    FILE* file = fopen(path, "rb");
    if (!file) {
        perror("Error opening file");
        return 0;
    }
    std::string content(kDescriptionFileLimit, '\0');
    size_t length = fread(&content[0], 1, content.size(), file);
    bool failed = ferror(file) != 0;
    fclose(file);
    if (length == kDescriptionFileLimit) {
        LogMessage("file to large");
        return 0;
    }
    if (failed) {
        LogMessage("error file");
        return 0;
    }
    content.resize(length);

    char description[kDescriptionTextLimit + 1];
    snprintf(description, sizeof description, "%s", text);
    MakeOneLine(description);  // a line end would put lines of its own into the script
    std::string header = std::string(kHeaderStart) + description;
    std::string rewritten;
    size_t marker = content.find(kDescriptionMark);
    if (marker == std::string::npos || marker >= kHeaderSearchBytes) {
        rewritten = header + "\r\n" + content;
    } else {
        // The header line ends at its first CR or LF, whichever line ends the
        // script uses: that end and everything after it stay as they are.
        size_t lineEnd = content.find_first_of("\r\n", marker);
        if (lineEnd == std::string::npos) lineEnd = content.size();  // the last line, without an end
        if (lineEnd - marker >= kHeaderLineLimit) return 0;
        rewritten = content.substr(0, marker) + header + content.substr(lineEnd);
    }
    // Everything is written, zero bytes too: nothing after the header is lost.
    if (!plat::ReplaceFileContent(path, rewritten.data(), rewritten.size())) {
        LogSystemError(plat::LastError());
        return 0;
    }
    return 1;
}

void MakeOneLine(char* text) {
    for (char* c = text; *c; c++)
        if (*c == '\r' || *c == '\n' || *c == '\t') *c = ' ';
}

void VersionFilePath(const char* baseFolder, const char* scriptName, char* out, size_t cap) {
    char relative[600];
    snprintf(relative, sizeof relative, "Scripts/download/%s/cvversion.txt", scriptName);
    plat::ComposePath(out, cap, baseFolder, relative);
}

bool WriteVersionFile(const char* path, double version) {
    char line[64];
    int length = snprintf(line, sizeof line, "version:%f", version);
    return plat::WriteFileReplacing(path, line, static_cast<size_t>(length), false);
}

double ReadVersionFile(const char* path) {
    FILE* file = fopen(path, "r");
    if (!file) return 0;
    char line[kVersionLineLimit + 1] = "";
    bool read = fgets(line, sizeof line, file) != nullptr;
    fclose(file);
    const char* colon = read ? strchr(line, ':') : nullptr;
    return colon ? atof(colon + 1) : 0;
}

void RepositoryFolder(const char* baseFolder, const char* repository, char* out, size_t cap) {
    char relative[600];
    snprintf(relative, sizeof relative, "Scripts/Github/%s-master", repository);
    plat::ComposePath(out, cap, baseFolder, relative);
}

bool WriteLinkFile(const char* repositoryFolder, const char* repository, const char* address) {
    char path[1200];
    snprintf(path, sizeof path, "%s%c%s_git.txt", repositoryFolder, plat::kSep, repository);
    return plat::WriteFileReplacing(path, address, strlen(address), false);
}
