#include "pyenv/inventory.h"

void RefreshInventoryFromCache() {}
