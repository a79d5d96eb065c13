// Known errors in a script's output that the program can help with.
#pragma once

#include <stddef.h>

constexpr size_t kModuleNameCapacity = 400;

// The package to offer for a chunk of output: the name in "No module named
// '<name>'", or "pytesseract" when the Tesseract program is missing. False
// when the chunk names nothing (or the tab runs the library help script, whose
// output quotes such errors on purpose).
bool PackageToOffer(const char* chunk, const char* tabLabel, char* package, size_t cap);
