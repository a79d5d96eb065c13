/*
 * Names and writes new scripts. NewScriptFileName turns the typed text into a file name, and
 * CreateNewScript writes the file at the path the caller built from it. The file gets the chosen
 * template's bytes, or kDefaultScriptContent when there is no template. A path that already exists
 * is refused before anything is opened.
 */
#include "catalogue/new_script.h"

#include <stdio.h>
#include <string.h>

#include "platform/platform.h"

const char* const kTemplateFiles[kTemplateCount] = {
    "template1_frame.py",    "template2_tkinter.py",     "template3_overlay.py",
    "template4_solution.py", "template5_tkinterlist.py", "template6_newgui.py",
};
// The dialog takes the first checked template in this order, not in the enum's order.
const ScriptTemplate kTemplatePrecedence[kTemplateCount] = {kOverlayGui, kThreeButton, kFrame,
                                                            kSolution,   kList,        kNewGui};

const char* const kDefaultScriptContent = "#New Project:\nfrom corvane import *";

void NewScriptFileName(const char* typed, unsigned random, char* out, size_t cap) {
    // For example, random 40000 gives "test7233.py", since 40000 % 32767 is 7233.
    if (!typed[0])
        snprintf(out, cap, "test%u.py", random % 32767);
    else
        snprintf(out, cap, "%s%s", typed, strchr(typed, '.') ? "" : ".py");
}

namespace {

// Copies in text mode up to the end or the first byte 255, which ends a
// template as the end of the file would.
bool CopyTemplate(FILE* from, FILE* to) {
    char block[8192];
    while (size_t length = fread(block, 1, sizeof block, from)) {
        // A 255 byte found within a block drops it and the rest of the file.
        const void* stop = memchr(block, 0xFF, length);
        size_t kept = stop ? static_cast<size_t>(static_cast<const char*>(stop) - block) : length;
        if (fwrite(block, 1, kept, to) != kept) return false;
        if (stop) break;
    }
    return true;
}

}  // namespace

NewScriptResult CreateNewScript(const char* path, const char* templatePath) {
    if (plat::CanReadFile(path) || plat::IsFolder(path)) return NewScriptResult::kExists;
    FILE* script = fopen(path, "w");
    if (!script) return NewScriptResult::kCannotCreate;
    // A template that cannot be opened falls back to the default content, as a null templatePath
    // does.
    FILE* source = templatePath ? fopen(templatePath, "r") : nullptr;
    bool written = source ? CopyTemplate(source, script) : fputs(kDefaultScriptContent, script) >= 0;
    if (source) fclose(source);
    // fclose comes first, so the script is closed even when the write failed.
    written = fclose(script) == 0 && written;
    return written ? NewScriptResult::kCreated : NewScriptResult::kCannotCreate;
}
