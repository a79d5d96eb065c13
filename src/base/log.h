// The program's log: every subsystem reports through LogMessage and
// LogSystemError. The text goes to a sink that the main window installs (the
// System page's log pane); before there is one, it goes to the console trace.
#pragma once

#include <stdint.h>

// Formatting buffer of one log call; longer texts are cut.
constexpr int kLogFormatBuffer = 68304;

#include <stdarg.h>

#include <memory>

// printf-style text formatted into a buffer of its own (cut at
// kLogFormatBuffer bytes), for the logging calls that reader threads make too.
std::unique_ptr<char[]> FormatText(const char* format, va_list args);

using LogSink = void (*)(const char* text);
void SetLogSink(LogSink sink);

int LogMessage(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;

// Logs the system's message text for an OS error code.
void LogSystemError(uint32_t code);

// printf-style trace to standard output (start-up and settings diagnostics).
void ConsoleTrace(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
