#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "base/utf8_text.h"

namespace {

TEST(WholeUtf8Length, LeavesOutOnlyACharacterThatIsNotFinished) {
    const struct {
        const char* text;
        size_t whole;
    } cases[] = {
        {"", 0},
        {"abc", 3},
        {"caf\xC3\xA9", 5},           // finished two-byte character
        {"caf\xC3", 3},               // its lead byte alone
        {"\xE2\x9C\x93", 3},          // finished three-byte character
        {"a\xE2\x9C", 1},             // two of its three bytes
        {"a\xE2", 1},
        {"\xF0\x9F\x98\x80", 4},      // finished four-byte character
        {"\xF0\x9F\x98", 0},          // three of four
        {"x\xF0\x9F", 1},
        {"caf\xFF", 4},               // a byte that never starts a sequence (Latin-1 y-umlaut)
        {"caf\xE9 ", 5},              // a Latin-1 e-acute inside the text is not held
        {"\x80\x80\x80\x80", 4},      // stray continuation bytes are not held
        {"\xC0", 1},                  // bytes that never begin a sequence
        {"\xF8", 1},
        {"ab\xC3\xA9\xE6", 4},        // a whole character, then a new one begun
    };
    for (const auto& c : cases)
        EXPECT_EQ(WholeUtf8Length(c.text, strlen(c.text)), c.whole) << c.text;
}

TEST(SplitCharacterJoin, GivesTheTextBackWholeWhereverTheReadsEnd) {
    const std::string text = "na\xC3\xAFve \xE2\x9C\x93 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80.";
    for (size_t step = 1; step <= 5; step++) {
        SplitCharacterJoin join;
        std::string shown;
        char buffer[16];
        for (size_t at = 0; at < text.size(); at += step) {
            size_t held = join.Restore(buffer);
            std::string read = text.substr(at, step);
            memcpy(buffer + held, read.data(), read.size());
            size_t whole = join.Hold(buffer, held + read.size());
            ASSERT_EQ(WholeUtf8Length(buffer, whole), whole);
            shown.append(buffer, whole);
        }
        EXPECT_EQ(shown, text) << "reads of " << step;
    }
}

TEST(IsUtf8, TakesWellFormedTextOnly) {
    const struct {
        const char* text;
        bool utf8;
    } cases[] = {
        {"", true},
        {"plain", true},
        {"caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x98\x80", true},
        {"caf\xE9", false},            // Windows-1252
        {"\xC3", false},               // cut short
        {"\xC0\xAF", false},          // overlong
        {"\xE0\x80\xAF", false},     // overlong
        {"\xED\xA0\x80", false},     // a surrogate
        {"\xF4\x90\x80\x80", false}, // past U+10FFFF
        {"\x80", false},               // a continuation alone
    };
    for (const auto& c : cases) EXPECT_EQ(IsUtf8(c.text, strlen(c.text)), c.utf8) << c.text;
}

TEST(LinesAsUtf8, ConvertsOnlyTheLinesThatAreNotUtf8) {
    EXPECT_EQ(LinesAsUtf8("caf\xE9\n\x80 5\r\nna\xC3\xAFve"), "caf\xC3\xA9\n\xE2\x82\xAC 5\r\nna\xC3\xAFve");
    EXPECT_EQ(LinesAsUtf8("na\xC3\xAFve\n"), "na\xC3\xAFve\n");
}

}  // namespace
