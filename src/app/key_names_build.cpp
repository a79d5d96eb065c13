// Builds the key-name table from the keyboard layout in use at start-up.
#include <windows.h>

#include "app/key_names.h"

void BuildKeyNameTable() {
    // Keys whose scan codes need the extended bit to be named correctly
    // (the navigation block, the Windows keys, numpad divide, Num Lock, right Ctrl and Alt).
    static const int kExtended[] = {33, 34, 35, 36, 37, 38, 39, 40, 45, 46, 91, 92, 93, 111, 144, 163, 165};
    // A key's name depends on its scan code alone, and most codes share a few
    // scan codes (0 above all): ask for each scan code's name once. Under Wine
    // every question is a trip into the display driver, and this runs before
    // the main window shows.
    static const int kScanCodes = 0x200;
    static signed char asked[kScanCodes];  // 0: not yet, 1: named, -1: no name
    static char names[kScanCodes][129];
    KeyNameTable& table = KeyNames();
    for (int code = 0; code <= 254; code++) {
        LONG scan = static_cast<LONG>(MapVirtualKeyA(code, MAPVK_VK_TO_VSC));
        for (int extended : kExtended)
            if (code == extended) scan |= 0x100;
        if (scan < 0 || scan >= kScanCodes) continue;
        if (!asked[scan]) asked[scan] = GetKeyNameTextA(scan << 16, names[scan], 128) > 0 ? 1 : -1;
        if (asked[scan] > 0) table.Add(names[scan], code);
    }
}
