#pragma once

// Refreshes the installed-package inventory from the cached listing. The
// inventory is not built yet: nothing is read.
void RefreshInventoryFromCache();

// The inventory's entries by index, at most kInventoryCapacity; "" past the
// last one. Empty until the inventory is built.
constexpr int kInventoryCapacity = 3000;
const char* InventoryName(int index);

// Refreshes the inventory from pip (useCachedListing 0) or the cached listing.
void RefreshInventory(int useCachedListing);
// Fills the Settings page's package lists from the inventory.
void FillLibraryLists();
