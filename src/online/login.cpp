#include "online/login.h"

#include "base/log.h"

void ShowLoginDialog(HWND) { LogMessage("\r\nThe Login dialog is not built yet"); }
void RequestLogin() { LogMessage("\r\nLogging in is not built yet"); }
