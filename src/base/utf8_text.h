// Text is UTF-8 throughout. Output arrives in reads that may end inside a
// character; these keep such a character whole.
#pragma once

#include <stddef.h>

#include <string>

// The length of text's first `length` bytes without a UTF-8 sequence that
// begins at their end but is not finished there. Bytes that can never start a
// sequence count as whole, so text that is not UTF-8 is never held back.
size_t WholeUtf8Length(const char* text, size_t length);

// Joins a character that one read split with the rest of it from the next.
class SplitCharacterJoin {
public:
    // Puts the bytes held back from the last read at the start of buffer and
    // returns how many; the next read goes after them.
    size_t Restore(char* buffer) const;
    // After a read left `length` bytes in buffer: holds back an unfinished
    // character at their end and returns the length of the rest.
    size_t Hold(const char* buffer, size_t length);

private:
    char held_[3] = {};
    size_t heldLength_ = 0;
};

// Whether the bytes are well-formed UTF-8.
bool IsUtf8(const char* text, size_t length);

// Text read from a file that an older version of the program may have written
// in the system's ANSI code page: as it is when it is UTF-8, converted
// otherwise, so that no byte is lost. LinesAsUtf8 decides line by line, so a
// file with lines of both kinds reads right.
std::string TextAsUtf8(const char* text, size_t length);
std::string LinesAsUtf8(const std::string& bytes);
