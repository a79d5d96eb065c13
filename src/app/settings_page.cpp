#include "app/settings_page.h"

#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include "app/main_window.h"
#include "app/open_script.h"
#include "pyenv/package_filter.h"
#include "base/app_state.h"
#include "base/gui_state.h"
#include "base/log.h"
#include "base/tab_table.h"
#include "installers/installers.h"
#include "online/updater.h"
#include "platform/platform.h"
#include "pyenv/cuda_dialog.h"
#include "pyenv/inventory.h"
#include "pyenv/library_lists.h"
#include "pyenv/measurements.h"
#include "pyenv/package_manager.h"
#include "pyenv/python_version_dialog.h"
#include "resources/resource.h"

namespace {

// Download pages of the outside tools the page offers.
constexpr const char* kNotepadPlusPlusPage = "https://notepad-plus-plus.org/downloads/";
constexpr const char* kCygwinPage = "https://www.cygwin.com/install.html";

char g_libraryFilter[kPackageFilterInput + 1];

bool Checked(HWND page, int id) { return IsDlgButtonChecked(page, id) == BST_CHECKED; }

bool Ask(HWND owner, const char* question, const char* caption) {
    return MessageBoxA(owner, question, caption, MB_OKCANCEL) == IDOK;
}

// Any change of the search box: the installed packages whose names begin with
// the text go into the results box.
void FilterPackages(HWND page) {
    char typed[kPackageFilterInput + 1];
    GetDlgItemTextA(page, IDC_PACKAGE_SEARCH, typed, sizeof typed);
    char filter[kPackageFilterInput + 1];
    LowerFilterText(typed, filter, sizeof filter);
    if (strcmp(filter, g_libraryFilter) == 0) return;
    snprintf(g_libraryFilter, sizeof g_libraryFilter, "%s", filter);
    char result[kPackageFilterResult];
    BuildPackageFilterResult(filter, InventoryName, kInventoryCapacity, result, sizeof result);
    SetDlgItemTextA(page, IDC_PACKAGE_RESULTS, result);
    ShowWindow(GetDlgItem(page, IDC_PACKAGE_RESULTS), SW_SHOW);
    FillLibraryLists();
}

// The package the results box starts with; when no installed package matches,
// the typed name itself, so that a package not installed yet can be found.
void OpenFirstResult(HWND page) {
    char result[kPackageFilterResult];
    GetDlgItemTextA(page, IDC_PACKAGE_RESULTS, result, sizeof result);
    char name[kPackageFilterResult];
    if (!FirstPackageOf(result, name, sizeof name)) GetDlgItemTextA(page, IDC_PACKAGE_SEARCH, name, sizeof name);
    if (name[0]) OpenPackage(name);
}

void RefreshPackages(HWND page) {
    RefreshInventory(0);
    LogMessage("py loc %s", g_settings.pypath);
    StartLibrarySizes();
    ShowInventory();
    RECT r;
    GetClientRect(page, &r);
    SendMessageA(page, WM_SIZE, SIZE_RESTORED, MAKELPARAM(r.right, r.bottom));
}

void OfferNotepadPlusPlus(HWND page) {
    if (Ask(page,
            "Do you want to Install Notepad++?  If you want corvane to open python files in Notepad++ you must "
            "also set the File Associations .txt and .py in Notepad++",
            "Install Notepad++?"))
        OpenOnDesktop(kNotepadPlusPlusPage);
}

void OfferCygwin(HWND page) {
    if (Ask(page,
            "Do you want to Install Cygwin?  This lets you run cpp files as if they were python scripts in corvane",
            "Install Cygwin?"))
        OpenOnDesktop(kCygwinPage);
}

void OfferLoadTimes(HWND page) {
    if (Ask(page, "Do you want to check all library load times, this may take a while", "Check Load Times?") &&
        !LoadTimesRunning())
        StartLoadTimes();
}

void OpenShell(bool powershell) {
    plat::ShellProgram(powershell, g_shellProgram, sizeof g_shellProgram);
    PostMessageA(g_mainWindow, WM_COMMAND, IDM_SHELL_TAB, 0);
}

LRESULT CALLBACK PackageSearchProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) noexcept {
    if (message == WM_GETDLGCODE) return DLGC_WANTALLKEYS | DefSubclassProc(box, message, wParam, lParam);
    if (message == WM_CHAR && wParam == '\r') {
        if (GetWindowTextLengthA(box) > 0) OpenFirstResult(GetParent(box));
        return 0;
    }
    return DefSubclassProc(box, message, wParam, lParam);
}

}  // namespace

void AttachPackageSearchKeys(HWND page) {
    SetWindowSubclass(GetDlgItem(page, IDC_PACKAGE_SEARCH), PackageSearchProc, 0, 0);
}

bool HandleSettingsPageCommand(HWND page, int id, int code) {
    if (id == IDC_PACKAGE_SEARCH) {  // every notification of the search box
        FilterPackages(page);
        return true;
    }
    if (code != BN_CLICKED) return false;
    switch (id) {
        case IDC_CHOOSE_PYTHON: ShowPythonVersionDialog(g_mainWindow); return true;
        case IDC_SHOW_WARNINGS: g_settings.showWarnings = Checked(page, id); return true;
        case IDC_INSTALL_PYTHON: ShowPythonInstaller(g_mainWindow); return true;
        case IDC_SETTINGS_FILE: {
            char path[kPathCapacity];
            snprintf(path, sizeof path, "%ssettings.txt", g_baseFolder);
            OpenAsText(path);
            return true;
        }
        case IDC_CMD: OpenShell(false); return true;
        case IDC_POWERSHELL: OpenShell(true); return true;
        case IDC_INSTALL_ONE_LIB: StartInstallOneLib(); return true;
        case IDC_CHECK_UPDATES: CheckForUpdates(GetDlgItem(page, IDC_CHECK_UPDATES)); return true;
        case IDC_CHOOSE_CUDA: ShowCudaChooser(g_mainWindow); return true;
        case IDC_INSTALL_CUDA: StartCudaInstall(); return true;
        case IDC_MAIN_INSTALL:
            g_installersFromMenu = 1;
            ShowInstallersDialog(g_mainWindow);
            g_installersFromMenu = 0;
            return true;
        case IDC_PACKAGE_REFRESH: RefreshPackages(page); return true;
        case IDC_INSTALL_TORCH:
            StartTorchInstall();
            SelectTab(kTabSystem);
            return true;
        case IDC_PACKAGE_SEARCH_BUTTON: OpenFirstResult(page); return true;
        case IDC_INSTALL_NOTEPAD: OfferNotepadPlusPlus(page); return true;
        case IDC_LOAD_TIMES: OfferLoadTimes(page); return true;
        case IDC_INSTALL_CYGWIN: OfferCygwin(page); return true;
        case IDC_SHOW_CPU: g_settings.showCpu = Checked(page, id); return true;
        case IDC_EDITOR_MODE: g_settings.editorMode = Checked(page, id); return true;
        case IDC_GLOBAL_HOTKEYS: g_settings.globalHotkeys = Checked(page, id); return true;
    }
    return false;
}
