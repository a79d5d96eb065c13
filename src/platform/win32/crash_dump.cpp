// Win32 backend: a minidump of the process, through dbghelp loaded at run time.
#include "platform/platform.h"

#include <windows.h>
#include <dbghelp.h>

namespace plat {

bool WriteCrashDump(const char* path, const char* /*description*/, void* exceptionPointers) {
    using MiniDumpWriteDumpFn = BOOL(WINAPI*)(HANDLE, DWORD, HANDLE, MINIDUMP_TYPE, PMINIDUMP_EXCEPTION_INFORMATION,
                                              PMINIDUMP_USER_STREAM_INFORMATION, PMINIDUMP_CALLBACK_INFORMATION);
    HMODULE dbghelp = LoadLibraryA("dbghelp.dll");
    auto writeDump = dbghelp ? reinterpret_cast<MiniDumpWriteDumpFn>(
                                   reinterpret_cast<void (*)()>(GetProcAddress(dbghelp, "MiniDumpWriteDump")))
                             : nullptr;
    if (!writeDump) return false;
    DeleteFileA(path);  // anew: a planted link goes, its target stays
    HANDLE file = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    MINIDUMP_EXCEPTION_INFORMATION exception = {GetCurrentThreadId(),
                                                static_cast<PEXCEPTION_POINTERS>(exceptionPointers), TRUE};
    BOOL ok = writeDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpWithHandleData,
                        exceptionPointers ? &exception : nullptr, nullptr, nullptr);
    CloseHandle(file);
    return ok != 0;
}

}  // namespace plat
