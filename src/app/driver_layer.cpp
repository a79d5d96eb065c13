/*
 * Turns a list of loaded drivers into log lines and a found flag, probes the running driver by
 * opening its device, and runs the driver package's setup program to install or uninstall it.
 * ReadDriverStatus only reads the count and names that its caller gathered; DriverStatusText words
 * the found flag for the page. A DriverContext holds nothing: it exists only when the device
 * opened, and the caller frees it with DestroyDriverContext. Install and uninstall share one
 * runner, which returns null on success or an error text kept in a per-thread buffer.
 */
#include "app/driver_layer.h"

#include <stdio.h>
#include <string.h>

#include "platform/platform.h"

bool IsKeyboardDriverName(const char* name) {
    // Only these two exact spellings match, so a name such as "Keyboard.sys" is not recognised.
    return strcmp(name, "keyboard.sys") == 0 || strcmp(name, "keyboard.SYS") == 0;
}

DriverStatus ReadDriverStatus(int loadedCount, const std::vector<std::string>& names) {
    DriverStatus status;
    char line[1200];
    // A negative count, or one at or above the capacity, logs only the failure line and leaves
    // listed and found false.
    if (loadedCount < 0 || loadedCount >= kDriverListCapacity) {
        snprintf(line, sizeof line, "EnumDeviceDrivers failed; array size needed is %d\n", loadedCount);
        status.logLines.push_back(line);
        return status;
    }
    status.listed = true;
    snprintf(line, sizeof line, "There are %d drivers:\n", loadedCount);
    status.logLines.push_back(line);
    // Each matching name adds its own line with a 1-based position, so a match at index 2 is
    // logged as 3.
    for (size_t i = 0; i < names.size(); i++) {
        if (!IsKeyboardDriverName(names[i].c_str())) continue;
        status.found = true;
        snprintf(line, sizeof line, "\r\n%d: %s found\n", static_cast<int>(i + 1), names[i].c_str());
        status.logLines.push_back(line);
    }
    return status;
}

const char* DriverStatusText(bool found) { return found ? "Driver Ready!" : "Driver Not Installed"; }

struct DriverContext {};

DriverContext* CreateDriverContext() {
    // The driver makes one device per keyboard; the first answers for all.
    return plat::DeviceOpens("\\\\.\\interception00") ? new DriverContext : nullptr;
}

void DestroyDriverContext(DriverContext* context) { delete context; }

static const char* RunDriverSetup(const char* baseFolder, const char* action) {
    // thread_local keeps the text alive after the return, until the same thread's next failing
    // call writes over it.
    static thread_local char error[700];
    char setup[500];
    plat::ComposePath(setup, sizeof setup, baseFolder, kDriverSetupPath);
    if (!plat::CanReadFile(setup)) {
        snprintf(error, sizeof error, "No driver package ships with this program (%s is missing)", setup);
        return error;
    }
    uint32_t exitCode = 0, osError = 0;
    if (!plat::RunProgramAndWait(setup, action, &exitCode, &osError)) {
        char text[300] = "";
        plat::ErrorText(osError, text, sizeof text);
        snprintf(error, sizeof error, "The driver setup could not be started: %s", text);
        return error;
    }
    if (exitCode != 0) {
        snprintf(error, sizeof error, "The driver setup ended with code %u", static_cast<unsigned>(exitCode));
        return error;
    }
    return nullptr;
}

const char* InstallDriverPackage(const char* baseFolder) { return RunDriverSetup(baseFolder, "/install"); }
const char* UninstallDriverPackage(const char* baseFolder) { return RunDriverSetup(baseFolder, "/uninstall"); }
