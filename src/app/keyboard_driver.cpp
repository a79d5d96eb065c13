/*
 * Shows the keyboard driver's state on the System page and runs its install and remove flows
 * behind confirmation boxes. In the lite build all three are stubs that log one line or do
 * nothing. Otherwise CheckKeyboardDriverStatus lists the loaded drivers through the platform layer
 * and sets g_driverFound. Install and remove first stop on a host without the driver, then probe
 * the device to learn whether there is anything to do before they run the package's setup program.
 */
#include "app/keyboard_driver.h"

#include <windows.h>

#include <string>
#include <vector>

#include "app/driver_layer.h"
#include "base/app_state.h"
#include "base/gui_state.h"
#include "base/log.h"
#include "base/tab_table.h"
#include "platform/platform.h"
#include "resources/resource.h"

int g_driverFound;

#if defined(CORVANE_LITE)

void InstallKeyboardDriver() { LogMessage("\r\nThe keyboard driver is not part of the 32-bit program"); }
void RemoveKeyboardDriver() { LogMessage("\r\nThe keyboard driver is not part of the 32-bit program"); }
void CheckKeyboardDriverStatus() {}

#else

namespace {

#ifdef CORVANE_WIN32_BACKEND
constexpr bool kHostHasTheDriver = true;
#else
constexpr bool kHostHasTheDriver = false;
#endif

// Returns true after telling the user, so the caller stops; kHostHasTheDriver is fixed at build
// time by CORVANE_WIN32_BACKEND.
bool NotOnThisHost(const char* caption) {
    if (kHostHasTheDriver) return false;
    MessageBoxA(g_mainWindow,
                "The keyboard driver is a Windows driver: installing or removing it is not available on this host.",
                caption, MB_OK | MB_ICONINFORMATION);
    return true;
}

}  // namespace

void CheckKeyboardDriverStatus() {
    std::vector<std::string> names;
    int loaded = plat::ListLoadedDrivers(kDriverListCapacity, &names);
    DriverStatus status = ReadDriverStatus(loaded, names);
    for (const std::string& line : status.logLines) LogMessage("%s", line.c_str());
    // When the list could not be read, the page is left as it was.
    if (!status.listed) return;
    // The flag is only ever set here, so a later check that misses the driver still shows it as
    // found.
    if (status.found) g_driverFound = 1;
    HWND page = g_tabs[kTabSystem].page;
    // Found hides Install and not found hides Remove; nothing here shows a hidden button again.
    ShowWindow(GetDlgItem(page, g_driverFound ? IDC_INSTALL_DRIVER : IDC_REMOVE_DRIVER), SW_HIDE);
    SetDlgItemTextA(page, IDC_DRIVER_GROUP, DriverStatusText(g_driverFound));
}

void InstallKeyboardDriver() {
    if (NotOnThisHost("Install Driver")) return;
    // A device that opens means the driver is already running, so install stops there.
    if (DriverContext* probe = CreateDriverContext()) {
        MessageBoxA(g_mainWindow, "Driver Ready", "Driver already Installed!", MB_OK);
        DestroyDriverContext(probe);
        return;
    }
    if (MessageBoxA(g_mainWindow, "Install Hotkey Driver?", "Install Driver", MB_OKCANCEL) != IDOK) return;
    if (const char* error = InstallDriverPackage(g_baseFolder)) {
        char text[800];
        snprintf(text, sizeof text, "%s. Try again as admin?. ", error);
        MessageBoxA(g_mainWindow, text, "Error Driver", MB_OKCANCEL);
    } else {
        MessageBoxA(g_mainWindow, "Driver Installed SuccessFully!.  Please Reboot if you wish to use the hotkeys",
                    "Install Driver", MB_OKCANCEL);
    }
}

void RemoveKeyboardDriver() {
    if (NotOnThisHost("UnInstall Driver")) return;
    // The probe stays open through the confirmation and the uninstall, and it is destroyed on
    // every path after it was made.
    DriverContext* probe = CreateDriverContext();
    if (!probe) {
        MessageBoxA(g_mainWindow, "Driver Not Ready", "No Driver Installed", MB_OK);
        return;
    }
    if (MessageBoxA(g_mainWindow, "UnInstall Hotkey Driver?", "UnInstall Driver", MB_OKCANCEL) == IDOK) {
        if (const char* error = UninstallDriverPackage(g_baseFolder)) {
            char text[800];
            snprintf(text, sizeof text, "%s. You may need to run as admin. ", error);
            MessageBoxA(g_mainWindow, text, "UnInstall Driver", MB_OK);
        } else {
            MessageBoxA(g_mainWindow, "Driver UnInstalled SuccessFully!.", "UnInstall Driver", MB_OK);
        }
    }
    DestroyDriverContext(probe);
}

#endif
