/*
 * Builds the search box's result line, normalises typed text for matching, and extracts the first
 * package from a result.
 */
#include "pyenv/package_filter.h"

#include <stdio.h>
#include <string.h>

// Matches names by case-sensitive prefix, so an empty filter matches all. Output stops after the
// first empty name, after count entries, or once the line passes kPackageFilterEnough.
void BuildPackageFilterResult(const char* filter, InventoryNameAt names, int count, char* out, size_t cap) {
    if (cap == 0) return;
    out[0] = 0;
    size_t length = 0;
    size_t filterLength = strlen(filter);
    for (int i = 0; i < count && length <= kPackageFilterEnough; i++) {
        const char* name = names(i);
        if (!name || !name[0]) break;
        if (strncmp(name, filter, filterLength) != 0) continue;
        int written = snprintf(out + length, cap - length, "%s, ", name);
        if (written < 0) break;
        length += static_cast<size_t>(written);
        // snprintf reports the untruncated length, so the length is clamped to the buffer's end.
        // The line then holds cut-off text.
        if (length >= cap) {
            length = cap - 1;
            break;
        }
    }
}

void LowerFilterText(const char* typed, char* out, size_t cap) {
    if (cap == 0) return;
    size_t i = 0;
    // Copies at most cap-1 characters and at most kPackageFilterInput, and always terminates the
    // output.
    for (; typed[i] && i + 1 < cap && i < kPackageFilterInput; i++) {
        char c = typed[i];
        out[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    out[i] = 0;
}

// For "numpy, numba, " this gives "numpy". A result with no comma gives false and leaves out
// untouched.
bool FirstPackageOf(const char* result, char* out, size_t cap) {
    const char* comma = strchr(result, ',');
    if (!comma || cap == 0) return false;
    snprintf(out, cap, "%.*s", static_cast<int>(comma - result), result);
    return true;
}
