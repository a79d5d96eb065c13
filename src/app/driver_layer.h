// The keyboard-interception driver seen through four small functions: a probe
// context, install and uninstall. The driver's own libraries do not ship with
// the program; this layer answers in their terms. Installing needs a driver
// package beside the program: its setup program, run with /install or
// /uninstall, does the work.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

// The driver's file name in the loaded-driver list, in the two spellings it is
// recognised by.
bool IsKeyboardDriverName(const char* name);

// The lines of the status check, for the log, and the number of the first
// driver recognised (0: none). Returns false when the list could not be read:
// loadedCount < 0, or as many drivers as the list holds or more.
constexpr int kDriverListCapacity = 1024;
struct DriverStatus {
    bool listed = false;
    bool found = false;
    std::vector<std::string> logLines;
};
DriverStatus ReadDriverStatus(int loadedCount, const std::vector<std::string>& names);
const char* DriverStatusText(bool found);

// A probe of the running driver: its device opens. Null when it does not.
struct DriverContext;
DriverContext* CreateDriverContext();
void DestroyDriverContext(DriverContext* context);

// The package's setup program, relative to the base folder.
constexpr const char* kDriverSetupPath = "driver/keyboard-driver-setup.exe";
// Null on success, otherwise the error in words (valid until the next call).
const char* InstallDriverPackage(const char* baseFolder);
const char* UninstallDriverPackage(const char* baseFolder);
