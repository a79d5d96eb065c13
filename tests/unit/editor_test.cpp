/*
 * Table-driven tests pin the exact results of the editor's text helpers: file type, binary
 * detection, hex dump lines, line lengths and ends, whole-word search, call names, Find All
 * listing and replacement, and call-tip loading. Find All tests apply the returned replacement
 * offsets through Replaced, back to front, the way the editor does, and compare the edited text.
 * CallTipFile tests write a small XML file into a TestFolder and load it into a fresh table for
 * each test. On systems other than Windows, the last test checks that a save through
 * plat::ReplaceFileContent ignores a symbolic link planted at its temporary name.
 */
#include <gtest/gtest.h>

#include <stdio.h>

#include <memory>
#include <string>

#include "editor/call_tips.h"
#include "editor/editor_text.h"
#include "editor/find_all.h"
#include "platform/platform.h"
#include "test_folder.h"

#ifndef _WIN32
#include <unistd.h>
#endif

namespace {

TEST(EditorFileType, ComesFromTheExtensionOfTheFileName) {
    const struct {
        const char* path;
        EditorFileType type;
    } cases[] = {
        {"/s/a.py", EditorFileType::kPython},      {"C:\\s\\a.cpp", EditorFileType::kCpp},
        {"a.h", EditorFileType::kCpp},             {"a.ino", EditorFileType::kCpp},
        {"a.c", EditorFileType::kCpp},             {"a.pyw", EditorFileType::kOther},
        {"a.txt", EditorFileType::kOther},         {"a.PY", EditorFileType::kOther},
        {"Makefile", EditorFileType::kOther},      {"a.", EditorFileType::kOther},
        {"dir.cpp/script", EditorFileType::kOther},  // a folder's extension is not the file's
        {"dir.py\\notes", EditorFileType::kOther},
    };
    // The match is case-sensitive ("a.PY" is other). Only the part after the last "/" or "\" is
    // looked at, so a folder's extension never counts.
    for (const auto& c : cases) EXPECT_EQ(FileTypeFromPath(c.path), c.type) << c.path;
}

TEST(EditorBinaryCheck, ControlBytesAndMalformedUtf8AreBinaryWellFormedUtf8IsText) {
    const struct {
        std::string bytes;
        bool binary;
    } cases[] = {
        {"", false},
        {"plain text\r\n\tindented\n", false},
        {"caf\xE9 latin-1", true},                // a lone 0xE9
        {"caf\xC3\xA9 na\xC3\xAFve \xE6\x97\xA5", false},  // UTF-8
        {"emoji \xF0\x9F\x98\x80", false},
        {"cut at the end \xE6\x97", false},       // the next chunk holds the rest
        {"cut then text \xE6\x97 x", true},
        {"overlong \xC0\x80", true},
        {"surrogate \xED\xA0\x80", true},
        {std::string("nul \0 byte", 10), true},
        {"\x04 control", true},
        {"\x05\x1B escape and form feed \x0C are text", false},
    };
    // An incomplete sequence at the very end of a chunk passes, because the next chunk may finish
    // it. The same bytes followed by more text are binary. Tab, CR, LF, ESC, form feed and 0x05
    // count as text, while NUL and 0x04 do not.
    for (const auto& c : cases)
        EXPECT_EQ(ChunkLooksBinary(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size()), c.binary)
            << c.bytes;
}

TEST(EditorHexDump, ShowsSixtyFourBytesAsDigitsAndCharacters) {
    unsigned char bytes[64];
    // Byte i holds i*4+1. The first four bytes are then overwritten with the edge cases checked
    // below.
    for (int i = 0; i < 64; i++) bytes[i] = static_cast<unsigned char>(i * 4 + 1);
    bytes[0] = 0;
    bytes[1] = 255;
    bytes[2] = 'A';
    bytes[3] = ' ';
    std::string line = HexDumpLine(bytes, 64);
    // The first 128 columns hold two uppercase hex digits per byte, column 128 is a blank, the
    // characters start at column 129, and the line ends with a line feed.
    ASSERT_EQ(line.size(), kHexDumpLineLength);
    EXPECT_EQ(line.substr(0, 8), "00FF4120");
    EXPECT_EQ(line[128], ' ');
    // A zero byte shows as ".", 255 as "-", and a blank as "?" (so does the non-ASCII 0xE9 in the
    // tail below).
    EXPECT_EQ(line.substr(129, 4), ".-A?");  // 0, 255, a letter, a space
    EXPECT_EQ(line.back(), '\n');

    // A last, shorter line keeps its characters in their column.
    const unsigned char tail[] = {0xE9, 'x'};
    std::string shortLine = HexDumpLine(tail, 2);
    // Two bytes give four digits, and 124 blanks pad the digit field to 128 columns, so " ?x"
    // lands in the same character column as in a full line.
    EXPECT_EQ(shortLine, "E978" + std::string(124, ' ') + " ?x\n");
}

TEST(EditorLongestLine, CountsTheTextBeforeTheFirstAndAfterTheLastLineFeed) {
    const struct {
        const char* text;
        size_t longest;
    } cases[] = {{"", 0}, {"abc", 3}, {"a\nbcd\nef", 3}, {"abcd\n", 4}, {"a\n\nbcdef", 5}, {"ab\r\nc", 3}};
    // "ab\r\nc" gives 3 because the CR before the line feed counts as a character of its line.
    for (const auto& c : cases) EXPECT_EQ(LongestLine(c.text, strlen(c.text)), c.longest) << c.text;
}

TEST(EditorLineEnd, FollowsTheFirstLineEnd) {
    // Only the first line end decides. Text without any line feed gives nullptr.
    EXPECT_STREQ(LineEndOf("a\r\nb\n", 5), "\r\n");
    EXPECT_STREQ(LineEndOf("a\nb\r\n", 5), "\n");
    EXPECT_STREQ(LineEndOf("\n", 1), "\n");
    EXPECT_EQ(LineEndOf("none", 4), nullptr);
}

TEST(EditorOccurrences, CountOnlyWholeWords) {
    const char* text = "foo(x) a.foo foobar _foo foo1 xfoo foo";
    // foobar, _foo and xfoo are rejected because a letter or underscore touches them. The dot in
    // "a.foo" and the digit in "foo1" are not word characters, so offsets 9 and 25 count.
    std::vector<size_t> found = WholeWordOccurrences(text, strlen(text), "foo", 3, 400);
    // foo(x), a.foo, foo1 (digits are not word characters) and the last foo.
    EXPECT_EQ(found, (std::vector<size_t>{0, 9, 25, 35}));
}

TEST(EditorOccurrences, ExamineAtMostTheLimit) {
    std::string text;
    for (int i = 0; i < 500; i++) text += i % 2 ? "xab " : "ab ";  // every other one counts
    // The limit counts candidate substrings, not whole-word hits. Each of the 500 words contains
    // "ab", the first 400 are examined, and only the 200 bare "ab" words among them count. An
    // empty word finds nothing.
    EXPECT_EQ(WholeWordOccurrences(text.data(), text.size(), "ab", 2, 400).size(), 200u);
    EXPECT_TRUE(WholeWordOccurrences(text.data(), text.size(), "", 0, 400).empty());
}

TEST(EditorCallName, IsTheRunOfLettersBeforeTheParenthesis) {
    const struct {
        const char* line;
        const char* name;
    } cases[] = {
        {"print(", "print"},
        {"    x = my_func(", "my_func"},
        {"print (", ""},      // a space between the name and "("
        {"f2(", ""},          // digits end the name
        {"(", ""},
        {"obj.method(", "method"},
        {"abcdefghijklmnopqrstuvwxyzABCDEFGH(", "efghijklmnopqrstuvwxyzABCDEFGH"},  // the last 30
    };
    for (const auto& c : cases) {
        const char* open = strrchr(c.line, '(');
        // The offset of the last "(" is passed. The name is the run of letters directly before it,
        // and only its last 30 letters are kept: the 34-letter run loses "abcd".
        EXPECT_EQ(CallNameBefore(c.line, static_cast<size_t>(open - c.line)), c.name) << c.line;
    }
}

// The text after FindAll's replacements, applied as the editor applies them.
std::string Replaced(const std::string& text, const FindAllResult& result, const std::string& find,
                     const std::string& replacement) {
    std::string out = text;
    // Going back to front keeps the earlier offsets valid even when the replacement's length
    // differs from the found text's.
    for (auto at = result.replacements.rbegin(); at != result.replacements.rend(); ++at)
        out.replace(*at, find.size(), replacement);
    return out;
}

TEST(FindAll, ListsEachMatchingLineOnceWithItsNumber) {
    std::string text = "alpha\nbeta\ngamma beta beta\r\ndelta";
    FindAllResult result = FindAll(text.data(), text.size(), "beta", nullptr, 0, text.size());
    EXPECT_EQ(result.listing, "Results\r\nLine 2:beta\r\nLine 3:gamma beta beta\r\r\n");
    EXPECT_TRUE(result.replacements.empty());
}

TEST(FindAll, TheLastLineKeepsItsLastCharacterAndLongLinesAreCut) {
    std::string text = "x\n" + std::string(300, 'a') + "\nend with a";
    FindAllResult result = FindAll(text.data(), text.size(), "a", nullptr, 0, text.size());
    EXPECT_EQ(result.listing, "Results\r\nLine 2:" + std::string(kListedLineChars, 'a') + "\r\nLine 3:end with a\r\n");
}

TEST(FindAll, ALongerReplacementReplacesEveryOccurrence) {
    std::string text = "a.b a.b\nno\na.b";
    std::string replacement = "a->b";
    FindAllResult result = FindAll(text.data(), text.size(), "a.b", &replacement, 0, text.size());
    EXPECT_EQ(Replaced(text, result, "a.b", replacement), "a->b a->b\nno\na->b");
    EXPECT_EQ(result.listing, "Results\r\nreprepLine 1:a.b a.b\r\nrepLine 3:a.b\r\n");
}

TEST(FindAll, WithASelectionOccurrencesOutsideAreListedButNotReplaced) {
    std::string text = "key = 1\nkey = 2\nkey = 3\n";
    size_t start = text.find("key = 2"), end = start + 7;
    std::string replacement = "value";
    // start and end enclose exactly "key = 2". Only an occurrence lying wholly inside that range
    // is replaced, though every matching line is still listed.
    FindAllResult result = FindAll(text.data(), text.size(), "key", &replacement, start, end);
    EXPECT_EQ(Replaced(text, result, "key", replacement), "key = 1\nvalue = 2\nkey = 3\n");
    EXPECT_EQ(result.listing, "Results\r\nLine 1:key = 1\r\nrepLine 2:key = 2\r\nLine 3:key = 3\r\n");
    // An occurrence that the selection cuts is not replaced.
    FindAllResult cut = FindAll(text.data(), text.size(), "key", &replacement, start + 1, end);
    EXPECT_TRUE(cut.replacements.empty());
}

TEST(FindAll, ListsThreeHundredLinesButReplacesThemAll) {
    std::string text;
    for (int i = 0; i < 500; i++) text += "match\n";
    FindAllResult listed = FindAll(text.data(), text.size(), "match", nullptr, 0, text.size());
    EXPECT_EQ(listed.listedLines, kMaxListedLines);
    EXPECT_NE(listed.listing.find("Line 300:match\r\n"), std::string::npos);
    EXPECT_EQ(listed.listing.find("Line 301:"), std::string::npos);

    std::string replacement = "hit";
    FindAllResult replaced = FindAll(text.data(), text.size(), "match", &replacement, 0, text.size());
    EXPECT_EQ(replaced.listedLines, kMaxListedLines);
    // Replacement is not bound by that cap: all 500 occurrences get an offset.
    EXPECT_EQ(replaced.replacements.size(), 500u);
}

TEST(FindAll, ReplacementsDoNotOverlap) {
    std::string text = "aaaa";
    std::string replacement = "b";
    FindAllResult result = FindAll(text.data(), text.size(), "aa", &replacement, 0, text.size());
    // After a match at 0 the search resumes at 2, not 1, so "aaaa" gives two replacements and
    // "bb".
    EXPECT_EQ(Replaced(text, result, "aa", replacement), "bb");
}

class CallTipFile : public ::testing::Test {
protected:
    // Wraps the given KeyWord elements in the root and AutoComplete elements that LoadCallTips
    // requires; the last test shows that another root yields nothing.
    std::string Write(const std::string& keyWords) {
        std::string path = folder_.Path("pyautocomplete.xml");
        WriteBytes(path, "<?xml version=\"1.0\"?>\n<NotepadPlus><AutoComplete language=\"Python\">" + keyWords +
                             "</AutoComplete></NotepadPlus>\n");
        return path;
    }
    TestFolder folder_;
    std::unique_ptr<CallTipTable> table_{new CallTipTable};
};

TEST_F(CallTipFile, ReadsNamesAndTheLastOverloadsDescription) {
    std::string path = Write(
        "<KeyWord name=\"print\" func=\"yes\"><Overload retVal=\"\" descr=\"print(*args)&#10;Prints.\"/></KeyWord>"
        "<KeyWord name=\"len\"><Overload descr=\"first\"/><Overload descr=\"second\"/></KeyWord>"
        "<KeyWord name=\"nodescr\"/>");
    // The count includes the KeyWord without a description. "&#10;" becomes a newline, and when
    // there are several Overloads the last one's descr is kept. Look-ups need the exact,
    // case-sensitive name.
    EXPECT_EQ(LoadCallTips(path.c_str(), table_.get()), 3);
    EXPECT_STREQ(FindCallTip(*table_, "print"), "print(*args)\nPrints.");
    EXPECT_STREQ(FindCallTip(*table_, "len"), "second");
    EXPECT_STREQ(FindCallTip(*table_, "nodescr"), "");
    EXPECT_EQ(FindCallTip(*table_, "Print"), nullptr);
    EXPECT_EQ(FindCallTip(*table_, "prin"), nullptr);
}

TEST_F(CallTipFile, ANamelessKeyWordEndsTheLookUps) {
    std::string path = Write(
        "<KeyWord name=\"a\"><Overload descr=\"A\"/></KeyWord>"
        "<KeyWord><Overload descr=\"none\"/></KeyWord>"
        "<KeyWord name=\"b\"><Overload descr=\"B\"/></KeyWord>");
    // The nameless KeyWord is still counted, but look-ups stop at it, so "b" after it is never
    // found.
    EXPECT_EQ(LoadCallTips(path.c_str(), table_.get()), 3);
    EXPECT_STREQ(FindCallTip(*table_, "a"), "A");
    EXPECT_EQ(FindCallTip(*table_, "b"), nullptr);
}

TEST_F(CallTipFile, KeepsFourHundredEntriesAndCutsLongNamesAndDescriptions) {
    std::string keyWords;
    for (int i = 0; i < 450; i++) keyWords += "<KeyWord name=\"f" + std::to_string(i) + "\"><Overload descr=\"d\"/></KeyWord>";
    std::string longName(40, 'n');
    std::string longDescription(1500, 'x');
    std::string path = Write("<KeyWord name=\"" + longName + "\"><Overload descr=\"" + longDescription + "\"/></KeyWord>" +
                             keyWords);
    // The long-named KeyWord is entry 1 and f0 to f398 fill the rest of the 400, so f399 and
    // beyond are dropped.
    EXPECT_EQ(LoadCallTips(path.c_str(), table_.get()), kCallTipCount);
    EXPECT_NE(FindCallTip(*table_, "f398"), nullptr);
    EXPECT_EQ(FindCallTip(*table_, "f399"), nullptr);  // entry 400 is the 401st KeyWord
    EXPECT_EQ(FindCallTip(*table_, longName.c_str()), nullptr);
    // Names are cut to 29 characters and descriptions to 999, so only the cut name finds the
    // entry.
    const char* tip = FindCallTip(*table_, longName.substr(0, 29).c_str());
    ASSERT_NE(tip, nullptr);
    EXPECT_EQ(std::string(tip), longDescription.substr(0, 999));
}

TEST_F(CallTipFile, AMissingOrMalformedFileGivesNoTips) {
    // A missing file, an XML file cut off mid-element and one with a different root element each
    // load 0 entries and give no tips.
    EXPECT_EQ(LoadCallTips(folder_.Path("absent.xml").c_str(), table_.get()), 0);
    EXPECT_EQ(FindCallTip(*table_, "print"), nullptr);
    std::string broken = folder_.Path("broken.xml");
    WriteBytes(broken, "<NotepadPlus><AutoComplete><KeyWord name=\"print\"><Overload descr=\"x\"");
    EXPECT_EQ(LoadCallTips(broken.c_str(), table_.get()), 0);
    std::string other = folder_.Path("other.xml");
    WriteBytes(other, "<Other><AutoComplete><KeyWord name=\"print\"/></AutoComplete></Other>");
    EXPECT_EQ(LoadCallTips(other.c_str(), table_.get()), 0);
}

#ifndef _WIN32
// A save replaces the script through a new file; a link planted under that
// file's name is neither followed nor left pointing at a truncated target.
TEST(ReplaceFileContent, DoesNotFollowALinkPlantedAtTheNewFilesName) {
    TestFolder folder;
    std::string script = folder.Path("script.py");
    std::string victim = folder.Path("victim.txt");
    WriteBytes(script, "old\n");
    WriteBytes(victim, "keep me\n");
    // A link to victim.txt sits at script.py.new, the name the save writes through. The save must
    // still succeed, and victim.txt must keep its bytes.
    ASSERT_EQ(symlink(victim.c_str(), (script + ".new").c_str()), 0);
    ASSERT_TRUE(plat::ReplaceFileContent(script.c_str(), "new\n", 4));
    EXPECT_EQ(ReadBytes(script), "new\n");
    EXPECT_EQ(ReadBytes(victim), "keep me\n");
}
#endif

}  // namespace
