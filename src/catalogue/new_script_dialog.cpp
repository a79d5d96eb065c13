/*
 * Runs the "Script Name" dialog for both a new script and a new folder. NameDialogProc keeps the
 * mode in DWLP_USER and sends OK to MakeNewFolder or MakeNewScript. Both build their path from the
 * current folder, a separator and the typed name. A script's template is the first checked radio
 * button in kTemplatePrecedence order, and the file is written by CreateNewScript.
 */
#include "catalogue/new_script_dialog.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "base/app_state.h"
#include "base/gui_state.h"
#include "catalogue/new_script.h"
#include "catalogue/scripts_page.h"
#include "platform/platform.h"
#include "resources/resource.h"

namespace {

constexpr int kNameRead = 128;         // the name box is read with this buffer
constexpr size_t kShortestFolder = 6;  // an open folder of 5 characters or fewer takes no new script

enum class NameDialog { kScript, kFolder };

const int kTemplateButtons[kTemplateCount] = {IDC_TEMPLATE_FRAME,    IDC_TEMPLATE_3BUTTON, IDC_TEMPLATE_OVERLAY,
                                              IDC_TEMPLATE_SOLUTION, IDC_TEMPLATE_LIST,    IDC_TEMPLATE_NEWGUI};

// The template file of the first checked button in precedence order; false
// when none is checked.
bool ChosenTemplatePath(HWND dialog, char* out, size_t cap) {
    // For example, with Frame and Overlay both checked, Overlay wins because it comes first in the
    // precedence list.
    for (ScriptTemplate t : kTemplatePrecedence) {
        if (IsDlgButtonChecked(dialog, kTemplateButtons[t]) != BST_CHECKED) continue;
        char relative[100];
        snprintf(relative, sizeof relative, "templates/%s", kTemplateFiles[t]);
        plat::ComposePath(out, cap, g_libsFolder, relative);
        return true;
    }
    return false;
}

// OK in the script dialog: true when the dialog is done.
bool MakeNewScript(HWND dialog) {
    char typed[kNameRead] = "";
    GetDlgItemTextA(dialog, IDC_SCRIPT_NAME, typed, sizeof typed);
    char folder[kFolderCapacity] = "";
    // Returning false keeps the dialog open, with no message, when the current folder cannot be
    // read or is too short.
    if (!plat::GetCurrentFolder(folder, sizeof folder) || strlen(folder) < kShortestFolder) return false;
    // 127 typed characters plus ".py" and the terminator fit in the 8 spare bytes.
    char name[kNameRead + 8];
    // rand() alone repeats each run, so the elapsed clock milliseconds are added to vary the
    // default "test" name.
    unsigned random = static_cast<unsigned>(rand()) + static_cast<unsigned>(clock() * 1000 / CLOCKS_PER_SEC);
    NewScriptFileName(typed, random, name, sizeof name);
    char path[kFolderCapacity + kNameRead + 16];
    snprintf(path, sizeof path, "%s%c%s", folder, plat::kSep, name);
    char templatePath[kFolderCapacity + 100];
    bool chosen = ChosenTemplatePath(dialog, templatePath, sizeof templatePath);
    // Passing null makes CreateNewScript write the default two lines.
    switch (CreateNewScript(path, chosen ? templatePath : nullptr)) {
        case NewScriptResult::kExists:
            MessageBoxA(dialog, "FILE Already Exists!", "Error", MB_OK);
            return false;  // the user may change the name
        case NewScriptResult::kCannotCreate:
            // Closes the dialog with IDOK even though nothing was written, and gives no message.
            return true;
        case NewScriptResult::kCreated:
            RefreshScriptLists();
            OpenAsText(path);
            return true;
    }
    return true;
}

void MakeNewFolder(HWND dialog) {
    char typed[kNameRead] = "";
    GetDlgItemTextA(dialog, IDC_SCRIPT_NAME, typed, sizeof typed);
    char folder[kFolderCapacity] = "";
    plat::GetCurrentFolder(folder, sizeof folder);
    char path[kFolderCapacity + kNameRead + 8];
    snprintf(path, sizeof path, "%s%c%s", folder, plat::kSep, typed);
    // An empty name makes no folder, but the lists are still refreshed and the dialog still closes
    // with IDOK.
    if (typed[0]) plat::MakeFolder(path);
    RefreshScriptLists();
}

INT_PTR CALLBACK NameDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    switch (message) {
        case WM_INITDIALOG:
            // The mode comes in as the creation parameter and is kept in DWLP_USER, because
            // WM_COMMAND gets no lParam of its own to read it from.
            SetWindowLongPtrA(dialog, DWLP_USER, lParam);
            if (static_cast<NameDialog>(lParam) == NameDialog::kFolder) SetWindowTextA(dialog, "New Folder");
            // The limit of 127 characters lets the name fit the 128-byte buffers with its
            // terminator.
            SendDlgItemMessageA(dialog, IDC_SCRIPT_NAME, EM_LIMITTEXT, kNameRead - 1, 0);
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            if (LOWORD(wParam) == IDOK) {
                if (static_cast<NameDialog>(GetWindowLongPtrA(dialog, DWLP_USER)) == NameDialog::kFolder) {
                    MakeNewFolder(dialog);
                    EndDialog(dialog, IDOK);
                } else if (MakeNewScript(dialog)) {
                    EndDialog(dialog, IDOK);
                }
                return TRUE;
            }
            return FALSE;
    }
    return FALSE;
}

}  // namespace

INT_PTR ShowNewScriptDialog(HWND owner) {
    // DialogBoxParamA returns the value given to EndDialog: IDOK (1) or IDCANCEL (2).
    return DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_SCRIPT_NAME), owner, NameDialogProc,
                           static_cast<LPARAM>(NameDialog::kScript));
}

INT_PTR ShowNewFolderDialog(HWND owner) {
    return DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_SCRIPT_NAME), owner, NameDialogProc,
                           static_cast<LPARAM>(NameDialog::kFolder));
}
