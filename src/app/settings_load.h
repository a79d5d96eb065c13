// Start-up loading of settings.txt: the key names and the fallback interpreter
// come into it, so it sits above the settings file itself.
#pragma once

#include "app/key_names.h"
#include "base/settings.h"

// Loads settings.txt of the base folder into g_settings; true when all its
// lines were read. The hotkeys' names become codes through lookup; with none,
// the codes wait for ResolveKeyCodes.
bool LoadSettings(KeyCodeLookup lookup = LookupKeyCode);
// Loads settings.txt, recreating it from the defaults and whatever could be
// read when it is missing or corrupt; false when even the recreated file
// cannot be read back.
bool LoadOrRecreateSettings(KeyCodeLookup lookup = LookupKeyCode);

// Puts the machine number into g_settings; asked once a run. Asking it takes
// some milliseconds, so start-up fills it once the window shows, or before the
// first login when that comes sooner.
void FillMachineNumber();
