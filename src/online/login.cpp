/*
 * Handles the Main page's account login. The Login dialog reads a user name and password, turns
 * the password into a digest kept in the settings, and RequestLogin sends the stored name and
 * digest to the service. A reply that is a JSON object goes into g_reply, and g_loggedIn then
 * decides whether the button reads "Log Off". The reply handler runs after every request, and
 * logging off returns to the guest account and closes the main window.
 */
#include "online/login.h"

#include <stdio.h>
#include <string.h>

#include "base/app_state.h"
#include "base/gui_state.h"
#include "base/tab_table.h"
#include "base/log.h"
#include "online/login_reply.h"
#include "online/service.h"
#include "online/transfers.h"
#include "resources/resource.h"

// Runs after every RequestLogin, whether or not a reply came. It stays null until
// SetLoginReplyHandler is called, and while it is null nothing runs.
static void (*g_onReply)();

void SetLoginReplyHandler(void (*handler)()) { g_onReply = handler; }

// Set by a login that the service accepted for a user other than the guest;
// "Log On" then offers to log off.
static bool g_loggedIn;

const char* ServiceRoot() { return WebService(g_settingsFolder).root; }

// An empty user name counts as the guest.
static bool IsGuest() { return g_settings.userName[0] == 0 || strcmp(g_settings.userName, kGuestUser) == 0; }

static void ShowLogOnLabel() {
    SetDlgItemTextA(g_tabs[kTabMain].page, IDC_LOGON, g_loggedIn ? "Log Off" : "Log On");
}

void RequestLogin() {
    char address[2400];
    LoginRequest request{ServiceRoot(),          g_settings.userName,    g_settings.loginDigest,
                         g_settings.machineNumber, g_settings.pyversion,   g_settings.pyLauncherStamp,
                         g_settings.programStamp,  static_cast<uint32_t>(g_settings.hardwareProfile)};
    LoginAddress(request, address, sizeof address);
    size_t length = 0;
    const char* body = DownloadToMemory(address, &length);
    // Only a body starting with "{" is taken in. A null body or any other text leaves g_reply, the
    // login state and the button label as they were.
    if (body && body[0] == '{') {
        if (!TakeInReply(body, &g_reply)) LogMessage("\r\nThe login reply is not valid JSON");
        // Even after a parse failure TakeInReply has cleared the area, so loginData becomes zero.
        g_settings.loginData = g_reply.loginData;
        // Logged in only when the service answers with the same name that was sent, and that name
        // is not the guest.
        g_loggedIn = !IsGuest() && strcmp(g_reply.userName, g_settings.userName) == 0;
        ShowLogOnLabel();
    }
    if (g_onReply) g_onReply();
    if (!body) LogMessage("\r\nError Connecting to Internet");
    // Saved in every case, so loginData taken from a reply persists.
    SaveSettings();
}

static void LogIn(HWND dialog) {
    // Each field takes at most 149 characters and a terminating zero.
    GetDlgItemTextA(dialog, IDC_LOGIN_EMAIL, g_settings.userName, 150);
    GetDlgItemTextA(dialog, IDC_LOGIN_PASSWORD, g_settings.typedPassword, 150);
    // The guest's own name and password send no request and leave the dialog open.
    if (strcmp(g_settings.userName, kGuestUser) == 0 && strcmp(g_settings.typedPassword, kGuestPassword) == 0) return;
    char digest[33];
    // On failure no request is sent and the dialog stays open.
    if (!LoginDigest(g_settings.userName, g_settings.typedPassword, digest)) {
        LogMessage("\r\nError: the login digest could not be computed");
        return;
    }
    // The typed password is needed no longer than the digest.
    memset(g_settings.typedPassword, 0, sizeof g_settings.typedPassword);
    // The digest, not the password, is what RequestLogin sends and SaveSettings stores.
    snprintf(g_settings.loginDigest, sizeof g_settings.loginDigest, "%s", digest);
    RequestLogin();
    SaveSettings();
    // The dialog closes only after the request, which runs on this thread, has finished.
    EndDialog(dialog, IDC_LOGIN_BUTTON);
}

static INT_PTR CALLBACK LoginDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) noexcept {
    if (message == WM_INITDIALOG) {
        SetDlgItemTextA(dialog, IDC_LOGIN_EMAIL, g_settings.userName);
        SetDlgItemTextA(dialog, IDC_LOGIN_PASSWORD, "");
        return TRUE;
    }
    // Only button clicks are handled; everything else goes to the default dialog handling.
    if (message != WM_COMMAND || HIWORD(wParam) != BN_CLICKED) return FALSE;
    switch (LOWORD(wParam)) {
        case IDCANCEL:
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        case IDC_REGISTER: {
            char address[500];
            // ServiceRoot ends with "/", so the page name is appended directly.
            snprintf(address, sizeof address, "%sregister.php", ServiceRoot());
            OpenOnDesktop(address);
            return TRUE;
        }
        case IDC_LOGIN_BUTTON:
            LogIn(dialog);
            return TRUE;
    }
    return FALSE;
}

// Logging off goes back to the guest account and ends the program, so that
// nothing of the account stays on screen.
static void OfferLogOff() {
    if (MessageBoxA(g_mainWindow, "Are you sure you want to log off and exit?", "Log Off", MB_YESNO) != IDYES) return;
    snprintf(g_settings.userName, sizeof g_settings.userName, "%s", kGuestUser);
    // The guest password is stored in the digest field.
    snprintf(g_settings.loginDigest, sizeof g_settings.loginDigest, "%s", kGuestPassword);
    SaveSettings();
    // Posted rather than sent, so the close is handled after the current message is done.
    PostMessageA(g_mainWindow, WM_CLOSE, 0, 0);
}

void ShowLoginDialog(HWND owner) {
    // While logged in, the button offers log-off instead of the dialog.
    if (g_loggedIn) return OfferLogOff();
    DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_LOGIN), owner, LoginDialogProc, 0);
}
