// The account login on the web service: the Login dialog, the request, log-off.
#pragma once

#include <windows.h>

// The Main page's "Log On" button: the Login dialog, or, once logged in as a
// user, the question whether to log off.
void ShowLoginDialog(HWND owner);
// A login request with the stored user name and digest (start-up and the Main
// page's Refresh); then the reply handler runs, whatever came back.
void RequestLogin();
// What shows the reply (the Main page's website list).
void SetLoginReplyHandler(void (*handler)());
// The web service's root address, ending with "/".
const char* ServiceRoot();
