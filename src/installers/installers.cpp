/*
 * Runs the install flows behind the settings menus: Python, pip, requirement sets, PyTorch wheels,
 * single Windows installers, and a batch dialog that chains several of them. Dialog callbacks run
 * on the user-interface thread and hand the slow work to detached worker threads. Those workers
 * touch windows and g_settings only through RunOnUiThread or PostToUiThread. Every program
 * downloaded to be run goes through FetchVerified, which reads the sites from
 * settings/installers.txt and checks both the address and the file before anything starts. On
 * hosts without the Win32 backend, the Windows installers are replaced by a message.
 */
#include "installers/installers.h"

#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "base/app_state.h"
#include "base/gui_state.h"
#include "base/log.h"
#include "base/tab_table.h"
#include "base/ui_thread.h"
#include "exec/captured_run.h"
#include "installers/catalogue.h"
#include "installers/install_steps.h"
#include "installers/installer_fetch.h"
#include "online/transfer_progress.h"
#include "platform/platform.h"
#include "platform/win32/handle.h"
#include "pyenv/interpreter.h"
#include "pyenv/inventory.h"
#include "pyenv/library_lists.h"
#include "pyenv/package_manager.h"
#include "resources/resource.h"

// Set to 1 when RunBatch begins and back to 0 in EndBatch, including when the batch stops early
// because no interpreter is found.
std::atomic<int32_t> g_installing{0};
// Nonzero when the dialog is opened from the menu. FillInstallerItems then shows dashes for the
// Python row and leaves every row unchecked.
int32_t g_installersFromMenu;

namespace {

// Empty until SetDriverInstallFlow sets it. While it is empty, the batch skips the keyboard driver
// step even after a Yes.
DriverInstallFlow g_driverInstallFlow;

#ifdef CORVANE_WIN32_BACKEND
constexpr bool kHostRunsWindowsInstallers = true;
#else
constexpr bool kHostRunsWindowsInstallers = false;
#endif

// What a Linux user is told instead of running a Windows installer.
constexpr const char* kNotOnThisHost =
    "%s installs a Windows program, which is not available on this host. Use the system's package manager "
    "instead (for example apt or dnf), or build it from its sources (python.org's sources for Python).";

// Installer threads call window functions, so they are made with CreateThread,
// as Winelib needs, and detached at once.
DWORD WINAPI DetachedThread(void* parameter) noexcept {
    // Takes ownership of the heap function StartDetached made, so it is deleted when the thread
    // ends, including after a caught exception. Only std::exception is caught and logged.
    std::unique_ptr<std::function<void()>> work(static_cast<std::function<void()>*>(parameter));
    try {
        (*work)();
    } catch (const std::exception& error) {
        LogMessage("\r\nAn installer step stopped: %s\r\n", error.what());
    }
    return 0;
}

void StartDetached(std::function<void()> work) {
    auto* parameter = new std::function<void()>(std::move(work));
    // On success the new thread owns parameter. On failure no thread will free it, so it is
    // deleted here after the error is logged.
    if (plat::StartThread(DetachedThread, parameter)) return;
    LogSystemError(GetLastError());
    delete parameter;
}

// --- the window side, always on the user-interface thread ---------------------------

void SetStatus(const char* text) {
    // The text is copied into the lambda, so the lambda owns it whenever it runs and does not
    // depend on the caller's buffer.
    std::string copy = text;
    RunOnUiThread([copy] {
        if (HWND page = g_tabs[kTabSettings].page) SetDlgItemTextA(page, IDC_TRANSFER_STATUS, copy.c_str());
    });
}

void SetInfoLine(const char* text) {
    std::string copy = text;
    RunOnUiThread([copy] { SetDlgItemTextA(g_mainWindow, IDC_STATUS_MIDDLE, copy.c_str()); });
}

int Ask(const char* text, const char* caption, UINT buttons, HWND owner = nullptr) {
    int answer = 0;
    // answer is captured by reference and read once RunOnUiThread returns. With no owner given,
    // the box belongs to the main window.
    RunOnUiThread([&] { answer = MessageBoxA(owner ? owner : g_mainWindow, text, caption, buttons); });
    return answer;
}

void TellNotOnThisHost(const char* what, bool withBox) {
    char text[400];
    snprintf(text, sizeof text, kNotOnThisHost, what);
    LogMessage("\r\n%s\r\n", text);
    if (withBox) Ask(text, what, MB_OK | MB_ICONINFORMATION);
}

// pip changed what is installed: the package lists read it again.
void RefreshPackagesLater() {
    // Posted, not waited for. The inventory is read again before the library lists are refilled
    // from it.
    PostToUiThread([] {
        RefreshInventory(0);
        FillLibraryLists();
    });
}

std::string CurrentPypath() {
    std::string path;
    // g_settings is read on the user-interface thread and returned as a copy, so the worker keeps
    // no pointer into the settings.
    RunOnUiThread([&] { path = g_settings.pypath; });
    return path;
}

std::string CurrentPyversion() {
    std::string version;
    RunOnUiThread([&] { version = g_settings.pyversion; });
    return version;
}

// --- downloads that are run ------------------------------------------------------------

InstallerSources LoadSources() {
    InstallerSources sources;
    char path[kPathCapacity];
    plat::ComposePath(path, sizeof path, g_baseFolder, "settings/installers.txt");
    std::string text;
    if (FILE* file = fopen(path, "rb")) {
        char piece[4096];
        size_t got;
        while ((got = fread(piece, 1, sizeof piece, file)) > 0 && text.size() < 65536) text.append(piece, got);
        fclose(file);
    } else {
        LogMessage("\r\nNo download sites: %s cannot be read\r\n", path);
    }
    // Parsed even when the file could not be read, so callers always receive a sources object,
    // built from empty text in that case.
    ParseInstallerSources(text.c_str(), &sources);
    return sources;
}

// Fetches url into the base folder as file and checks it; true when the file at
// path may be started. A file already there is used only when the catalogue
// pins it and it passes; a partial or refused download never keeps the name.
bool FetchVerified(const InstallerSources& sources, const char* url, const char* file, std::string* path) {
    char target[kPathCapacity];
    plat::ComposePath(target, sizeof target, g_baseFolder, file);
    *path = target;
    PinnedDownload pins;
    if (!PinnedChecks(sources, file, &pins)) {
        LogMessage("\r\nNot started: the size or SHA-256 given for %s in settings/installers.txt is malformed\r\n", file);
        return false;
    }
    char reason[400];
    // A file counts as pinned when a size of 0 or more or a digest is given. Without either, an
    // existing file is never reused and a new download is always made.
    bool pinned = pins.size >= 0 || pins.sha256[0];
    if (pinned && plat::CanReadFile(target) &&
        VerifyDownloadedFile(target, -1, pins, reason, sizeof reason) == DownloadVerdict::Good) {
        LogMessage("\r\nUsing %s already downloaded: %s\r\n", target, reason);
        return true;
    }
    if (!DownloadAddressAllowed(url)) {
        LogMessage("\r\nNot downloaded: %s is not an HTTPS address\r\n", url);
        return false;
    }
    std::string partial = std::string(target) + ".part";
    // FetchInstallerFile creates its file with CREATE_NEW and refuses an existing one, so a
    // leftover .part from an earlier attempt must be removed first.
    remove(partial.c_str());
    LogMessage("\r\nDownloading %s\r\n", url);
    long long announced = -1;
    char error[600];
    if (!FetchInstallerFile(url, partial.c_str(), &announced, error, sizeof error)) {
        remove(partial.c_str());
        LogMessage("\r\nError: download of %s failed: %s; nothing was started\r\n", url, error);
        SetStatus("Download failed");
        return false;
    }
    // Unlike the reuse check above, this one also compares against the length the server
    // announced.
    if (VerifyDownloadedFile(partial.c_str(), announced, pins, reason, sizeof reason) != DownloadVerdict::Good) {
        remove(partial.c_str());
        LogMessage("\r\nNot started: %s: %s\r\n", file, reason);
        SetStatus("Download refused");
        return false;
    }
    // The C runtime's rename does not replace an existing file on Windows, so the old target goes
    // first. If the rename still fails, neither the target nor the partial file is left.
    remove(target);
    if (rename(partial.c_str(), target) != 0) {
        remove(partial.c_str());
        LogMessage("\r\nNot started: %s could not be put in place\r\n", target);
        return false;
    }
    LogMessage("\r\nDownloaded %s: %s\r\n", target, reason);
    return true;
}

// Starts the installer and waits for it on this (worker) thread.
void RunInstallerExecutable(const std::string& path, const char* parameters, const char* status) {
    SetStatus(status);
    uint32_t exitCode = 0, error = 0;
    // Blocks this worker until the installer exits. The exit code is only logged, and "Done" is
    // shown whatever it was.
    if (!plat::RunProgramAndWait(path.c_str(), parameters, &exitCode, &error)) {
        LogMessage("\r\nError: %s could not be started\r\n", path.c_str());
        LogSystemError(error);
        SetStatus("Not started");
        return;
    }
    LogMessage("\r\n%s ended with code %u\r\n", path.c_str(), static_cast<unsigned>(exitCode));
    SetStatus("Done");
}

void InstallSingleDownload(const SingleDownload& download, const char* what, const char* status) {
    // Returns the void result of TellNotOnThisHost; no box is shown here, only the log line.
    if (!kHostRunsWindowsInstallers) return TellNotOnThisHost(what, false);
    InstallerSources sources = LoadSources();
    char url[kSourceValueWidth + 200];
    if (!SingleDownloadAddress(sources, download, url, sizeof url)) {
        LogMessage("\r\nNo download site \"%s\" in settings/installers.txt\r\n", download.siteKey);
        return;
    }
    std::string path;
    if (FetchVerified(sources, url, download.file, &path)) RunInstallerExecutable(path, "", status);
}

// --- Python ----------------------------------------------------------------------------

void InstallPython(int row, const std::string& targetFolder) {
    // Returns the void result of TellNotOnThisHost; only the log line is written.
    if (!kHostRunsWindowsInstallers) return TellNotOnThisHost("Install Python", false);
    const InstallerRow& version = kPythonVersions[row];
    char parameters[600];
    // Checked before anything else, so a folder holding a quote changes no settings and downloads
    // nothing.
    if (!PythonInstallParameters(targetFolder.c_str(), parameters, sizeof parameters)) {
        LogMessage("\r\nNot installed: the Python folder \"%s\" holds a quote\r\n", targetFolder.c_str());
        return;
    }
    // The interpreter is adopted on the user-interface thread before the download. The settings
    // therefore point at the target folder even when the download or the installer later fails.
    RunOnUiThread([&] { AdoptInterpreter(targetFolder.c_str(), version.code); });
    InstallerSources sources = LoadSources();
    char url[kSourceValueWidth + 200];
    if (!PythonInstallerAddress(sources, version, url, sizeof url)) {
        LogMessage("\r\nNo download site \"%s\" in settings/installers.txt\r\n", kPythonSiteKey);
        return;
    }
    std::string path;
    if (!FetchVerified(sources, url, version.file, &path)) return;
    g_transferProgress = kTransferFailed;
    RunInstallerExecutable(path, parameters, "Installing Python");
}

// The rows of a table as a one-column list, up to the first empty shown text.
HWND MakeChoiceList(HWND dialog, const char* title) {
    SetWindowTextA(dialog, title);
    // The rectangles are in dialog units; MapDialogRect turns them into pixels for this dialog's
    // font.
    RECT text = {7, 7, 313, 17}, area = {7, 20, 313, 143};
    MapDialogRect(dialog, &text);
    MapDialogRect(dialog, &area);
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    HWND line = CreateWindowExA(0, "STATIC", "Install Options", WS_CHILD | WS_VISIBLE | SS_LEFT, text.left, text.top,
                                text.right - text.left, text.bottom - text.top, dialog,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_CHOICE_TEXT)), g_instance, nullptr);
    SendMessageA(line, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    HWND list = CreateWindowExA(WS_EX_CLIENTEDGE, "SysListView32", "",
                                WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS |
                                    LVS_NOCOLUMNHEADER,
                                area.left, area.top, area.right - area.left, area.bottom - area.top, dialog,
                                reinterpret_cast<HMENU>(static_cast<INT_PTR>(IDC_CHOICE_LIST)), g_instance, nullptr);
    SendMessageA(list, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    LVCOLUMNA column = {};
    column.mask = LVCF_WIDTH;
    // The single column is 24 pixels narrower than the list.
    column.cx = area.right - area.left - 24;
    SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    return list;
}

void AddChoice(HWND list, int row, const char* text) {
    LVITEMA item = {};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<char*>(text);
    SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

int ChosenRow(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_CHOICE_LIST);
    // Returns -1 when no row is selected; callers treat any row below zero as no choice.
    return static_cast<int>(SendMessageA(list, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
}

void ChoosePythonRow(HWND dialog) {
    int row = ChosenRow(dialog);
    // Rows out of range or without a code are ignored, and the dialog stays as it is.
    if (row < 0 || row >= kPythonVersionRows || !kPythonVersions[row].code[0]) return;
    char folder[kFolderCapacity];
    OwnPythonFolder(InstallDrive(), kPythonVersions[row], folder, sizeof folder);
    char interpreter[kPathCapacity];
    snprintf(interpreter, sizeof interpreter, "%s\\python.exe", folder);
    // When python.exe already exists in the target folder, the user must press OK to go on; Cancel
    // leaves without installing.
    if (plat::CanReadFile(interpreter)) {
        char question[kFolderCapacity + 64];
        snprintf(question, sizeof question, "Python already exists:%s Click OK to run Update", interpreter);
        if (MessageBoxA(dialog, question, "ALREADY Exists!!", MB_OKCANCEL) != IDOK) return;
    }
    std::string target = folder;
    StartDetached([row, target] { InstallPython(row, target); });
}

INT_PTR CALLBACK PythonInstallProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) noexcept {
    switch (message) {
        case WM_INITDIALOG: {
            HWND list = MakeChoiceList(dialog, "Python Version");
            // Rows are listed until the first empty label, and each list index equals its table
            // row.
            for (int row = 0; row < kPythonVersionRows && kPythonVersions[row].label[0]; row++)
                AddChoice(list, row, kPythonVersions[row].label);
            SetFocus(list);
            return FALSE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) ChoosePythonRow(dialog);  // the dialog stays open
            if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
            return TRUE;
    }
    return FALSE;
}

// --- pip, requirement sets, PyTorch ----------------------------------------------------------

void InstallPip() {
    std::string pypath = CurrentPypath(), pyversion = CurrentPyversion();
    char command[1200];
    // Picks the script from pyversion, for example "2.7.18" gives get-pip2.py and "3.11.4" gives
    // get-pip3.py, run by the current interpreter.
    PipBootstrapCommand(pypath.c_str(), g_libsFolder, pyversion.c_str(), command, sizeof command);
    LogMessage("\r\ninstall pip:%s \r\n", command);
    {
        // The output is logged once the command ends. The package lists are refreshed whatever the
        // command did.
        CapturedText output = CaptureRunSync(command);
        LogMessage("%s", output.text);
    }
    RefreshPackagesLater();
}

void InstallRequirementSet(const std::string& setName) {
    std::string pypath = CurrentPypath(), pyversion = CurrentPyversion();
    char folder[kPathCapacity], file[kPathCapacity], command[1200];
    plat::ComposePath(folder, sizeof folder, g_baseFolder, "settings/");
    // For example, set "basic" with version "3.11.4" names settings/basic3.11.txt under the base
    // folder.
    RequirementSetPath(folder, setName.c_str(), pyversion.c_str(), file, sizeof file);
    if (!plat::CanReadFile(file)) {
        Ask("These will need to be installed individually.  Use Pip One Lib and put the lib name in.", "No req found",
            MB_OK);
        return;
    }
    RequirementInstallCommand(pypath.c_str(), file, command, sizeof command);
    LogMessage("\r\ninstall:%s \r\n", command);
    char failure[300];
    // The word list is what runs; the command string is only written to the log. On failure the
    // reason is logged and no refresh follows.
    if (!plat::RunInVisibleConsoleAndWait(RequirementInstallWords(pypath.c_str(), file), failure, sizeof failure)) {
        LogMessage("\r\nError: %s\r\n", failure);
        return;
    }
    RefreshPackagesLater();
}

void InstallTorch(int row) {
    InstallerSources sources = LoadSources();
    char pip[800], command[1200];
    // Fails when settings/installers.txt does not name the wheel index, or when the command would
    // not fit in pip.
    if (!TorchPipCommand(kTorchBuilds[row], SourceValue(sources, kTorchIndexKey), pip, sizeof pip)) {
        LogMessage("\r\nNo usable wheel index \"%s\" in settings/installers.txt\r\n", kTorchIndexKey);
        return;
    }
    TorchInstallCommand(CurrentPypath().c_str(), pip, command, sizeof command);
    LogMessage("\r\n install:%s \r\n", command);
    LogMessage("\r\n Running Installer Please wait...:%s \r\n", command);
    {
        CapturedText output = CaptureRunSync(command);
        LogMessage("%s", output.text);
    }
    RefreshPackagesLater();
}

void ChooseTorchRow(HWND dialog) {
    int row = ChosenRow(dialog);
    if (row < 0 || row >= kTorchRows || !kTorchBuilds[row].code[0]) return;
    // Only Yes goes on. No and Cancel both return and leave the dialog open for another choice.
    if (MessageBoxA(dialog, TorchQuestion(kTorchBuilds[row]), "Install Pytorch?", MB_YESNOCANCEL) != IDYES) return;
    // The install runs on its own thread, and the dialog closes right after it starts.
    StartDetached([row] { InstallTorch(row); });
    EndDialog(dialog, IDOK);
}

INT_PTR CALLBACK TorchOptionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) noexcept {
    switch (message) {
        case WM_INITDIALOG: {
            HWND list = MakeChoiceList(dialog, "Pytorch Options");
            for (int row = 0; row < kTorchRows && kTorchBuilds[row].code[0]; row++) {
                char text[120];
                TorchRowText(kTorchBuilds[row], text, sizeof text);
                AddChoice(list, row, text);
            }
            SetFocus(list);
            return FALSE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) ChooseTorchRow(dialog);
            if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, IDCANCEL);
            return TRUE;
    }
    return FALSE;
}

void ShowTorchOptions() {
    // Reuses the Python version dialog resource; TorchOptionsProc fills it with PyTorch rows
    // instead.
    DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_PYTHON_VERSION), g_mainWindow, TorchOptionsProc, 0);
}

// --- the batch ---------------------------------------------------------------------------------

struct BatchChoice {
    // Indexed by the item constants and filled from the checkboxes when OK is pressed.
    bool selected[kInstallerItemCount];
    std::string pythonTarget;
};

void EndBatch(const char* infoLine) {
    SetInfoLine(infoLine);
    g_installing = 0;
    // Hides the progress bar that RunBatch showed when it started.
    RunOnUiThread([] { ShowWindow(g_progressBar, SW_HIDE); });
}

void RunBatch(const BatchChoice& choice) {
    g_installing = 1;
    // Before any step runs, the progress bar is reset and shown and the system tab is selected.
    RunOnUiThread([] {
        SendMessageA(g_progressBar, PBM_SETPOS, 0, 0);
        ShowWindow(g_progressBar, SW_SHOW);
        SendMessageA(g_mainWindow, CVM_SELECT_TAB, kTabSystem, 0);
    });
    SetInfoLine("Starting Python Install");
    // Python is installed first, so the interpreter check below sees the newly installed Python.
    if (choice.selected[kItemPython]) InstallPython(kBatchPythonRow, choice.pythonTarget);

    bool ready = false;
    RunOnUiThread([&] {
        CheckInterpreterVersion();
        // Only an interpreter state of exactly 1 after CheckInterpreterVersion lets the package
        // steps run.
        ready = g_interpreterReady == 1;
    });
    if (!ready) {
        Ask("Python required to install packages", "Python Not Found", MB_OKCANCEL, g_tabs[kTabScripts].page);
        // The batch cannot go on; the progress bar need not keep moving for it.
        EndBatch("Python Not Found");
        return;
    }
    SetInfoLine("Starting Pip");
    // Items are taken from kItemPip upward in index order, each only when its row was checked.
    for (int item = kItemPip; item < kInstallerItemCount; item++) {
        if (!choice.selected[item]) continue;
        switch (item) {
            case kItemPip: InstallPip(); break;
            case kItemBasicLibrary: InstallRequirementSet(kBasicRequirementSet); break;
            // Shows the modal options dialog on the user-interface thread. The install itself runs
            // on a further thread started by ChooseTorchRow, so the batch does not wait for it.
            case kItemTorch: RunOnUiThread(ShowTorchOptions); break;
            case kItemKeyboardDriver:
                if (!kHostRunsWindowsInstallers) {
                    TellNotOnThisHost("Keyboard Driver", false);
                } else if (Ask("Would you like to install the special menu keyboard driver?", "Keyboard Driver",
                               MB_YESNO) == IDYES &&
                           g_driverInstallFlow) {
                    RunOnUiThread(g_driverInstallFlow);
                }
                break;
            // Goes through the same fetch, check and run path as the Cuda and Tesseract
            // installers.
            case kItemRuntime: InstallSingleDownload(kRuntimeDownload, "Install VC Redis", "VC Redis Install"); break;
            case kItemOpenCv: RunOnUiThread([] { OpenPackage("opencv-python"); }); break;
            case kItemPandas: RunOnUiThread([] { OpenPackage("pandas"); }); break;
        }
    }
    EndBatch("All Completed");
}

// --- the "Installers" dialog ------------------------------------------------------------------------

constexpr UINT_PTR kDownloadedTimer = 1;

bool RowChecked(HWND list, int row) {
    UINT state = static_cast<UINT>(SendMessageA(list, LVM_GETITEMSTATE, row, LVIS_STATEIMAGEMASK));
    // A list view keeps the checkbox as a state image index in bits 12 and up: 2 means checked, 1
    // unchecked.
    return (state >> 12) == 2;
}

void SetRowChecked(HWND list, int row, bool checked) {
    LVITEMA item = {};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = INDEXTOSTATEIMAGEMASK(checked ? 2 : 1);
    SendMessageA(list, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

void FillInstallerItems(HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_INSTALLER_ITEMS);
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0,
                 LVS_EX_CHECKBOXES | LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_HEADERDRAGDROP);
    const struct {
        const char* heading;
        int width;
    } columns[] = {{"Item", 150}, {"Size", 70}};
    for (int i = 0; i < 2; i++) {
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT | LVCF_WIDTH;
        column.cx = columns[i].width;
        column.pszText = const_cast<char*>(columns[i].heading);
        SendMessageA(list, LVM_INSERTCOLUMNA, i, reinterpret_cast<LPARAM>(&column));
    }
    bool fromMenu = g_installersFromMenu != 0;
    for (int row = 0; row < kInstallerItemCount; row++) {
        LVITEMA item = {};
        item.mask = LVIF_TEXT;
        item.iItem = row;
        // Opened from the menu, the Python row shows dashes instead of its name.
        item.pszText = const_cast<char*>(row == kItemPython && fromMenu ? "---------" : kInstallerItems[row].name);
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
        // The same item, now addressed to the second column, carries the size text.
        item.iSubItem = 1;
        item.pszText = const_cast<char*>(kInstallerItems[row].size);
        SendMessageA(list, LVM_SETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
        // Opened elsewhere, the rows up to kItemBasicLibrary start checked; opened from the menu,
        // none do.
        SetRowChecked(list, row, !fromMenu && row <= kItemBasicLibrary);
    }
}

void StartBatchFromDialog(HWND dialog) {
    // Made on the heap and freed by the worker after RunBatch, so the dialog can close while the
    // batch runs.
    auto* choice = new BatchChoice();
    char target[268];
    GetDlgItemTextA(dialog, IDC_PYTHON_TARGET, target, sizeof target);
    choice->pythonTarget = target;
    HWND list = GetDlgItem(dialog, IDC_INSTALLER_ITEMS);
    for (int row = 0; row < kInstallerItemCount; row++) choice->selected[row] = RowChecked(list, row);
    StartDetached([choice] {
        RunBatch(*choice);
        delete choice;
    });
}

INT_PTR CALLBACK InstallersProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    switch (message) {
        case WM_INITDIALOG: {
            SetWindowTextA(dialog, "Installers");
            // The folder of the current interpreter, up to and with its last separator.
            char folder[sizeof g_settings.pypath];
            // The interpreter folder keeps its trailing separator, for example "C:\Py\python.exe"
            // becomes "C:\Py\". A path without a separator gives an empty field.
            snprintf(folder, sizeof folder, "%s", g_settings.pypath);
            char* last = strrchr(folder, plat::kSep);
            if (last) last[1] = 0; else folder[0] = 0;
            SetDlgItemTextA(dialog, IDC_PYTHON_TARGET, folder);
            FillInstallerItems(dialog);
            EnableWindow(GetDlgItem(dialog, IDC_PYTHON_TARGET),
                         RowChecked(GetDlgItem(dialog, IDC_INSTALLER_ITEMS), kItemPython));
            // Every 60 milliseconds the timer shows the shared transfer count in the Downloaded
            // line.
            SetTimer(dialog, kDownloadedTimer, 60, nullptr);
            return TRUE;
        }
        case WM_TIMER: {
            char text[40];
            snprintf(text, sizeof text, "Downloaded:%d", static_cast<int>(g_transferProgress));
            SetDlgItemTextA(dialog, IDC_DOWNLOADED, text);
            return TRUE;
        }
        case WM_NOTIFY:
            // Any notification from the item list checks the Python row again and enables the
            // target field only while that row is checked.
            if (reinterpret_cast<const NMHDR*>(lParam)->idFrom == IDC_INSTALLER_ITEMS)
                EnableWindow(GetDlgItem(dialog, IDC_PYTHON_TARGET),
                             RowChecked(GetDlgItem(dialog, IDC_INSTALLER_ITEMS), kItemPython));
            return FALSE;
        case WM_COMMAND:
            // The batch is started from the dialog's current contents before the dialog closes.
            // The timer is killed before EndDialog for both OK and Cancel.
            if (LOWORD(wParam) == IDOK) StartBatchFromDialog(dialog);
            if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
                KillTimer(dialog, kDownloadedTimer);
                EndDialog(dialog, LOWORD(wParam));
            }
            return TRUE;
    }
    return FALSE;
}

}  // namespace

// Stores the flow the batch's keyboard driver step runs on the user-interface thread.
void SetDriverInstallFlow(DriverInstallFlow flow) { g_driverInstallFlow = flow; }

void ShowInstallersDialog(HWND owner) {
    DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_INSTALLERS), owner, InstallersProc, 0);
}

void ShowPythonInstaller(HWND owner) {
    // On other hosts a message box explains instead of opening the version dialog.
    if (!kHostRunsWindowsInstallers) return TellNotOnThisHost("Install Python", true);
    DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_PYTHON_VERSION), owner, PythonInstallProc, 0);
}


void StartCudaInstall() {
    if (!kHostRunsWindowsInstallers) return TellNotOnThisHost("Install Cuda", true);
    // The download and installer run on a detached thread, so this returns at once.
    StartDetached([] { InstallSingleDownload(kCudaDownload, "Install Cuda", "Cuda Install"); });
}

void StartTesseractInstall() {
    if (!kHostRunsWindowsInstallers) return TellNotOnThisHost("Install Tesseract", false);
    StartDetached([] { InstallSingleDownload(kTesseractDownload, "Install Tesseract", "Installing Tesseract"); });
}

// The pip bootstrap runs on a detached thread and refreshes the package lists when it ends.
void StartPipInstall() { StartDetached(InstallPip); }

void StartRequirementSetInstall(const char* setName) {
    std::string name = setName;
    // The name is copied into the lambda before the thread starts, so setName need not outlive
    // this call.
    StartDetached([name] { InstallRequirementSet(name); });
}

// Posted rather than run, so this returns before the options dialog appears.
void StartTorchInstall() { PostToUiThread(ShowTorchOptions); }

void OfferTorchInstall() {
    // Offers nothing until the interpreter is ready. The inventory is scanned up to the first
    // empty name, and any entry named "torch" or "pytorch" ends the offer.
    if (g_interpreterReady != 1) return;
    for (int i = 0; i < kInventoryCapacity && InventoryName(i)[0]; i++)
        if (strcmp(InventoryName(i), "torch") == 0 || strcmp(InventoryName(i), "pytorch") == 0) return;
    if (MessageBoxA(g_mainWindow,
                    "Do you want to Install Torch Now?  If you click NO you can always install later from the "
                    "settings tab",
                    "Install Torch?", MB_YESNO) == IDYES)
        ShowTorchOptions();
}
