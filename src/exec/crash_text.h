// The one-line-per-fact description of a crash that goes to the web service.
#pragma once

#include <stdint.h>

#include <string>

struct CrashFacts {
    uint32_t code;          // the exception code
    uint64_t address;       // where it happened
    const char* module;     // the full path of the module holding the address
    uint64_t moduleBase;
    uint32_t parameterCount;
    uint64_t parameters[3];
};

// The Windows name of the code ("EXCEPTION_ACCESS_VIOLATION", ...), or
// "UNKNOWN EXCEPTION".
const char* ExceptionName(uint32_t code);
// "SE <name> at address 0x<16 hex> inside <module> loaded at base address
// 0x<16 hex>\n", then for access violations and in-page errors what was
// attempted where, and for in-page errors the underlying status.
std::string DescribeCrash(const CrashFacts& facts);
// The report's address: the crash description URL-encoded after "err=".
std::string CrashReportAddress(const char* serviceRoot, const std::string& description);
