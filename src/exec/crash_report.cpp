// The crash reporter. Under Wine, faults of the Linux build arrive as Win32
// exceptions too, so one filter serves every build; the dump is a minidump on
// Windows and a text dump with a backtrace on Linux.
#include <stdio.h>

#include <exception>
#include <string>
#include <vector>

#include <windows.h>
#include <psapi.h>

#include "base/app_state.h"
#include "exec/crash_report.h"
#include "exec/crash_text.h"
#include "base/log.h"
#include "online/service.h"
#include "platform/platform.h"
#include "platform/win32/handle.h"

namespace {

constexpr const char* kDumpFile = "corvanedump.txt";
// The form the report carries: fixed sample values; the crash is in the address.
constexpr const char* kReportForm = "name=corvane&userid=0&other=crash";

std::string Describe(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* record = info->ExceptionRecord;
    CrashFacts facts = {};
    facts.code = record->ExceptionCode;
    facts.address = reinterpret_cast<uintptr_t>(record->ExceptionAddress);
    char module[MAX_PATH] = "";
    HMODULE holder = nullptr;
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           static_cast<const char*>(record->ExceptionAddress), &holder)) {
        MODULEINFO information = {};
        if (K32GetModuleInformation(GetCurrentProcess(), holder, &information, sizeof information))
            facts.moduleBase = reinterpret_cast<uintptr_t>(information.lpBaseOfDll);
        K32GetModuleFileNameExA(GetCurrentProcess(), holder, module, sizeof module);
    }
    facts.module = module;
    facts.parameterCount = record->NumberParameters;
    for (DWORD i = 0; i < record->NumberParameters && i < 3; i++) facts.parameters[i] = record->ExceptionInformation[i];
    return DescribeCrash(facts);
}

#ifdef CORVANE_POSIX_BACKEND  // the text dump's stack; Windows writes a minidump
// "module+0xoffset" of a code address, for a reader with the symbols at hand.
std::string CodeAddress(uint64_t address) {
    char module[MAX_PATH] = "?";
    HMODULE holder = nullptr;
    uint64_t base = 0;
    if (GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                           reinterpret_cast<const char*>(static_cast<uintptr_t>(address)), &holder)) {
        K32GetModuleFileNameExA(GetCurrentProcess(), holder, module, sizeof module);
        base = reinterpret_cast<uintptr_t>(holder);
    }
    char line[MAX_PATH + 64];
    snprintf(line, sizeof line, "  0x%016llX %s+0x%llx\n", static_cast<unsigned long long>(address), module,
             static_cast<unsigned long long>(address - base));
    return line;
}

// The frames of the faulting thread, unwound from the fault's own context (the
// handler runs on top of the system's dispatch frames, which a walk from here
// would not get past).
std::string StackAtFault(const EXCEPTION_POINTERS* info) {
    std::string text;
#if defined(_WIN64)
    CONTEXT context = *info->ContextRecord;
    // Frame addresses are read only inside this thread's stack, so a broken
    // chain ends the walk rather than faulting again.
    const NT_TIB* tib = reinterpret_cast<const NT_TIB*>(NtCurrentTeb());
    auto onStack = [&](DWORD64 at) {
        return at % 8 == 0 && at >= reinterpret_cast<DWORD64>(tib->StackLimit) &&
               at + 16 <= reinterpret_cast<DWORD64>(tib->StackBase);
    };
    for (int frame = 0; frame < 48 && context.Rip; frame++) {
        text += CodeAddress(context.Rip);
        DWORD64 imageBase = 0;
        PRUNTIME_FUNCTION entry = RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr);
        if (entry) {
            void* handlerData = nullptr;
            DWORD64 establisher = 0;
            RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, entry, &context, &handlerData, &establisher,
                             nullptr);
            continue;
        }
        // No unwind table (the Linux build's own code): follow the frame pointers it is built with.
        if (!onStack(context.Rbp) || context.Rbp < context.Rsp) break;
        const DWORD64* framePointer = reinterpret_cast<const DWORD64*>(context.Rbp);
        HMODULE holder = nullptr;
        if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                reinterpret_cast<const char*>(static_cast<uintptr_t>(framePointer[1])), &holder))
            break;  // not a return address
        context.Rsp = context.Rbp + 16;
        context.Rip = framePointer[1];
        context.Rbp = framePointer[0];
    }
#else
    text += CodeAddress(reinterpret_cast<uintptr_t>(info->ExceptionRecord->ExceptionAddress));
#endif
    return text;
}

#endif

// One crash is reported, even when a second thread faults meanwhile.
LONG g_reporting;
DWORD g_reportingThread;

// Sends the report and writes the dump with the description alone.
void Report(const std::string& description, EXCEPTION_POINTERS* info) {
    if (InterlockedCompareExchange(&g_reporting, 1, 0) != 0) {
        // A fault while reporting (the stack walk, say) ends the process with what was written.
        if (g_reportingThread == GetCurrentThreadId()) TerminateProcess(GetCurrentProcess(), 3);
        Sleep(INFINITE);  // the first report ends the process
    }
    g_reportingThread = GetCurrentThreadId();
    ConsoleTrace("crash: %s", description.c_str());
    plat::HttpFailure failure;
    if (plat::HttpSessionHandle* session = plat::OpenHttpSession("MyAgent", true, &failure)) {
        std::string address = CrashReportAddress(WebService(g_settingsFolder).root, description);
        plat::HttpPostForm(session, address.c_str(), kReportForm, &failure);
        plat::CloseHttpSession(session);
    }
    plat::WriteCrashDump(kDumpFile, description.c_str(), info);
}

#ifdef CORVANE_POSIX_BACKEND
// Writes the dump again with the stack: the walk reads memory a fault may have spoilt.
void AddStack(const std::string& description, EXCEPTION_POINTERS* info, const std::string& stack) {
    std::string dumpText = description + "\nStack at the fault:\n" + stack;
    plat::WriteCrashDump(kDumpFile, dumpText.c_str(), info);
}

#endif

LONG WINAPI CrashFilter(EXCEPTION_POINTERS* info) noexcept {
    std::string description = Describe(info);
    Report(description, info);
#ifdef CORVANE_POSIX_BACKEND  // a minidump holds every thread's stack already
    AddStack(description, info, StackAtFault(info));
#endif
    return EXCEPTION_EXECUTE_HANDLER;
}

void OnTerminate() noexcept {
    std::string description = "std::terminate";
    if (std::exception_ptr current = std::current_exception()) {
        try {
            std::rethrow_exception(current);
        } catch (const std::exception& e) {
            description += std::string(": ") + e.what();
        } catch (...) {
            description += ": an unknown exception";
        }
    }
    Report(description + "\n", nullptr);
#ifdef CORVANE_POSIX_BACKEND
    AddStack(description + "\n", nullptr, "  (std::terminate: see the handler's backtrace)\n");
#endif
    TerminateProcess(GetCurrentProcess(), 3);
}

}  // namespace

void InstallCrashReporter() {
    SetUnhandledExceptionFilter(CrashFilter);
    std::set_terminate(OnTerminate);
}

#ifdef CORVANE_TEST_HOOKS
// Out of line, so that the report's stack shows a caller. The pointer is read
// at run time: a constant null store is one the compiler may drop.
volatile int* volatile g_nullTarget = nullptr;
__attribute__((noinline)) static void WriteThroughNull() { *g_nullTarget = 1; }

static DWORD WINAPI CrashingThread(void*) noexcept {
    WriteThroughNull();
    return 0;
}

void TriggerTestCrash(int how) {
    if (how == 1) {
        plat::StartThread(CrashingThread, nullptr);
    } else if (how == 2) {
        std::terminate();
    } else {
        WriteThroughNull();
    }
}
#endif
