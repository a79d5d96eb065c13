// The keyboard-interception driver that hotkey scripts use: its state on the
// System page, and its install and remove flows. The 32-bit program leaves it out.
#pragma once

// 1 once the status check found the driver loaded; never cleared.
extern int g_driverFound;

// Command 1081 and the batch's "Keyboard Driver" item.
void InstallKeyboardDriver();
// Command 1080.
void RemoveKeyboardDriver();
// Writes the driver's state into the System page's "Driver" group and hides
// the button that does not apply.
void CheckKeyboardDriverStatus();
