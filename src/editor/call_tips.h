// The call-tip definitions: function names and their descriptions, read once
// from an XML file in the API-file form (NotepadPlus > AutoComplete > KeyWord
// name= > Overload descr=).
#pragma once

constexpr int kCallTipCount = 400;
constexpr int kCallTipNameBytes = 30;          // 29 characters and the terminator
constexpr int kCallTipDescriptionBytes = 1000;  // 999 characters and the terminator

struct CallTipTable {
    // Entry i: the i-th KeyWord's name, cut to 29 characters; an empty name
    // ends the table for look-ups.
    char names[kCallTipCount][kCallTipNameBytes];
    // Entry i: the "descr" of the i-th KeyWord's last Overload, cut to 999 characters.
    char descriptions[kCallTipCount][kCallTipDescriptionBytes];
};

// Fills table (emptied first) from the file at path. A missing or malformed
// file, or one without the expected elements, leaves it empty. Returns the
// number of entries read.
int LoadCallTips(const char* path, CallTipTable* table);

// The description for a name that equals an entry exactly, searching up to the
// first empty name; null when there is none.
const char* FindCallTip(const CallTipTable& table, const char* name);
