#include "app/settings_load.h"

#include "base/app_state.h"
#include "base/log.h"
#include "platform/platform.h"
#include "pyenv/interpreter.h"

void FillMachineNumber() {
    static bool asked;
    static uint32_t number;
    if (!asked) {
        number = plat::MachineNumber();
        asked = true;
    }
    g_settings.machineNumber = number;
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

    // The number comes later (FillMachineNumber): asking it is slow. Where it
    // cannot be asked it is 0; the settings still load, for a load that failed
    // would have them recreated from the defaults.
    g_settings.machineNumberHigh = 0;

    SettingsFilePath(path, sizeof path);
    int taken = ReadSettingsFile(path, g_settings, g_searchFlags, lookup);
    if (taken < 0) {
        LogMessage("settings fopen fail");
        return false;
    }
    if (taken >= 9) g_settings.hardwareProfile = plat::HardwareProfileNumber();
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

