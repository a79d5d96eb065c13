#include "base/utf8_text.h"

#include <string.h>

#include "platform/platform.h"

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

bool IsUtf8(const char* text, size_t length) {
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < length;) {
        unsigned char lead = bytes[i];
        size_t need = lead < 0x80 ? 1 : SequenceLength(lead);
        if (need == 0 || i + need > length) return false;
        // The second byte's range rules out overlong forms, surrogates and codes past U+10FFFF.
        unsigned char low = 0x80, high = 0xBF;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
        for (size_t k = 1; k < need; k++) {
            unsigned char byte = bytes[i + k];
            if (byte < (k == 1 ? low : 0x80) || byte > (k == 1 ? high : 0xBF)) return false;
        }
        i += need;
    }
    return true;
}

std::string TextAsUtf8(const char* text, size_t length) {
    return IsUtf8(text, length) ? std::string(text, length) : plat::LegacyTextToUtf8(text, length);
}

std::string LinesAsUtf8(const std::string& bytes) {
    if (IsUtf8(bytes.data(), bytes.size())) return bytes;
    std::string out;
    for (size_t start = 0; start < bytes.size();) {
        size_t end = bytes.find('\n', start);
        end = end == std::string::npos ? bytes.size() : end + 1;
        out += TextAsUtf8(bytes.data() + start, end - start);
        start = end;
    }
    return out;
}
