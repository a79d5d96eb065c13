// Builds the key-name table from the keyboard layout in use at start-up.
#include <windows.h>

#include "app/key_names.h"

void BuildKeyNameTable() {
    // Keys whose scan codes need the extended bit to be named correctly
    // (the navigation block, the Windows keys, numpad divide, Num Lock, right Ctrl and Alt).
    static const int kExtended[] = {33, 34, 35, 36, 37, 38, 39, 40, 45, 46, 91, 92, 93, 111, 144, 163, 165};
    KeyNameTable& table = KeyNames();
    for (int code = 0; code <= 254; code++) {
        LONG scan = static_cast<LONG>(MapVirtualKeyA(code, MAPVK_VK_TO_VSC));
        for (int extended : kExtended)
            if (code == extended) scan |= 0x100;
        char name[129] = "";
        if (GetKeyNameTextA(scan << 16, name, 128) > 0) table.Add(name, code);
    }
}
