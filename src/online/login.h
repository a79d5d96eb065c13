// The account login on the web service. Not built yet: each entry point logs that.
#pragma once

#include <windows.h>

// The Login dialog (the "Log On" button).
void ShowLoginDialog(HWND owner);
// A login request with the stored user name (start-up and the Main page's Refresh).
void RequestLogin();
