/*
 * Formats each log text in its own heap buffer and passes it to the atomic sink, or to standard
 * output while none is set.
 */
#include "base/log.h"

#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>

#include <atomic>

#include "platform/platform.h"

static std::atomic<LogSink> g_sink{nullptr};

void SetLogSink(LogSink sink) { g_sink = sink; }

static void Emit(const char* text) {
    // The sink is loaded once, so the pointer that was checked is the one called.
    if (LogSink sink = g_sink.load())
        sink(text);
    else
        ConsoleTrace("%s", text);
}

std::unique_ptr<char[]> FormatText(const char* format, va_list args) {
    std::unique_ptr<char[]> text(new char[kLogFormatBuffer]);  // large: on the heap, not the stack
    vsnprintf(text.get(), kLogFormatBuffer, format, args);
    return text;
}

int LogMessage(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::unique_ptr<char[]> text = FormatText(format, args);
    va_end(args);
    Emit(text.get());
    return 0;
}

void LogSystemError(uint32_t code) {
    char text[1256];
    // When the platform has no text for the code, the bare number is logged instead.
    if (!plat::ErrorText(code, text, sizeof text)) snprintf(text, sizeof text, "\nError Service:%u", code);
    LogMessage("\nse:%s ", text);
}

void ConsoleTrace(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vprintf(format, args);
    va_end(args);
    fflush(stdout);
}
