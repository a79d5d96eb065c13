// New scripts: where the "Script Name" dialog puts one, and how it is written
// from a template or from the default two lines.
#pragma once

#include <stddef.h>

// The six templates in the order their radio buttons appear; the dialog takes
// the first checked one in kTemplatePrecedence.
enum ScriptTemplate { kFrame, kThreeButton, kOverlayGui, kSolution, kList, kNewGui, kTemplateCount };
extern const char* const kTemplateFiles[kTemplateCount];  // file names in Scripts/libs/templates
extern const ScriptTemplate kTemplatePrecedence[kTemplateCount];

// The default content: a "#New Project:" line, which the description reader
// skips, and the companion package's import. No line end after the second line.
extern const char* const kDefaultScriptContent;

// The file name for a typed name: "test<random>" when it is empty, and ".py"
// behind unless the name has a dot (then any extension is kept as typed).
// random is taken modulo 32767.
void NewScriptFileName(const char* typed, unsigned random, char* out, size_t cap);

enum class NewScriptResult { kCreated, kExists, kCannotCreate };
// Writes a new script at path: the template copied in text mode up to its end
// or its first byte 255, or the default content when templatePath is null or
// cannot be opened. An existing file is left as it is (kExists).
NewScriptResult CreateNewScript(const char* path, const char* templatePath);
