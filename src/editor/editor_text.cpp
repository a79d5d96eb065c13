/*
 * Window-free helpers over raw bytes that keep no state between calls. FileTypeFromPath and
 * ChunkLooksBinary decide how a file is shown, and HexDumpLine builds the view for binary files.
 * LongestLine and LineEndOf inspect a file's first chunk. FindBytes is the exact-byte search that
 * WholeWordOccurrences and the find-all code build on.
 */
#include "editor/editor_text.h"

#include <string.h>

EditorFileType FileTypeFromPath(const char* path) {
    // name ends up just past the last slash or backslash, so a dot in a folder name, as in
    // "a.b/c", is not taken for an extension.
    const char* name = path;
    for (const char* p = path; *p; p++)
        if (*p == '/' || *p == '\\') name = p + 1;
    const char* dot = strrchr(name, '.');
    // A trailing dot ("x.") gives kOther, as does a name without a dot, while a name that is only
    // ".py" counts as Python.
    if (!dot || !dot[1]) return EditorFileType::kOther;
    const char* extension = dot + 1;
    if (strcmp(extension, "py") == 0) return EditorFileType::kPython;
    if (strstr("cpp cxx cc h hh hpp hxx ino", extension)) return EditorFileType::kCpp;
    return EditorFileType::kOther;
}

// Length of the well-formed UTF-8 sequence at bytes[0] (a byte of 0x80 and
// above), 0 when it is malformed; -1 when it is well-formed so far but cut by
// the end.
static int Utf8SequenceLength(const unsigned char* bytes, size_t count) {
    // The lead byte fixes the length. C0, C1 and F5 to FF never start a sequence, and 80 to BF are
    // continuation bytes, so all of them give 0.
    unsigned char lead = bytes[0];
    int length;
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;   // no overlong forms
        if (lead == 0xED) high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    for (int i = 1; i < length; i++) {
        if (static_cast<size_t>(i) >= count) return -1;
        unsigned char lo = i == 1 ? low : 0x80, hi = i == 1 ? high : 0xBF;
        if (bytes[i] < lo || bytes[i] > hi) return 0;
    }
    return length;
}

bool ChunkLooksBinary(const unsigned char* bytes, size_t count) {
    for (size_t i = 0; i < count;) {
        unsigned char byte = bytes[i];
        // Only bytes 0 to 4 are binary; other control bytes such as tab, CR and LF pass as text.
        if (byte < 5) return true;
        if (byte < 0x80) {
            i++;
            continue;
        }
        int length = Utf8SequenceLength(bytes + i, count - i);
        // For example, a chunk ending in E2 82 gets -1 here; since that can only happen at the
        // end, the whole chunk is text.
        if (length < 0) return false;  // cut by the chunk's end
        if (length == 0) return true;
        i += static_cast<size_t>(length);
    }
    return false;
}

std::string HexDumpLine(const unsigned char* bytes, size_t count) {
    static const char kDigits[] = "0123456789ABCDEF";
    if (count > kHexDumpBytesPerLine) count = kHexDumpBytesPerLine;
    // The first 129 characters start as spaces so a short line keeps its columns. For count 3 with
    // bytes 41 00 FF the line is "4100FF", 123 spaces, then "A.-" and a line feed: 133 characters.
    std::string line(2 * kHexDumpBytesPerLine + 1, ' ');
    for (size_t i = 0; i < count; i++) {
        line[2 * i] = kDigits[bytes[i] >> 4];
        line[2 * i + 1] = kDigits[bytes[i] & 15];
    }
    for (size_t i = 0; i < count; i++) {
        unsigned char b = bytes[i];
        line += b >= 33 && b <= 126 ? static_cast<char>(b) : b == 0 ? '.' : b == 255 ? '-' : '?';
    }
    line += '\n';
    return line;
}

size_t LongestLine(const char* text, size_t length) {
    size_t longest = 0, start = 0;
    for (size_t i = 0; i <= length; i++) {
        if (i == length || text[i] == '\n') {
            // A CR before the line feed counts toward the length, so "ab\r\ncde" gives 3 for both
            // lines; empty text gives 0.
            if (i - start > longest) longest = i - start;
            start = i + 1;
        }
    }
    return longest;
}

const char* LineEndOf(const char* text, size_t length) {
    const void* feed = memchr(text, '\n', length);
    if (!feed) return nullptr;
    size_t at = static_cast<size_t>(static_cast<const char*>(feed) - text);
    return at > 0 && text[at - 1] == '\r' ? "\r\n" : "\n";
}

size_t FindBytes(const char* text, size_t length, size_t from, const char* needle, size_t needleLength) {
    if (needleLength == 0) return kNotFound;
    while (from + needleLength <= length) {
        // The span covers only the starts where the whole needle still fits, so memcmp never reads
        // past length. With length 10, a 3-byte needle and from 2, starts 2 to 7 are scanned.
        const void* first = memchr(text + from, needle[0], length - needleLength + 1 - from);
        if (!first) break;
        size_t at = static_cast<size_t>(static_cast<const char*>(first) - text);
        if (memcmp(text + at, needle, needleLength) == 0) return at;
        from = at + 1;
    }
    return kNotFound;
}

static bool IsWordCharacter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }

std::vector<size_t> WholeWordOccurrences(const char* text, size_t length, const char* word, size_t wordLength,
                                         int maxExamined) {
    std::vector<size_t> found;
    if (wordLength == 0 || wordLength > length) return found;
    size_t at = 0;
    // at moves past each occurrence, so occurrences never overlap. "aa" in "aaaa" is examined at 0
    // and 2 only, and neither counts because each has an "a" beside it.
    for (int examined = 0; examined < maxExamined && at + wordLength <= length; examined++) {
        size_t start = FindBytes(text, length, at, word, wordLength);
        if (start == kNotFound) break;
        size_t end = start + wordLength;
        bool before = start > 0 && IsWordCharacter(text[start - 1]);
        bool after = end < length && IsWordCharacter(text[end]);
        if (!before && !after) found.push_back(start);
        at = end;
    }
    return found;
}

std::string CallNameBefore(const char* lineText, size_t openOffset) {
    size_t start = openOffset;
    while (start > 0 && openOffset - start < 30 && IsWordCharacter(lineText[start - 1])) start--;
    return std::string(lineText + start, openOffset - start);
}
