#include "online/updater.h"

#include "exec/log.h"

void CheckForUpdates() { LogMessage("\r\nCheckUpdates is not built yet"); }
