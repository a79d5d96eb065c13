// Key names as the settings file spells them ("F5", "F12") and their
// virtual-key codes. The table is filled once at start-up from the keyboard
// layout in use (key_names_build.cpp); the look-up needs no window.
#pragma once

#include <map>
#include <string>

class KeyNameTable {
public:
    // Adds name -> code unless the name is known already (the lower code wins,
    // since codes are added in ascending order).
    void Add(const char* name, int code);
    // The code for a name; 0 for an unknown or empty name.
    int Lookup(const char* name) const;
    size_t Size() const { return codes_.size(); }

private:
    std::map<std::string, int> codes_;
};

// The process-wide table and its look-up in the form the settings load takes.
KeyNameTable& KeyNames();
int LookupKeyCode(const char* name);

// Fills the process-wide table from the keyboard layout (needs the window system).
void BuildKeyNameTable();
