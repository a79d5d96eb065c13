#include "online/updater.h"

#include "base/log.h"

void CheckForUpdates() { LogMessage("\r\nCheckUpdates is not built yet"); }
