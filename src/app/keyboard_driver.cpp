#include "app/keyboard_driver.h"

#include "base/log.h"

void InstallKeyboardDriver() { LogMessage("\r\nInstall Driver is not built yet"); }
void RemoveKeyboardDriver() { LogMessage("\r\nRemove Driver is not built yet"); }
void CheckKeyboardDriverStatus() { LogMessage("\r\nThe driver status check is not built yet"); }
