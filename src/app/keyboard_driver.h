// The keyboard-interception driver that hotkey scripts use. Not built yet:
// each entry point logs that.
#pragma once

void InstallKeyboardDriver();
void RemoveKeyboardDriver();
// Writes the driver's state into the System page's "Driver" group.
void CheckKeyboardDriverStatus();
