/*
 * Maps key names to virtual-key codes in one process-wide map; the first code added for a name
 * stays, and empty or null names are never stored and look up as 0.
 */
#include "app/key_names.h"

void KeyNameTable::Add(const char* name, int code) {
    if (name && *name) codes_.emplace(name, code);
}

int KeyNameTable::Lookup(const char* name) const {
    if (!name || !*name) return 0;
    auto it = codes_.find(name);
    return it == codes_.end() ? 0 : it->second;
}

KeyNameTable& KeyNames() {
    static KeyNameTable table;
    return table;
}

int LookupKeyCode(const char* name) { return KeyNames().Lookup(name); }
