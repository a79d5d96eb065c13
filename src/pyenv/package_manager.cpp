#include "pyenv/package_manager.h"

#include "exec/log.h"

void OpenPackage(const char* name) { LogMessage("\r\nopen package: %s (the package manager is not built yet)", name); }
