#include "pyenv/package_manager.h"

#include "base/log.h"

void OpenPackage(const char* name) { LogMessage("\r\nopen package: %s (the package manager is not built yet)", name); }

void OpenPackageHelp(int command, const char* name) {
    LogMessage("\r\npackage command %d on %s: the package manager is not built yet", command, name);
}

void StartInstallOneLib() { LogMessage("\r\nInstall One Lib is not built yet"); }
