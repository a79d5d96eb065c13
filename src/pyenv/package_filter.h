// The package search box of the Settings page: the installed packages whose
// names begin with the typed text, as one line of "name, " entries.
#pragma once

#include <stddef.h>

constexpr int kPackageFilterInput = 300;     // characters read from the search box
constexpr int kPackageFilterResult = 1000;   // the result line's buffer
constexpr int kPackageFilterEnough = 500;    // no more names once the line is longer

// names(i) gives entry i of the inventory ("" past its end); at most count
// entries are looked at, stopping at the first empty name.
using InventoryNameAt = const char* (*)(int index);
void BuildPackageFilterResult(const char* filter, InventoryNameAt names, int count, char* out, size_t cap);

// The typed text in lower case (A-Z only), cut to the input width.
void LowerFilterText(const char* typed, char* out, size_t cap);

// Up to the first comma of the result line: the package a search opens.
// False when there is no comma.
bool FirstPackageOf(const char* result, char* out, size_t cap);
