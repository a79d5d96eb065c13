/*
 * Scans the text once from front to back with FindBytes. It lists each line that holds the search
 * text and, when a replacement is given, collects the offsets to replace; the caller applies them,
 * as offsets into the unchanged text. Line numbers come from counting line feeds as the scan
 * advances, never from the start again.
 */
#include "editor/find_all.h"

#include <stdio.h>
#include <string.h>

#include "editor/editor_text.h"

FindAllResult FindAll(const char* text, size_t length, const std::string& find, const std::string* replacement,
                      size_t rangeStart, size_t rangeEnd) {
    FindAllResult result;
    result.listing = "Results\r\n";
    if (find.empty()) return result;
    int lineNumber = 1;
    size_t counted = 0;  // line starts are counted up to here
    size_t at = 0;
    while (true) {
        size_t hit = FindBytes(text, length, at, find.data(), find.size());
        if (hit == kNotFound) break;
        for (; counted < hit; counted++)
            if (text[counted] == '\n') lineNumber++;
        size_t lineStart = hit;
        while (lineStart > 0 && text[lineStart - 1] != '\n') lineStart--;
        const void* feed = memchr(text + hit, '\n', length - hit);
        size_t lineEnd = feed ? static_cast<size_t>(static_cast<const char*>(feed) - text) : length;
        size_t next = feed ? lineEnd + 1 : length;

        int replaced = 0;
        if (replacement) {
            for (size_t o = hit; o != kNotFound && o + find.size() <= lineEnd;
                 o = FindBytes(text, length, o + find.size(), find.data(), find.size())) {
                if (o >= rangeStart && o + find.size() <= rangeEnd) {
                    result.replacements.push_back(o);
                    replaced++;
                }
            }
        }
        if (result.listedLines < kMaxListedLines) {
            for (int i = 0; i < replaced; i++) result.listing += "rep";
            size_t shown = lineEnd - lineStart < kListedLineChars ? lineEnd - lineStart : kListedLineChars;
            char number[32];
            snprintf(number, sizeof number, "Line %d:", lineNumber);
            result.listing += number;
            result.listing.append(text + lineStart, shown);
            result.listing += "\r\n";
            result.listedLines++;
        } else if (!replacement) {
            break;
        }
        // The next line: a line is listed once however many occurrences it holds.
        at = next;
    }
    return result;
}
