// Find and replace over the editor's text, without a window: which lines are
// listed in the run page's output pane and which occurrences are replaced.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

constexpr int kMaxListedLines = 300;
// A listed line shows at most this many of its characters.
constexpr size_t kListedLineChars = 248;
// The find and replacement boxes take at most this many characters.
constexpr int kSearchTextChars = 2999;

struct FindAllResult {
    // "Results\r\n", then for each listed line "rep" once per replacement made
    // in it and "Line %d:%s\r\n" with the 1-based line number and the line's
    // text (without its line feed, cut to kListedLineChars).
    std::string listing;
    // Start offsets, in the text as it was, of the occurrences to replace,
    // in ascending order.
    std::vector<size_t> replacements;
    int listedLines = 0;
};

// Lists each line of text that holds find (case-sensitive, exact bytes) once,
// the first kMaxListedLines of them. With a replacement, every occurrence that
// lies wholly inside [rangeStart, rangeEnd) is to be replaced, also in lines
// past the listing's limit; occurrences are searched without overlapping.
FindAllResult FindAll(const char* text, size_t length, const std::string& find, const std::string* replacement,
                      size_t rangeStart, size_t rangeEnd);
