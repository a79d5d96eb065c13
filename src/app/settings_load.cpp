#include "app/settings_load.h"

#include "base/app_state.h"
#include "base/log.h"
#include "platform/platform.h"
#include "pyenv/interpreter.h"

// The machine number comes from the network adapters (under Wine a trip to its
// network driver): asked once a run.
static uint32_t MachineNumberOnce(bool* available) {
    static bool asked, known;
    static uint32_t number;
    if (!asked) {
        number = plat::MachineNumber(&known);
        asked = true;
    }
    *available = known;
    return number;
}

bool LoadSettings(KeyCodeLookup lookup) {
    char path[kPathCapacity];
    // GitHub imports land here; the parent is made first so that a first start
    // in an empty folder gets both.
    plat::ComposePath(path, sizeof path, g_baseFolder, "Scripts");
    plat::MakeFolder(path);
    plat::ComposePath(path, sizeof path, g_baseFolder, "Scripts/Github");
    plat::MakeFolder(path);

    SetSettingsDefaults(g_settings);

    plat::ComposePath(path, sizeof path, g_baseFolder, plat::kProgramFileName);
    g_settings.programStamp = plat::FileCreationStamp(path);
    plat::PythonLauncherPath(InstallDrive(), path, sizeof path);
    g_settings.pyLauncherStamp = plat::FileCreationStamp(path);

    g_settings.deleteKeyCode = 46;

    bool available = false;
    g_settings.machineNumber = MachineNumberOnce(&available);
    g_settings.machineNumberHigh = 0;
    if (!available) return false;

    SettingsFilePath(path, sizeof path);
    int taken = ReadSettingsFile(path, g_settings, g_searchFlags, lookup);
    if (taken < 0) {
        LogMessage("settings fopen fail");
        return false;
    }
    if (taken >= 9) {  // the machine numbers are taken again once the ask lines are in
        g_settings.machineNumber = MachineNumberOnce(&available);
        g_settings.hardwareProfile = plat::HardwareProfileNumber();
    }
    return taken == kSettingsLines;
}

bool LoadOrRecreateSettings(KeyCodeLookup lookup) {
    ConsoleTrace("loading settings\n");
    if (LoadSettings(lookup)) return true;
    g_firstRun = true;
    FindFallbackInterpreter();
    LogMessage("settings corrupt recreating");
    SaveSettings();
    if (LoadSettings(lookup)) return true;
    ConsoleTrace("settings fail %d\n", static_cast<int>(plat::LastError()));
    return false;
}

