// What the code editor decides about a file's bytes without a window: the file
// type from its name, text or binary, the hex-dump view of binary files, the
// longest line, whole-word occurrences and the word before a call's "(".
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

// Files are read and written in chunks of this size.
constexpr size_t kEditorChunkBytes = 131072;
// A line longer than this turns the horizontal scroll bar on for good.
constexpr size_t kLongLine = 200;

enum class EditorFileType { kOther, kPython, kCpp, kBinary };

// The type a file's name gives it: "py" is Python; an extension found in
// "cpp cxx cc h hh hpp hxx ino" (a piece of one counts too, so ".c" is C++) is
// C++; anything else, and a name without an extension, is kOther.
EditorFileType FileTypeFromPath(const char* path);

// A first chunk of a file that is neither Python nor C++ shows as a hex dump
// when it holds a control byte 0 to 4 or a byte of 0x80 and above that is not
// part of well-formed UTF-8. A UTF-8 sequence cut by the chunk's end counts as
// well-formed. An empty chunk is text.
bool ChunkLooksBinary(const unsigned char* bytes, size_t count);

// One line of the hex dump: up to 64 bytes as upper-case hexadecimal digits
// (two a byte), a space, the same bytes as characters (33 to 126 as themselves,
// 0 as ".", 255 as "-", every other byte as "?"), and a line feed. A full line
// is 194 characters; a shorter last line pads the digits with spaces so its
// characters stay in their column.
constexpr size_t kHexDumpBytesPerLine = 64;
constexpr size_t kHexDumpLineLength = 194;
std::string HexDumpLine(const unsigned char* bytes, size_t count);

// The length of the longest line in a chunk: the distance between line feeds,
// with the text before the first and after the last line feed counted too.
size_t LongestLine(const char* text, size_t length);

// The line end a file uses, from the first line end of its first chunk:
// "\r\n" or "\n"; null when the chunk holds none.
const char* LineEndOf(const char* text, size_t length);

// The first occurrence of needle (exact bytes) in text at or after from;
// kNotFound when there is none or needle is empty.
constexpr size_t kNotFound = static_cast<size_t>(-1);
size_t FindBytes(const char* text, size_t length, size_t from, const char* needle, size_t needleLength);

// Start offsets of the whole-word occurrences of word in text: an occurrence
// counts when the characters before and after it are not word characters
// (ASCII letters and "_"; digits do not count). At most maxExamined
// occurrences are examined, whether they count or not.
std::vector<size_t> WholeWordOccurrences(const char* text, size_t length, const char* word, size_t wordLength,
                                         int maxExamined);

// The name before a call's "(": lineText[0, openOffset) ends just before the
// "("; the name is the run of ASCII letters and "_" that ends there, at most
// 30 characters (longer runs give their last 30). Empty when there is none.
std::string CallNameBefore(const char* lineText, size_t openOffset);
