// settings.txt: 24 "key:value" lines read back by position, not by key.
#include "base/settings.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "base/utf8_text.h"
#include "platform/platform.h"

namespace {

enum class Kind { Text, Number };

struct Line {
    const char* key;
    Kind kind;
    size_t offset;  // of the field in SettingsRecord, or of SearchFlags for the two flags
    size_t width;   // text fields only
    bool inFlags;
};

#define TEXT(key, field) {key, Kind::Text, offsetof(SettingsRecord, field), sizeof(SettingsRecord::field), false}
#define NUMBER(key, field) {key, Kind::Number, offsetof(SettingsRecord, field), 0, false}
#define FLAG(key, field) {key, Kind::Number, offsetof(SearchFlags, field), 0, true}

// The file's lines in their fixed order.
const Line kLines[kSettingsLines] = {
    TEXT("username", userName),
    TEXT("loginpass", loginDigest),
    TEXT("keyRESTART", keyRestart),
    TEXT("keyDEBUG", keyDebug),
    TEXT("keyFOLDER", keyFolder),
    TEXT("keyEDIT", keyEdit),
    TEXT("pypath", pypath),
    TEXT("asklibs", asklibs),
    TEXT("askdriver", askdriver),
    FLAG("searchtext", includeText),
    FLAG("searchsubs", subfolders),
    NUMBER("pydebugging", scriptDebugging),
    NUMBER("wincx", winCx),
    NUMBER("wincy", winCy),
    NUMBER("winx", winX),
    NUMBER("winy", winY),
    NUMBER("wincmdshow", winCmdShow),
    NUMBER("editor", editorMode),
    NUMBER("showcpu", showCpu),
    TEXT("editor_font", editorFont),
    NUMBER("editor_font_sz", editorFontSize),
    NUMBER("editortabwidth", editorTabWidth),
    NUMBER("editorusetabs", editorUseTabs),
    NUMBER("editorlineshrink", editorLineShrink),
};

#undef TEXT
#undef NUMBER
#undef FLAG

// Lines 3 to 6 carry key names whose codes are kept beside them.
struct KeyLine {
    int line;
    int32_t SettingsRecord::*code;
};
const KeyLine kKeyLines[] = {
    {2, &SettingsRecord::restartKeyCode},
    {3, &SettingsRecord::debugKeyCode},
    {4, &SettingsRecord::folderKeyCode},
    {5, &SettingsRecord::editKeyCode},
};

char* FieldAddress(const Line& line, SettingsRecord& s, SearchFlags& flags) {
    return (line.inFlags ? reinterpret_cast<char*>(&flags) : reinterpret_cast<char*>(&s)) + line.offset;
}

// A text longer than the field is cut between characters.
void CopyCut(char* dst, size_t width, const char* src) {
    size_t n = strlen(src);
    if (n >= width) n = WholeUtf8Length(src, width - 1);
    memcpy(dst, src, n);
    dst[n] = 0;
}

}  // namespace

void SetSettingsDefaults(SettingsRecord& s) {
    CopyCut(s.userName, sizeof s.userName, "guest");
    CopyCut(s.loginDigest, sizeof s.loginDigest, "tarnwise");
    CopyCut(s.keyRestart, sizeof s.keyRestart, "F5");
    CopyCut(s.keyDebug, sizeof s.keyDebug, "F12");
    s.keyFolder[0] = 0;
    s.keyEdit[0] = 0;
    CopyCut(s.asklibs, sizeof s.asklibs, "0");
    CopyCut(s.askdriver, sizeof s.askdriver, "0");
    CopyCut(s.editorFont, sizeof s.editorFont, "Courier New");
    s.editorFontSize = 10;
    s.editorTabWidth = 4;
    s.editorUseTabs = 0;
    s.editorLineShrink = 1;
}

int ReadSettingsFile(const char* path, SettingsRecord& s, SearchFlags& flags, KeyCodeLookup lookup) {
    FILE* f = fopen(path, "r");
    if (!f) return -1;
    int taken = 0;
    // Room for a full line and its line end, so a line of exactly the limit
    // (as the save writes a value that was cut) reads back whole.
    char buffer[kSettingsLineLimit + 2];
    for (const Line& line : kLines) {
        if (!fgets(buffer, sizeof buffer, f)) break;
        size_t length = strlen(buffer);
        if (length > kSettingsLineLimit && buffer[length - 1] != '\n') {
            // Past the limit: the rest of the line is read as the next line.
            ungetc(static_cast<unsigned char>(buffer[kSettingsLineLimit]), f);
            buffer[kSettingsLineLimit] = 0;
        }
        char* colon = strchr(buffer, ':');
        if (!colon) break;
        char* value = colon + 1;
        // The first line end goes, and below the CRs before it, so that a file
        // written with Windows line ends reads the same on every host.
        if (char* lf = strchr(value, '\n')) *lf = 0;
        char* field = FieldAddress(line, s, flags);
        if (line.kind == Kind::Text) {
            // A value an older version wrote in the ANSI code page reads as UTF-8.
            CopyCut(field, line.width, TextAsUtf8(value, strlen(value)).c_str());
            // A value never ends in CR (where a line or the field cut it, say):
            // the next save would write it as part of the line end.
            for (size_t n = strlen(field); n > 0 && field[n - 1] == '\r'; n--) field[n - 1] = 0;
        } else {
            *reinterpret_cast<int32_t*>(field) = atoi(value);
        }
        for (const KeyLine& key : kKeyLines)
            if (key.line == taken) s.*key.code = lookup ? lookup(field) : 0;
        taken++;
    }
    fclose(f);
    return taken;
}

void ResolveKeyCodes(SettingsRecord& s, KeyCodeLookup lookup) {
    SearchFlags unused{};
    for (const KeyLine& key : kKeyLines) s.*key.code = lookup(FieldAddress(kLines[key.line], s, unused));
}

size_t FormatSettingsFile(const SettingsRecord& s, const SearchFlags& flags, char* out, size_t cap) {
    size_t length = 0;
    for (const Line& line : kLines) {
        const char* field = FieldAddress(line, const_cast<SettingsRecord&>(s), const_cast<SearchFlags&>(flags));
        int n;
        if (line.kind == Kind::Text)
            n = snprintf(out + length, cap - length, "%s:%.*s\n", line.key, static_cast<int>(line.width), field);
        else
            n = snprintf(out + length, cap - length, "%s:%d\n", line.key, *reinterpret_cast<const int32_t*>(field));
        if (n < 0 || static_cast<size_t>(n) >= cap - length) return 0;
        length += static_cast<size_t>(n);
    }
    return length;
}

bool WriteSettingsFile(const char* path, const SettingsRecord& s, const SearchFlags& flags) {
    char text[sizeof(SettingsRecord) + kSettingsLines * 32];
    size_t length = FormatSettingsFile(s, flags, text, sizeof text);
    return length > 0 && plat::WritePrivateFileReplacing(path, text, length, true);
}
