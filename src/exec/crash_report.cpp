// The unhandled-exception filter. Under Wine, faults of the Linux build arrive
// here as Win32 exceptions too, so one filter serves every build. Writing the
// dump file and uploading the report are not built yet: the filter leaves a
// line on the console trace and lets the fault take its course.
#include <windows.h>

#include "base/log.h"
#include "exec/crash_report.h"

static LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* info) {
    ConsoleTrace("crash: exception 0x%08lx\n",
                 info && info->ExceptionRecord ? static_cast<unsigned long>(info->ExceptionRecord->ExceptionCode) : 0ul);
    return EXCEPTION_CONTINUE_SEARCH;
}

void InstallCrashReporter() { SetUnhandledExceptionFilter(OnUnhandledException); }
