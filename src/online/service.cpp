/*
 * Reads the service addresses from webservice.txt once, and provides the URL encoding and decoding
 * used for login addresses and replies. LoadServiceAddresses fills in the defaults before it opens
 * the file, so a missing file or a bad line still leaves usable addresses. WebService keeps the
 * result in function statics from its first call on.
 */
#include "online/service.h"

#include <stdio.h>
#include <string.h>

static bool IsWebAddress(const char* value) {
    // Only the scheme is checked; the rest of the value is taken as written.
    return strncmp(value, "http://", 7) == 0 || strncmp(value, "https://", 8) == 0;
}

// Stores value with a trailing "/", so that paths are appended directly.
static void SetAddress(char* field, size_t cap, const char* value) {
    size_t n = strlen(value);
    snprintf(field, cap, "%s%s", value, n && value[n - 1] == '/' ? "" : "/");
}

bool LoadServiceAddresses(const char* path, ServiceAddresses* out) {
    SetAddress(out->root, sizeof out->root, kDefaultServiceRoot);
    SetAddress(out->rawContent, sizeof out->rawContent, kDefaultRawContent);
    FILE* file = fopen(path, "r");
    if (!file) return false;
    char line[500];
    while (fgets(line, sizeof line, file)) {
        // Cuts off the line end, so a file with CRLF line ends reads the same.
        line[strcspn(line, "\r\n")] = 0;
        char* colon = strchr(line, ':');
        if (!colon) continue;
        *colon = 0;
        const char* value = colon + 1;
        while (*value == ' ') value++;
        // Values of 399 characters or more are skipped, which leaves room for the "/" SetAddress
        // may add and the terminating zero.
        if (!IsWebAddress(value) || strlen(value) >= sizeof out->root - 1) continue;
        // A later line with the same key replaces an earlier one.
        if (strcmp(line, "service") == 0) SetAddress(out->root, sizeof out->root, value);
        if (strcmp(line, "rawcontent") == 0) SetAddress(out->rawContent, sizeof out->rawContent, value);
    }
    fclose(file);
    return true;
}

void UrlEncode(const char* text, char* out, size_t cap) {
    static const char kKept[] = "1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_.~";
    static const char kHex[] = "0123456789ABCDEF";
    if (cap == 0) return;
    size_t n = 0;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text); *c; c++) {
        // strchr would also match the terminating zero of kKept, but *c is never zero inside the
        // loop.
        bool kept = strchr(kKept, *c) != nullptr;
        size_t need = kept || *c == ' ' ? 1 : 3;
        // Stops before a piece that would not fit with the zero. With cap 5, "ab&" gives "ab": 2 +
        // 3 is not below 5.
        if (n + need >= cap) break;
        if (kept) {
            out[n++] = static_cast<char>(*c);
        } else if (*c == ' ') {
            out[n++] = '+';
        } else {
            out[n++] = '%';
            out[n++] = kHex[*c >> 4];
            out[n++] = kHex[*c & 15];
        }
    }
    out[n] = 0;
}

static int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void UrlDecode(const char* text, char* out, size_t cap) {
    if (cap == 0) return;
    size_t n = 0;
    // n + 1 < cap keeps a byte for the terminating zero.
    for (const char* c = text; *c && n + 1 < cap; c++) {
        if (*c == '+') {
            out[n++] = ' ';
        } else if (*c == '%') {
            int high = HexValue(c[1]);
            // The second digit is read only when the first is valid, so a "%" at the very end
            // never reads past the terminator.
            int low = high < 0 ? -1 : HexValue(c[2]);
            // A malformed escape ends the output there: "a%zb" decodes to "a".
            if (low < 0) break;
            out[n++] = static_cast<char>(high * 16 + low);
            c += 2;
        } else {
            out[n++] = *c;
        }
    }
    out[n] = 0;
}

const ServiceAddresses& WebService(const char* settingsFolder) {
    static ServiceAddresses addresses;
    static bool loaded = false;
    // The path is built and read only on the first call; the settingsFolder of later calls is
    // ignored.
    if (!loaded) {
        char path[600];
        size_t n = strlen(settingsFolder);
        // A folder that already ends with "/" or "\" gets no second separator.
        bool separated = n && (settingsFolder[n - 1] == '/' || settingsFolder[n - 1] == '\\');
        snprintf(path, sizeof path, "%s%s%s", settingsFolder, separated ? "" : "/", kServiceFileName);
        LoadServiceAddresses(path, &addresses);
        loaded = true;
    }
    return addresses;
}
