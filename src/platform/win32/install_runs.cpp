// Win32 backend: installers started through the shell and waited for, a
// console window for commands the user watches, and the loaded-driver list.
#define PSAPI_VERSION 2
#include <windows.h>
#include <psapi.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/system_library.h"
#include "platform/win32/handle.h"

namespace plat {

bool RunProgramAndWait(const char* program, const char* parameters, uint32_t* exitCode, uint32_t* error) {
    SHELLEXECUTEINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC;
    info.lpVerb = "open";
    info.lpFile = program;
    info.lpParameters = parameters;
    info.nShow = SW_SHOW;
    *error = 0;
    auto shellExecute = Shell().ShellExecuteExA;
    if (!shellExecute) {
        *error = ERROR_PROC_NOT_FOUND;
        return false;
    }
    if (!shellExecute(&info) || !info.hProcess) {
        *error = GetLastError();
        return false;
    }
    OwnedHandle process(info.hProcess);
    WaitForSingleObject(process.Get(), INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.Get(), &code);
    *exitCode = code;
    return true;
}

bool RunInVisibleConsoleAndWait(const std::vector<std::string>& argv, char* failure, size_t cap) {
    // Every word in quotes (the words are paths and options, never quotes
    // themselves); cmd.exe /c drops the first and last quote of a line that
    // begins with one, so the whole line goes in one more pair.
    std::string line = "\"";
    for (const std::string& word : argv) {
        if (word.find('"') != std::string::npos) {
            snprintf(failure, cap, "a quote in the command's word %s", word.c_str());
            return false;
        }
        line += "\"" + word + "\" ";
    }
    line += "& pause\"";
    if (system(line.c_str()) == -1) {
        snprintf(failure, cap, "the command interpreter could not be started");
        return false;
    }
    return true;
}

int ListLoadedDrivers(int capacity, std::vector<std::string>* names) {
    names->clear();
    std::vector<LPVOID> addresses(capacity > 0 ? capacity : 1);
    DWORD needed = 0;
    DWORD bytes = static_cast<DWORD>(addresses.size() * sizeof(LPVOID));
    if (!K32EnumDeviceDrivers(addresses.data(), bytes, &needed)) return -1;
    int count = static_cast<int>(needed / sizeof(LPVOID));
    int listed = count < capacity ? count : capacity;
    for (int i = 0; i < listed; i++) {
        char name[1024];
        names->push_back(K32GetDeviceDriverBaseNameA(addresses[i], name, sizeof name) ? name : "");
    }
    return count;
}

bool DeviceOpens(const char* devicePath) {
    OwnedHandle device(CreateFileA(devicePath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                   OPEN_EXISTING, 0, nullptr));
    return static_cast<bool>(device);
}

}  // namespace plat
