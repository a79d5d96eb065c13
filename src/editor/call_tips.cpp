/*
 * Reads call tips from an XML API file into a fixed table and looks them up by exact name. Until
 * LoadCallTips has succeeded, the table holds only empty names and every look-up finds nothing.
 */
#include "editor/call_tips.h"

#include <stdio.h>
#include <string.h>

#include <pugixml.hpp>

static void CopyCut(char* out, size_t capacity, const char* text) { snprintf(out, capacity, "%s", text); }

int LoadCallTips(const char* path, CallTipTable* table) {
    memset(table, 0, sizeof *table);
    pugi::xml_document document;
    if (!document.load_file(path)) return 0;
    pugi::xml_node keyWord = document.child("NotepadPlus").child("AutoComplete").child("KeyWord");
    int count = 0;
    // Reading stops after kCallTipCount KeyWords. Each Overload overwrites the one before it, so
    // the last description is the one kept.
    for (; keyWord && count < kCallTipCount; keyWord = keyWord.next_sibling("KeyWord"), count++) {
        CopyCut(table->names[count], kCallTipNameBytes, keyWord.attribute("name").value());
        for (pugi::xml_node overload : keyWord.children("Overload"))
            CopyCut(table->descriptions[count], kCallTipDescriptionBytes, overload.attribute("descr").value());
    }
    return count;
}

// A linear scan that stops at the first empty name.
const char* FindCallTip(const CallTipTable& table, const char* name) {
    for (int i = 0; i < kCallTipCount && table.names[i][0]; i++)
        if (strcmp(table.names[i], name) == 0) return table.descriptions[i];
    return nullptr;
}
