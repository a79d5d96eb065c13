/*
 * Scans a chunk of script output for a missing module or a missing Tesseract program, and writes
 * the package to offer into package.
 */
#include "exec/error_recognition.h"

#include <stdio.h>
#include <string.h>

bool PackageToOffer(const char* chunk, const char* tabLabel, char* package, size_t cap) {
    package[0] = 0;
    if (const char* marker = strstr(chunk, "No module named")) {
        const char* open = strchr(marker, '\'');
        const char* close = open ? strchr(open + 1, '\'') : nullptr;
        // An unclosed quote or an empty quoted name leaves package empty.
        if (close && close > open + 1) {
            size_t length = static_cast<size_t>(close - open - 1);
            if (length > kModuleNameCapacity - 1) length = kModuleNameCapacity - 1;
            snprintf(package, cap, "%.*s", static_cast<int>(length), open + 1);
        }
        // In a qv_library tab the module name is dropped, but the Tesseract check below still
        // runs.
        if (package[0] && !strstr(tabLabel, "qv_library")) return true;
        package[0] = 0;
    }
    if (strstr(chunk, "TesseractNotFound")) {
        snprintf(package, cap, "pytesseract");
        return true;
    }
    return false;
}
