#include "base/utf8_text.h"

#include <string.h>

// How many bytes a sequence that begins with this byte has; 0 for a byte that
// continues one or can never begin one.
static size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

size_t WholeUtf8Length(const char* text, size_t length) {
    // Only the last three bytes can belong to an unfinished sequence.
    for (size_t back = 1; back <= 3 && back <= length; back++) {
        unsigned char byte = static_cast<unsigned char>(text[length - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        size_t need = SequenceLength(byte);
        return need > back ? length - back : length;
    }
    return length;
}

size_t SplitCharacterJoin::Restore(char* buffer) const {
    memcpy(buffer, held_, heldLength_);
    return heldLength_;
}

size_t SplitCharacterJoin::Hold(const char* buffer, size_t length) {
    size_t whole = WholeUtf8Length(buffer, length);
    heldLength_ = length - whole;
    memcpy(held_, buffer + whole, heldLength_);
    return whole;
}
