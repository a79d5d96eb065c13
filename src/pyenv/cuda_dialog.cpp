#include "pyenv/cuda_dialog.h"

#include <commctrl.h>
#include <stdio.h>

#include <string>
#include <vector>

#include "base/app_state.h"
#include "base/gui_state.h"
#include "base/log.h"
#include "base/tab_table.h"
#include "platform/platform.h"
#include "pyenv/package_rules.h"
#include "resources/resource.h"

namespace {

std::vector<CudaVersion> g_cudaVersions;

std::string Environment(const char* name) {
    std::vector<char> value(4096);
    if (!plat::GetEnv(name, value.data(), value.size())) return "";
    return value.data();
}

HWND CreateChild(HWND dialog, const char* windowClass, const char* text, DWORD style, RECT area, int id) {
    MapDialogRect(dialog, &area);
    HWND child = CreateWindowExA(style & LVS_REPORT ? WS_EX_CLIENTEDGE : 0, windowClass, text,
                                 WS_CHILD | WS_VISIBLE | style, area.left, area.top, area.right - area.left,
                                 area.bottom - area.top, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                                 g_instance, nullptr);
    SendMessageA(child, WM_SETFONT, SendMessageA(dialog, WM_GETFONT, 0, 0), FALSE);
    return child;
}

// Returns false when there is nothing to choose from.
bool OpenVersionList(HWND dialog) {
    SetWindowTextA(dialog, "Cuda Versions");
    g_cudaVersions = ListCudaVersions(Environment("CUDA_PATH").c_str());
    if (g_cudaVersions.empty()) return false;
    CreateChild(dialog, "STATIC", "Cuda Versions", SS_LEFT, {7, 7, 313, 17}, IDC_CHOICE_TEXT);
    HWND list = CreateChild(dialog, "SysListView32", "",
                            WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_NOCOLUMNHEADER,
                            {7, 20, 313, 143}, IDC_CHOICE_LIST);
    SendMessageA(list, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    RECT client;
    GetClientRect(list, &client);
    LVCOLUMNA column = {};
    column.mask = LVCF_WIDTH;
    column.cx = client.right - client.left;
    SendMessageA(list, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
    for (size_t i = 0; i < g_cudaVersions.size(); i++) {
        std::string row = "Version:" + g_cudaVersions[i].name + "   " + g_cudaVersions[i].path;
        LVITEMA item = {};
        item.mask = LVIF_TEXT;
        item.iItem = static_cast<int>(i);
        item.pszText = const_cast<char*>(row.c_str());
        SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
    }
    SetFocus(list);
    return true;
}

INT_PTR CALLBACK CudaVersionsProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) noexcept {
    switch (message) {
        case WM_INITDIALOG:
            if (!OpenVersionList(dialog)) {
                if (MessageBoxA(g_tabs[kTabScripts].page, "Cuda Not Installed", "Install Cuda?",
                                MB_OKCANCEL | MB_ICONQUESTION) == IDOK)
                    // As if the user pressed "Install Cuda": the installers sit above this folder.
                    PostMessageA(g_tabs[kTabSettings].page, WM_COMMAND, MAKEWPARAM(IDC_INSTALL_CUDA, BN_CLICKED), 0);
                EndDialog(dialog, IDCANCEL);
            }
            return FALSE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                int row = ListView_GetNextItem(GetDlgItem(dialog, IDC_CHOICE_LIST), -1, LVNI_SELECTED);
                if (row < 0 || row >= static_cast<int>(g_cudaVersions.size())) return TRUE;
                ApplyCudaVersion(g_cudaVersions[row].path.c_str());
                EndDialog(dialog, IDOK);
                SaveSettings();
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                EndDialog(dialog, IDCANCEL);
                return TRUE;
            }
            break;
    }
    return FALSE;
}

}  // namespace

void ApplyCudaVersion(const char* toolkit) {
    std::string path = Environment("PATH");
    uint32_t error = 0;
    switch (plat::SetMachineEnvironment("CUDA_PATH", toolkit, &error)) {
        case plat::MachineEnvironment::Written: LogMessage("\r\nCUDA_PATH set machine-wide to %s", toolkit); break;
        case plat::MachineEnvironment::Failed: LogSystemError(error); break;
        case plat::MachineEnvironment::NotAvailable:
            LogMessage("\r\nSetting CUDA_PATH for the whole machine is not available on this host; "
                       "scripts started from here get the toolkit's folders on their PATH");
            break;
    }
    std::string rebuilt = RebuildCudaSearchPath(path.c_str(), toolkit, plat::kListSep, plat::kSep);
    LogMessage("\r\nsetting:%s to: %s", "Path", rebuilt.c_str());
    if (!plat::SetEnv("PATH", rebuilt.c_str())) LogSystemError(plat::LastError());
}

void ShowCudaChooser(HWND owner) {
    DialogBoxParamA(g_instance, MAKEINTRESOURCEA(IDD_PYTHON_VERSION), owner, CudaVersionsProc, 0);
}
