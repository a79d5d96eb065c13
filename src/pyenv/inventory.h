#pragma once

// Refreshes the installed-package inventory from the cached listing. The
// inventory is not built yet: nothing is read.
void RefreshInventoryFromCache();
