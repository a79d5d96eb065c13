// The package manager: the "Python Package" dialog with a package's versions,
// pip installs and removals with their progress, the library install dialog,
// the missing-module offer, the help actions, and the virtual environment
// offered when the interpreter belongs to the system.
#include "pyenv/package_manager.h"

#include <windows.h>
#include <commctrl.h>
#include <stdio.h>
#include <string.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "base/app_state.h"
#include "base/gui_state.h"
#include "pyenv/library_lists.h"
#include "base/tab_table.h"
#include "exec/capture_threads.h"
#include "base/log.h"
#include "platform/platform.h"
#include "platform/system_library.h"
#include "pyenv/interpreter.h"
#include "pyenv/inventory.h"
#include "pyenv/package_rules.h"
#include "resources/resource.h"


namespace {

constexpr const char* kSearchPage = "https://duckduckgo.com/?q=";
constexpr const char* kPackageIndexSite = "https://pypi.org/";
constexpr UINT_PTR kProgressTimer = 1;

// The package the version dialog is about. ShowPackageVersions fills it, the dialog and
// ChooseVersion read it, and CarryOut acts on it after the dialog closes.
struct CurrentPackage {
    std::string name;
    std::string version;
    std::vector<std::string> versions;
    std::string chosenVersion;
} g_package;

// --- pip runs with progress and Cancel ---------------------------------------------------
// The reader thread writes, the progress dialog's timer reads.
struct PipProgress {
    // Set last by TakePipOutput. The progress dialog's timer polls it without taking the lock.
    std::atomic<bool> finished{false};
    std::mutex lock;
    std::string lastLine;
    std::string output;
} g_pip;

// Keeps the last non-blank line of each output chunk: "Collecting a\r\n  Downloading b\r\n" keeps
// "  Downloading b". A chunk that is only blanks changes nothing.
void TakePipChunk(const char* chunk) {
    std::string text(chunk);
    size_t end = text.find_last_not_of("\r\n ");
    if (end == std::string::npos) return;
    size_t start = text.find_last_of("\r\n", end);
    std::lock_guard<std::mutex> hold(g_pip.lock);
    g_pip.lastLine = text.substr(start == std::string::npos ? 0 : start + 1, end + 1 - (start == std::string::npos ? 0 : start + 1));
}

// The output is stored before finished is set, both under the lock, so the dialog never ends
// before the output is readable.
void TakePipOutput(const char* output) {
    std::lock_guard<std::mutex> hold(g_pip.lock);
    g_pip.output = output;
    g_pip.finished = true;
}

struct ProgressStart {
    const char* command;
    uint32_t run;  // the logged run's number, for StopCapture
};

// Polls every 100 ms and closes itself only when the reader reports the end. Cancel does not close
// the dialog; it waits for the stopped run to finish.
INT_PTR CALLBACK PipProgressProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    // Static, so only one progress dialog can track a run at a time.
    static uint32_t run;
    switch (message) {
        case WM_INITDIALOG: {
            auto* start = reinterpret_cast<ProgressStart*>(lParam);
            run = start->run;
            SetDlgItemTextA(dialog, IDC_PIP_PROGRESS_COMMAND, start->command);
            SetTimer(dialog, kProgressTimer, 100, nullptr);
            return TRUE;
        }
        case WM_TIMER: {
            if (g_pip.finished) {
                KillTimer(dialog, kProgressTimer);
                EndDialog(dialog, IDOK);
                return TRUE;
            }
            std::string line;
            {
                std::lock_guard<std::mutex> hold(g_pip.lock);
                line = g_pip.lastLine;
            }
            char shown[300] = "";
            GetDlgItemTextA(dialog, IDC_PIP_PROGRESS_TEXT, shown, sizeof shown);
            // Compares against the first 299 characters shown, so a line longer than the field
            // buffer is not set again on every tick.
            if (!line.empty() && line.compare(0, sizeof shown - 1, shown) != 0)
                SetDlgItemTextA(dialog, IDC_PIP_PROGRESS_TEXT, line.c_str());
            return TRUE;
        }
        case WM_COMMAND:
            if (LOWORD(wParam) == IDCANCEL) {
                // Ends pip and everything it started; the reader then sees the end.
                if (run && !StopCapture(run)) LogMessage("\r\npip could not be stopped");
                LogMessage("\r\npip run cancelled\r\n");
                SetDlgItemTextA(dialog, IDC_PIP_PROGRESS_TEXT, "Cancelling...");
                return TRUE;
            }
            break;
    }
    return FALSE;
}

// Declared here because RunPipWithProgress calls it before its definition.
void OfferVirtualEnvironment();

// Runs pip with its output logged, shows its progress until it ends or is
// cancelled; the inventory is refreshed afterwards either way (the capture's
// refresh hook).
void RunPipWithProgress(const std::string& command) {
    // Cleared before the run starts, so a finished flag left from the last run cannot close the
    // new dialog at once.
    g_pip.finished = false;
    {
        std::lock_guard<std::mutex> hold(g_pip.lock);
        g_pip.lastLine.clear();
        g_pip.output.clear();
    }
    // start lives on this stack frame; the modal dialog only reads it during WM_INITDIALOG, while
    // this function is still waiting.
    ProgressStart start = {command.c_str(), 0};
    start.run = StartLoggedRun(command.c_str(), TakePipOutput, TakePipChunk);
    DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_PIP_PROGRESS), g_mainWindow, PipProgressProc,
                    reinterpret_cast<LPARAM>(&start));
    std::string output;
    {
        std::lock_guard<std::mutex> hold(g_pip.lock);
        output = g_pip.output;
    }
    // Checked after every pip run, because pip refuses all changes to an externally managed
    // interpreter.
    if (IsExternallyManagedRefusal(output.c_str())) OfferVirtualEnvironment();
}

// A spec that fails IsSafePackageSpec is logged and never reaches a command line.
void InstallPackageSpec(const char* spec) {
    if (!IsSafePackageSpec(spec)) {
        LogMessage("\r\nnot a package name: %s\r\n", spec);
        return;
    }
    std::string command = InstallSpecCommand(g_settings.pypath, spec);
    LogMessage("\r\npackinstall:%s \r\n", command.c_str());
    RunPipWithProgress(command);
    // When the spec names that package, its post-install script is started as a logged run and not
    // waited for.
    if (strstr(spec, "pywin32")) {
        char postInstall[3 * kFolderCapacity];
        snprintf(postInstall, sizeof postInstall, "%s \"%sScripts\\pywin32_postinstall.py\" -install",
                 g_settings.pypath, InterpreterFolder());
        StartLoggedRun(postInstall, nullptr);
    }
}

// --- local modules and folders -------------------------------------------------------------

// A module file of that name beside the active script, or in the current folder.
std::string LocalModule(const char* name) {
    char path[kFolderCapacity * 3];
    if (g_tabs.current >= kFixedTabCount && g_tabs[g_tabs.current].scriptPath[0]) {
        const char* script = g_tabs[g_tabs.current].scriptPath;
        const char* cut = strrchr(script, plat::kSep);
        // A script path with no separator gives precision 0, which leaves just "util.py".
        snprintf(path, sizeof path, "%.*s%s.py", cut ? static_cast<int>(cut - script + 1) : 0, script, name);
    } else {
        char folder[kFolderCapacity];
        if (!plat::GetCurrentFolder(folder, sizeof folder)) return "";
        snprintf(path, sizeof path, "%s%s%s.py", folder, plat::kSepStr, name);
    }
    return plat::CanReadFile(path) ? path : "";
}

// Resolves an import name from the distribution name, using the current site-packages listing read
// again for each call.
std::string ImportName(const char* name) {
    InventoryPlaces places = CurrentInventoryPlaces();
    return ImportNameOf(name, places, ListSitePackages(places.sitePackages));
}

// An entry with a stored path opens that folder, or the folder that holds the file. Otherwise the
// import-name folder is opened, or site-packages itself as a last resort.
void OpenFolderOfEntry(const char* name) {
    int index = g_inventory.Find(name);
    if (index >= 0 && g_inventory[index].path[0]) {
        std::string path = g_inventory[index].path;
        if (!plat::IsFolder(path.c_str())) path.resize(path.find_last_of("/\\") + 1);
        OpenOnDesktop(path.c_str());
        return;
    }
    InventoryPlaces places = CurrentInventoryPlaces();
    std::string folder = places.sitePackages + plat::kSepStr + ImportName(name);
    OpenOnDesktop(plat::IsFolder(folder.c_str()) ? folder.c_str() : places.sitePackages.c_str());
}

// Tries these in order: a local module next to the script, the package's own module file inside
// its folder, the file stored in the entry, and finally a folder to open.
void OpenPackageSource(const char* name) {
    std::string local = LocalModule(name);
    if (!local.empty()) {
        OpenAsText(local.c_str());
        return;
    }
    InventoryPlaces places = CurrentInventoryPlaces();
    std::string import = ImportName(name);
    std::string folder = places.sitePackages + plat::kSepStr + import;
    std::string module = folder + plat::kSepStr + import + ".py";
    int index = g_inventory.Find(name);
    if (plat::IsFolder(folder.c_str()) && plat::CanReadFile(module.c_str())) OpenAsText(module.c_str());
    else if (index >= 0 && !g_inventory[index].isFolder && g_inventory[index].path[0])
        OpenAsText(g_inventory[index].path);
    else OpenOnDesktop(plat::IsFolder(folder.c_str()) ? folder.c_str() : places.sitePackages.c_str());
}

// --- the "Python Package" dialog ---------------------------------------------------------------

HWND CreateChild(HWND dialog, const char* windowClass, const char* text, DWORD style, RECT area, int id) {
    // Converts the area from dialog units to pixels, so the layout scales with the dialog font.
    MapDialogRect(dialog, &area);
    HWND child = CreateWindowExA(strcmp(windowClass, "STATIC") ? WS_EX_CLIENTEDGE : 0, windowClass, text,
                                 WS_CHILD | WS_VISIBLE | style, area.left, area.top, area.right - area.left,
                                 area.bottom - area.top, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 g_instance, nullptr);
    // Uses the dialog's font, so the child controls match the controls from the template.
    SendMessageA(child, WM_SETFONT, SendMessageA(dialog, WM_GETFONT, 0, 0), FALSE);
    return child;
}

// Rows are inserted in the same order as g_package.versions, so a row index is an index into that
// vector.
void FillVersionList(HWND dialog) {
    char header[400];
    snprintf(header, sizeof header, "My Version:%s-%s", g_package.name.c_str(), g_package.version.c_str());
    CreateChild(dialog, "STATIC", header, SS_LEFT, {7, 7, 313, 17}, IDC_CHOICE_TEXT);
    HWND list = CreateChild(dialog, "SysListView32", "",
                            WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER,
                            {7, 20, 313, 143}, IDC_CHOICE_LIST);
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    RECT client;
    GetClientRect(list, &client);
    LVCOLUMNA column = {};
    column.mask = LVCF_WIDTH;
    // One unnamed column as wide as the list, since the header is hidden.
    column.cx = client.right - client.left;
    SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    for (size_t i = 0; i < g_package.versions.size(); i++) {
        std::string row = g_package.name + "-" + g_package.versions[i];
        LVITEMA item = {};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<char*>(row.c_str());
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    SetWindowTextA(dialog, "Package Manager");
    SetFocus(list);
}

// The dialog only records the user's choice; pip runs once it has closed, so no
// progress window ever sits on a dialog that is going away.
enum PackageChoice : INT_PTR { kChoseNothing = 0, kChoseVersion, kChoseFreshInstall, kChoseUninstall };

void ChooseVersion(HWND dialog) {
    int row = ListView_GetNextItem(GetDlgItem(dialog, IDC_CHOICE_LIST), -1, LVNI_SELECTED);
    // When nothing is selected the dialog stays open, so OK or a double-click without a selection
    // does nothing.
    if (row < 0 || row >= static_cast<int>(g_package.versions.size())) return;
    g_package.chosenVersion = g_package.versions[row];
    EndDialog(dialog, kChoseVersion);
}

// The question box is owned by the dialog, so WM_ACTIVATE does not close the dialog while the
// question is open.
void ChooseUninstall(HWND dialog) {
    char question[400];
    snprintf(question, sizeof question, "Are you sure you want to delete %s?", g_package.name.c_str());
    if (MessageBoxA(dialog, question, "Confirm Delete", MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
        EndDialog(dialog, kChoseUninstall);
}

// Runs after the dialog has closed. Each choice becomes one pip command shown with progress, and
// kChoseNothing does nothing.
void CarryOut(PackageChoice choice) {
    const char* name = g_package.name.c_str();
    switch (choice) {
        case kChoseVersion: {
            std::string spec = g_package.name;
            // The version "none" installs the package without pinning a version. Any other version
            // produces "name==version".
            if (g_package.chosenVersion != "none") spec += "==" + g_package.chosenVersion;
            InstallPackageSpec(spec.c_str());
            break;
        }
        case kChoseFreshInstall: {
            // For names containing that package, pyaudio is installed first, synchronously and
            // without a progress window.
            if (g_package.name.find("SpeechRecognition") != std::string::npos) {
                std::string pyaudio = FreshInstallCommand(g_settings.pypath, "pyaudio");
                LogMessage("\r\npackinstallfresh:%s \r\n", pyaudio.c_str());
                CaptureRunSync(pyaudio.c_str());
            }
            std::string command = FreshInstallCommand(g_settings.pypath, name);
            LogMessage("\r\npackinstallfresh:%s \r\n", command.c_str());
            RunPipWithProgress(command);
            break;
        }
        case kChoseUninstall: {
            std::string command = UninstallCommand(g_settings.pypath, name);
            LogMessage("\r\npackinstall:%s \r\n", command.c_str());
            RunPipWithProgress(command);
            break;
        }
        case kChoseNothing: break;
    }
}

INT_PTR CALLBACK PackageDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) noexcept {
    switch (message) {
        case WM_INITDIALOG:
            FillVersionList(dialog);
            // Returns FALSE because FillVersionList has already moved focus to the list.
            return FALSE;
        case WM_ACTIVATE: {
            // The dialog goes away when the user clicks elsewhere, but not for
            // its own question boxes.
            HWND other = reinterpret_cast<HWND>(lParam);
            // Closing is posted, not done at once, and is skipped when the newly active window is
            // owned by this dialog.
            if (LOWORD(wParam) == WA_INACTIVE && (!other || GetWindow(other, GW_OWNER) != dialog))
                PostMessageA(dialog, WM_CLOSE, 0, 0);
            return FALSE;
        }
        case WM_CLOSE:
            EndDialog(dialog, 0);
            return TRUE;
        case WM_NOTIFY: {
            const NMHDR* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header->idFrom == IDC_CHOICE_LIST && header->code == NM_DBLCLK) ChooseVersion(dialog);
            return FALSE;
        }
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDOK: ChooseVersion(dialog); return TRUE;
                case IDC_FRESH_INSTALL: EndDialog(dialog, kChoseFreshInstall); return TRUE;
                case IDC_UNINSTALL: ChooseUninstall(dialog); return TRUE;
                case IDM_PACKAGE_INFO:
                case IDM_PACKAGE_FOLDER:
                case IDM_PACKAGE_PYPI: OpenPackageHelp(LOWORD(wParam), g_package.name.c_str()); return TRUE;
                case IDCANCEL: EndDialog(dialog, 0); return TRUE;
            }
            break;
    }
    return FALSE;
}

int ShowPackageVersions(const char* name, const char* version) {
    g_package.name = name;
    g_package.version = version;
    // The probe command depends on the installed pip version. Its output alone decides between a
    // message box, the virtual-environment offer, and the dialog.
    std::string command = VersionProbeCommand(g_inventory.PipVersionNumber(), g_settings.pypath, name);
    LogMessage("\r\npip version indexer:%s \r\n", command.c_str());
    std::string output;
    {
        CapturedText captured = CaptureRunSync(command.c_str());
        output.assign(captured.text, captured.length);
    }
    switch (ReadVersionProbe(output.c_str(), &g_package.versions)) {
        case ProbeAnswer::AlreadySatisfied: {
            char text[400];
            snprintf(text, sizeof text, "Sorry no window,  You may delete the %s folder if you wish to remove", name);
            MessageBoxA(nullptr, text, "Library already exists", MB_OK);
            return 0;
        }
        case ProbeAnswer::NotFound:
            MessageBoxA(nullptr, "Not Found", "Library not found.  You may need to install manually", MB_OK);
            return 0;
        case ProbeAnswer::ExternallyManaged: OfferVirtualEnvironment(); return 0;
        case ProbeAnswer::Versions: break;
    }
    // The dialog is owned by the Scripts page when that page exists, else by the main window. The
    // result is one of the PackageChoice values.
    auto choice = static_cast<PackageChoice>(DialogBoxParamA(
        g_instance, MAKEINTRESOURCEA(IDD_PACKAGE), g_tabs[kTabScripts].page ? g_tabs[kTabScripts].page : g_mainWindow,
        PackageDialogProc, 0));
    CarryOut(choice);
    // Returns 1 only when the user chose an action, which leads OpenPackage to switch to the
    // System tab.
    return choice == kChoseNothing ? 0 : 1;
}

// --- externally managed interpreters ----------------------------------------------------------

std::string VirtualEnvironmentInterpreter(const char* folder) {
#ifdef CORVANE_WIN32_BACKEND
    // Where a venv created in that folder puts its interpreter on each platform.
    return std::string(folder) + "\\Scripts\\python.exe";
#else
    return std::string(folder) + "/bin/python3";
#endif
}

// Creates the environment only when its interpreter is missing, so an existing venv is reused. It
// then adopts it, saves settings, and rebuilds the inventory from pip before showing it.
void OfferVirtualEnvironment() {
    char folder[kPathCapacity];
    snprintf(folder, sizeof folder, "%svenv", g_baseFolder);
    char question[1200];
    snprintf(question, sizeof question,
             "pip will not change this Python:\r\n%s\r\n\r\nIts packages belong to the system's package manager "
             "(the interpreter is marked \"externally managed\"), so pip refuses to install or remove anything in "
             "it.\r\n\r\nCreate a virtual environment in\r\n%s\r\nand use it as Corvane's Python from now on? "
             "Packages then go into that environment and the system stays untouched.",
             g_settings.pypath, folder);
    if (MessageBoxA(g_mainWindow, question, "Externally managed Python", MB_YESNO | MB_ICONQUESTION) != IDYES) return;
    std::string interpreter = VirtualEnvironmentInterpreter(folder);
    if (!plat::CanReadFile(interpreter.c_str())) {
        char command[3 * kFolderCapacity];
        snprintf(command, sizeof command, "\"%s\" -m venv \"%s\"", g_settings.pypath, folder);
        LogMessage("\r\nvenv:%s \r\n", command);
        CapturedText output = CaptureRunSync(command);
        LogMessage("%s", output.text);
    }
    // Checked again after creation, because the venv command's output is only logged.
    if (!plat::CanReadFile(interpreter.c_str())) {
        MessageBoxA(g_mainWindow, "The virtual environment could not be made; the log on the System page says why.",
                    "Externally managed Python", MB_OK | MB_ICONWARNING);
        return;
    }
    AdoptInterpreter(interpreter.c_str(), "");
    SaveSettings();
    LogMessage("py loc %s", g_settings.pypath);
    RefreshInventory(0);
    ShowInventory();
}

// --- the library install dialog ---------------------------------------------------------------

void ChooseLibraryFile(HWND dialog) {
    char path[MAX_PATH] = "";
    OPENFILENAMEA open = {};
    open.lStructSize = sizeof open;
    open.hwndOwner = dialog;
    open.lpstrFile = path;
    open.nMaxFile = sizeof path;
    open.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST;
    // The file dialog function is reached through the platform shell table. When it is missing,
    // the field is left as it was.
    auto chooseFile = plat::Shell().GetOpenFileNameA;
    if (chooseFile && chooseFile(&open)) SetDlgItemTextA(dialog, IDC_LIB_NAME, path);
}

// Picks one of three paths from the text: a requirements file, a path to install as editable, or a
// package name handed to OpenPackage.
void InstallFromText(const char* text, const char* extras) {
    if (strstr(text, "requirements.txt")) {
        std::string command = RequirementsInstallCommand(g_settings.pypath, text);
        LogMessage("\r\ninstall:%s \r\n", command.c_str());
        // The logged command is only for display; the console gets the arguments separately, so
        // the file path is never reparsed from one string.
        if (!plat::RunInVisibleConsole({g_settings.pypath, "-m", "pip", "install", "-r", text}))
            LogSystemError(plat::LastError());
        return;
    }
    // Any colon or separator marks the text as a path. EditableFolderOf receives whether it names
    // a readable file.
    if (strpbrk(text, ":\\/")) {
        std::string folder = EditableFolderOf(text, plat::CanReadFile(text));
        std::string command = EditableInstallCommand(g_settings.pypath, folder.c_str(), extras);
        LogMessage("\r\n install:%s \r\n", command.c_str());
        RunPipWithProgress(command);
        return;
    }
    OpenPackage(text);
}

INT_PTR CALLBACK InstallLibProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) noexcept {
    switch (message) {
        case WM_INITDIALOG:
            // Limits both fields to 128 characters; the buffers in IDOK are larger.
            SendDlgItemMessageA(dialog, IDC_LIB_NAME, EM_LIMITTEXT, 128, 0);
            SendDlgItemMessageA(dialog, IDC_LIB_EXTRAS, EM_LIMITTEXT, 128, 0);
            return TRUE;
        case WM_COMMAND:
            switch (LOWORD(wParam)) {
                case IDC_CHOOSE_DIRECTORY: ChooseLibraryFile(dialog); return TRUE;
                case IDOK: {
                    char text[MAX_PATH + 1], extras[130];
                    GetDlgItemTextA(dialog, IDC_LIB_NAME, text, sizeof text);
                    GetDlgItemTextA(dialog, IDC_LIB_EXTRAS, extras, sizeof extras);
                    // The dialog ends before installing, so a progress window or the versions
                    // dialog never sits on top of it.
                    EndDialog(dialog, IDOK);
                    if (text[0]) InstallFromText(text, extras);
                    return TRUE;
                }
                case IDCANCEL: EndDialog(dialog, IDCANCEL); return TRUE;
            }
            break;
    }
    return FALSE;
}

// Loaded once on first use. A missing file loads empty text, and the flag is set first, so a
// failed load is not retried.
const ModulePackages& TheModulePackages() {
    static ModulePackages table;
    static bool loaded;
    if (!loaded) {
        loaded = true;
        char path[kPathCapacity];
        plat::ComposePath(path, sizeof path, g_baseFolder, "settings/module_packages.txt");
        std::string text;
        if (FILE* file = fopen(path, "rb")) {
            char buffer[65536];
            // Reads at most 65535 bytes, leaving room in the buffer.
            text.assign(buffer, fread(buffer, 1, sizeof buffer - 1, file));
            fclose(file);
        }
        table.Load(text.c_str());
    }
    return table;
}

}  // namespace

// Names containing the companion package's name open its source. A local module beside the script
// comes next. Otherwise the inventory decides which path to take.
void OpenPackage(const char* name) {
    if (strstr(name, "corvane")) {
        OpenPackageSource(name);
        return;
    }
    std::string local = LocalModule(name);
    if (!local.empty()) {
        OpenAsText(local.c_str());
        return;
    }
    int index = g_inventory.Find(name);
    const char* version = index >= 0 ? g_inventory[index].version : "None";
    // Unknown names and pip entries go to the versions dialog, and unknown ones show "None" as
    // their version.
    if (index < 0 || g_inventory[index].kind == kKindPip) {
        if (ShowPackageVersions(name, version) == 1) RequestSelectTab(kTabSystem);
    } else {
        // Standard-library, companion and built-in entries open their folder instead.
        OpenFolderOfEntry(ImportName(name).c_str());
    }
}

// Dispatches a package menu command. The web search uses the import name; the package-index page
// uses the name as given.
void OpenPackageHelp(int command, const char* name) {
    switch (command) {
        case IDM_PACKAGE_REINSTALL: OpenPackage(name); break;
        case IDM_PACKAGE_FOLDER: OpenFolderOfEntry(name); break;
        case IDM_PACKAGE_INFO: StartLibraryHelp(name); break;
        case IDM_PACKAGE_GOOGLE: {
            std::string address = std::string(kSearchPage) + ImportName(name) + "+python+documentation";
            OpenOnDesktop(address.c_str());
            break;
        }
        case IDM_PACKAGE_EDIT: OpenPackageSource(name); break;
        case IDM_PACKAGE_PYPI: {
            std::string address = std::string(kPackageIndexSite) + "pypi/" + name;
            OpenOnDesktop(address.c_str());
            break;
        }
    }
}

void StartInstallOneLib() {
    DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_INSTALL_LIB), g_mainWindow, InstallLibProc, 0);
}

// Maps a module name to its package through the table and asks before opening it. A package that
// fails IsSafePackageSpec is never offered.
void OfferModuleInstall(const char* module) {
    static bool asking;  // output that arrives while the question is open asks nothing more
    std::string package = TheModulePackages().PackageFor(module);
    if (asking || !IsSafePackageSpec(package.c_str())) return;
    char question[600];
    if (package == module)
        snprintf(question, sizeof question, "Install the package that provides '%s'?", module);
    else
        snprintf(question, sizeof question, "Install the package that provides '%s'?\r\n\r\nIt is the package '%s'.",
                 module, package.c_str());
    // Set only while the message box runs, because its message loop can deliver more output that
    // would otherwise call this again.
    asking = true;
    bool yes = MessageBoxA(g_mainWindow, question, "Missing module", MB_YESNO | MB_ICONQUESTION) == IDYES;
    asking = false;
    if (yes) OpenPackage(package.c_str());
}

void OfferPipInstall() {
    // atoi reads the major number, so "2.7" gives 2 and an empty version gives 0; both return
    // without asking.
    if (atoi(g_settings.pyversion) < 3) return;
    if (MessageBoxA(g_mainWindow, "Would you like to install Pip", "Pip", MB_YESNO) != IDYES) return;
    char command[sizeof g_settings.pypath + 40];
    snprintf(command, sizeof command, "\"%s\" -m ensurepip --upgrade", g_settings.pypath);
    // ensurepip runs as a logged run that is not waited for. The System tab is shown so its output
    // can be seen.
    StartLoggedRun(command, nullptr);
    RequestSelectTab(kTabSystem);
}
