// The Settings page's two package lists (installed libraries and the "Base
// Library" list), the information lines above them, and their events.
#pragma once

#include <windows.h>

// Creates the lists on first use, else empties them; fills them from the
// inventory through the filter typed in the package search box.
void FillLibraryLists();
// The interpreter field, the Python/Cuda/Pip lines and the status line.
void ShowInterpreterInfo();
// After the inventory changed: refill the lists and the information lines.
void ShowInventory();
bool HandleLibraryListNotify(const NMHDR* header, LRESULT* result);
