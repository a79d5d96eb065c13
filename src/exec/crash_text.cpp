/*
 * Turns the facts of a structured exception into the text a crash report carries, and builds the
 * report's address. ExceptionName looks the code up in a fixed table. DescribeCrash writes a first
 * line with name, address, module and base, then extra lines for access violations and in-page
 * errors when the record carries enough parameters. CrashReportAddress URL-encodes that text onto
 * the service root.
 */
#include "exec/crash_text.h"

#include <stdio.h>
#include <string.h>

#include "online/service.h"

namespace {

constexpr uint32_t kAccessViolation = 0xC0000005;
constexpr uint32_t kInPageError = 0xC0000006;

const struct {
    uint32_t code;
    const char* name;
} kExceptionNames[] = {
    {0xC0000005, "EXCEPTION_ACCESS_VIOLATION"},       {0xC000008C, "EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {0x80000003, "EXCEPTION_BREAKPOINT"},             {0x80000002, "EXCEPTION_DATATYPE_MISALIGNMENT"},
    {0xC000008D, "EXCEPTION_FLT_DENORMAL_OPERAND"},   {0xC000008E, "EXCEPTION_FLT_DIVIDE_BY_ZERO"},
    {0xC000008F, "EXCEPTION_FLT_INEXACT_RESULT"},     {0xC0000090, "EXCEPTION_FLT_INVALID_OPERATION"},
    {0xC0000091, "EXCEPTION_FLT_OVERFLOW"},           {0xC0000092, "EXCEPTION_FLT_STACK_CHECK"},
    {0xC0000093, "EXCEPTION_FLT_UNDERFLOW"},          {0xC000001D, "EXCEPTION_ILLEGAL_INSTRUCTION"},
    {0xC0000006, "EXCEPTION_IN_PAGE_ERROR"},          {0xC0000094, "EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {0xC0000095, "EXCEPTION_INT_OVERFLOW"},           {0xC0000026, "EXCEPTION_INVALID_DISPOSITION"},
    {0xC0000025, "EXCEPTION_NONCONTINUABLE_EXCEPTION"}, {0xC0000096, "EXCEPTION_PRIV_INSTRUCTION"},
    {0x80000004, "EXCEPTION_SINGLE_STEP"},            {0xC00000FD, "EXCEPTION_STACK_OVERFLOW"},
};

}  // namespace

const char* ExceptionName(uint32_t code) {
    // A linear search; any code not in the table gets "UNKNOWN EXCEPTION".
    for (const auto& entry : kExceptionNames)
        if (entry.code == code) return entry.name;
    return "UNKNOWN EXCEPTION";
}

std::string DescribeCrash(const CrashFacts& f) {
    char line[1200];
    // A null module prints as an empty name rather than being passed to %s.
    snprintf(line, sizeof line, "SE %s at address 0x%016llX inside %s loaded at base address 0x%016llX\n",
             ExceptionName(f.code), static_cast<unsigned long long>(f.address), f.module ? f.module : "",
             static_cast<unsigned long long>(f.moduleBase));
    std::string text = line;
    // The first parameter says what was attempted and the second names the data address, so both
    // must be present: parameters {1, 0x10} give "Invalid operation: write at address 0x10".
    if ((f.code == kAccessViolation || f.code == kInPageError) && f.parameterCount >= 2) {
        const char* kind = f.parameters[0] == 0   ? "read"
                           : f.parameters[0] == 1 ? "write"
                           : f.parameters[0] == 8 ? "user-mode data execution prevention (DEP) violation"
                                                  : "unknown";
        snprintf(line, sizeof line, "Invalid operation: %s at address 0x%llx\n", kind,
                 static_cast<unsigned long long>(f.parameters[1]));
        text += line;
    }
    // The third parameter is read only for in-page errors and only when the record says it is
    // there.
    if (f.code == kInPageError && f.parameterCount >= 3) {
        snprintf(line, sizeof line, "Underlying NTSTATUS code that resulted in the exception %llu\n",
                 static_cast<unsigned long long>(f.parameters[2]));
        text += line;
    }
    return text;
}

std::string CrashReportAddress(const char* serviceRoot, const std::string& description) {
    // Sized for every byte becoming a three-character escape, plus the terminator.
    std::string encoded(description.size() * 3 + 1, '\0');
    UrlEncode(description.c_str(), &encoded[0], encoded.size());
    // Cuts the string at the first terminator, dropping the unused zero tail.
    encoded.resize(strlen(encoded.c_str()));
    return std::string(serviceRoot) + "dumps/logdump.php?err=" + encoded;
}
