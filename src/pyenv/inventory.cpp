#include "pyenv/inventory.h"

#include "base/log.h"

void RefreshInventoryFromCache() {}

const char* InventoryName(int) { return ""; }

void RefreshInventory(int useCachedListing) {
    if (!useCachedListing) LogMessage("\r\nRefreshing the package inventory is not built yet");
}

void FillLibraryLists() {}
