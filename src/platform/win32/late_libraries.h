// WinINet and BCrypt, opened from the system folder at their first use rather
// than when the program starts: WinINet brings sockets and the name service
// with it, and under Wine the two add tens of milliseconds to start-up. Header
// only: the Win32 backend and the installers' download use them.
#pragma once

#include <windows.h>
#include <bcrypt.h>
#include <wininet.h>

#include "platform/system_library.h"

namespace plat {

struct WinInetFunctions {
    bool loaded;  // every function below was found
    HMODULE module;
    decltype(&::InternetOpenA) InternetOpenA;
    decltype(&::InternetCloseHandle) InternetCloseHandle;
    decltype(&::InternetOpenUrlA) InternetOpenUrlA;
    decltype(&::InternetReadFile) InternetReadFile;
    decltype(&::InternetCrackUrlA) InternetCrackUrlA;
    decltype(&::InternetConnectA) InternetConnectA;
    decltype(&::HttpOpenRequestA) HttpOpenRequestA;
    decltype(&::HttpSendRequestA) HttpSendRequestA;
    decltype(&::HttpQueryInfoA) HttpQueryInfoA;
};

// Loaded once, on whichever thread asks first.
inline const WinInetFunctions& WinInet() {
    static const WinInetFunctions functions = [] {
        WinInetFunctions f = {};
        f.module = LoadSystemLibrary("wininet.dll");
        f.InternetOpenA = ProcAddress<decltype(f.InternetOpenA)>(f.module, "InternetOpenA");
        f.InternetCloseHandle = ProcAddress<decltype(f.InternetCloseHandle)>(f.module, "InternetCloseHandle");
        f.InternetOpenUrlA = ProcAddress<decltype(f.InternetOpenUrlA)>(f.module, "InternetOpenUrlA");
        f.InternetReadFile = ProcAddress<decltype(f.InternetReadFile)>(f.module, "InternetReadFile");
        f.InternetCrackUrlA = ProcAddress<decltype(f.InternetCrackUrlA)>(f.module, "InternetCrackUrlA");
        f.InternetConnectA = ProcAddress<decltype(f.InternetConnectA)>(f.module, "InternetConnectA");
        f.HttpOpenRequestA = ProcAddress<decltype(f.HttpOpenRequestA)>(f.module, "HttpOpenRequestA");
        f.HttpSendRequestA = ProcAddress<decltype(f.HttpSendRequestA)>(f.module, "HttpSendRequestA");
        f.HttpQueryInfoA = ProcAddress<decltype(f.HttpQueryInfoA)>(f.module, "HttpQueryInfoA");
        f.loaded = f.InternetOpenA && f.InternetCloseHandle && f.InternetOpenUrlA && f.InternetReadFile &&
                   f.InternetCrackUrlA && f.InternetConnectA && f.HttpOpenRequestA && f.HttpSendRequestA &&
                   f.HttpQueryInfoA;
        return f;
    }();
    return functions;
}

struct BCryptFunctions {
    bool loaded;
    decltype(&::BCryptOpenAlgorithmProvider) OpenAlgorithmProvider;
    decltype(&::BCryptCreateHash) CreateHash;
    decltype(&::BCryptHashData) HashData;
    decltype(&::BCryptFinishHash) FinishHash;
    decltype(&::BCryptDestroyHash) DestroyHash;
    decltype(&::BCryptCloseAlgorithmProvider) CloseAlgorithmProvider;
};

inline const BCryptFunctions& BCrypt() {
    static const BCryptFunctions functions = [] {
        BCryptFunctions f = {};
        HMODULE module = LoadSystemLibrary("bcrypt.dll");
        f.OpenAlgorithmProvider =
            ProcAddress<decltype(f.OpenAlgorithmProvider)>(module, "BCryptOpenAlgorithmProvider");
        f.CreateHash = ProcAddress<decltype(f.CreateHash)>(module, "BCryptCreateHash");
        f.HashData = ProcAddress<decltype(f.HashData)>(module, "BCryptHashData");
        f.FinishHash = ProcAddress<decltype(f.FinishHash)>(module, "BCryptFinishHash");
        f.DestroyHash = ProcAddress<decltype(f.DestroyHash)>(module, "BCryptDestroyHash");
        f.CloseAlgorithmProvider =
            ProcAddress<decltype(f.CloseAlgorithmProvider)>(module, "BCryptCloseAlgorithmProvider");
        f.loaded = f.OpenAlgorithmProvider && f.CreateHash && f.HashData && f.FinishHash && f.DestroyHash &&
                   f.CloseAlgorithmProvider;
        return f;
    }();
    return functions;
}

}  // namespace plat
