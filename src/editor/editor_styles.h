// The editor's lexers, keyword lists and colours, as data; the editor window
// hands them to the Scintilla control.
#pragma once

#include <stdint.h>

struct LexerKeywords {
    const char* lexerName;  // the name Lexilla creates the lexer by
    const char* list0;
    const char* list1;
};
extern const LexerKeywords kPythonKeywords;
extern const LexerKeywords kCppKeywords;

// One style's look; colours are 0xBBGGRR.
struct StyleLook {
    int style;
    uint32_t foreground;
    uint32_t background;
    bool bold;
    bool italic;
};
extern const StyleLook kStyleTable[];
extern const int kStyleTableCount;
// Applied after the table for C++ files.
extern const StyleLook kCppStyleAdditions[];
extern const int kCppStyleAdditionsCount;
