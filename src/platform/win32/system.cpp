// Win32 backend: OS version, machine numbers, privilege, crash handler.
#include "platform/platform.h"
#include "platform/win32/handle.h"
#include "platform/win32/late_libraries.h"

#include <windows.h>
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace plat {

std::string LegacyTextToUtf8(const char* text, size_t length) {
    // Windows before 1903 ignores the manifest's UTF-8 code page: the program
    // then runs in the ANSI code page itself, and the text is already right.
    if (GetACP() != CP_UTF8) return std::string(text, length);
    // The locale's ANSI code page: GetACP gives UTF-8 to a program whose manifest asks for it.
    DWORD codePage = 0;
    if (!GetLocaleInfoW(LOCALE_SYSTEM_DEFAULT, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                        reinterpret_cast<LPWSTR>(&codePage), sizeof codePage / sizeof(WCHAR)) ||
        codePage == 0 || codePage == CP_UTF8)
        codePage = 1252;
    int count = length ? MultiByteToWideChar(codePage, 0, text, static_cast<int>(length), nullptr, 0) : 0;
    if (count <= 0) return std::string();
    std::wstring wide(static_cast<size_t>(count), L'\0');
    MultiByteToWideChar(codePage, 0, text, static_cast<int>(length), &wide[0], count);
    int size = WideCharToMultiByte(CP_UTF8, 0, wide.data(), count, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
    if (size > 0) WideCharToMultiByte(CP_UTF8, 0, wide.data(), count, &out[0], size, nullptr, nullptr);
    return out;
}

double OsMajorVersion() {
    struct OsVersionInfoEx {  // RTL_OSVERSIONINFOEXW
        ULONG size, major, minor, build, platform;
        WCHAR servicePack[128];
        USHORT servicePackMajor, servicePackMinor, suiteMask;
        UCHAR productType, reserved;
    } info = {};
    static_assert(sizeof(OsVersionInfoEx) == 284, "RTL_OSVERSIONINFOEXW");
    using RtlGetVersionFn = LONG(WINAPI*)(OsVersionInfoEx*);
    HMODULE ntdll = GetModuleHandleA("ntdll");
    auto rtlGetVersion = ProcAddress<RtlGetVersionFn>(ntdll, "RtlGetVersion");
    if (!rtlGetVersion) return 0;
    info.size = sizeof info;
    rtlGetVersion(&info);
    return info.major;
}

namespace {
struct Uuid {
    unsigned char bytes[16];
};
using UuidCreateSequentialFn = LONG(WINAPI*)(Uuid*);
}  // namespace

uint32_t MachineNumber() {
    auto create = ProcAddress<UuidCreateSequentialFn>(LoadSystemLibrary("rpcrt4.dll"), "UuidCreateSequential");
    if (!create) return 0;
    Uuid uuid = {};
    create(&uuid);
    const unsigned char* node = uuid.bytes + 10;  // the first four bytes of the node field
    return node[0] | (node[1] << 8) | (node[2] << 16) | (static_cast<uint32_t>(node[3]) << 24);
}

int32_t HardwareProfileNumber() {
    HW_PROFILE_INFOA profile = {};
    if (!GetCurrentHwProfileA(&profile)) return 0;
    return atoi(profile.szHwProfileGuid);  // begins with a brace, so normally 0
}

void EnableDebugPrivilege() {
    HANDLE opened;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ALL_ACCESS, &opened)) return;
    OwnedHandle token(opened);
    TOKEN_PRIVILEGES privileges = {};
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    if (LookupPrivilegeValueA(nullptr, "SeDebugPrivilege", &privileges.Privileges[0].Luid))
        AdjustTokenPrivileges(token.Get(), FALSE, &privileges, sizeof privileges, nullptr, nullptr);
}

}  // namespace plat

namespace plat {

void PythonLauncherPath(const char* installDrive, char* out, size_t cap) {
    snprintf(out, cap, "%s\\Windows\\py.exe", installDrive);
}

int ProcessorCount() {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    return info.dwNumberOfProcessors > 0 ? static_cast<int>(info.dwNumberOfProcessors) : 1;
}

}  // namespace plat

namespace plat {

// By full path: a bare name would be looked for in the current folder (the
// open catalogue folder, an unpacked archive) before the system's.
void ShellProgram(bool powershell, char* out, size_t cap) {
    char system[MAX_PATH] = "";
    UINT length = GetSystemDirectoryA(system, sizeof system);
    if (length == 0 || length >= sizeof system) snprintf(system, sizeof system, "C:\\Windows\\System32");
    if (powershell) {
        snprintf(out, cap, "%s\\WindowsPowerShell\\v1.0\\powershell.exe", system);
        return;
    }
    char comspec[MAX_PATH] = "";
    DWORD found = GetEnvironmentVariableA("ComSpec", comspec, sizeof comspec);
    bool absolute = (isalpha(static_cast<unsigned char>(comspec[0])) && comspec[1] == ':' && comspec[2] == '\\') ||
                    (comspec[0] == '\\' && comspec[1] == '\\');
    DWORD attributes = GetFileAttributesA(comspec);
    if (found > 0 && found < sizeof comspec && absolute && attributes != INVALID_FILE_ATTRIBUTES &&
        !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        snprintf(out, cap, "%s", comspec);
    else
        snprintf(out, cap, "%s\\cmd.exe", system);
}

}  // namespace plat

namespace plat {

MachineEnvironment SetMachineEnvironment(const char* name, const char* value, uint32_t* error) {
    HKEY key;
    LONG status = RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager\\Environment",
                                0, KEY_ALL_ACCESS, &key);
    if (status != ERROR_SUCCESS) {
        *error = static_cast<uint32_t>(status);
        return MachineEnvironment::Failed;
    }
    status = RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                            static_cast<DWORD>(strlen(value) + 1));
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) {
        *error = static_cast<uint32_t>(status);
        return MachineEnvironment::Failed;
    }
    DWORD_PTR answer;
    SendMessageTimeoutA(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>("Environment"),
                        SMTO_ABORTIFHUNG, 100, &answer);
    return MachineEnvironment::Written;
}

}  // namespace plat
