/*
 * Each expectation compares DescribeCrash's whole output, so any change to the wording, the
 * newlines or the 16-digit zero-padded hex addresses breaks these tests. A code with no known name
 * still gives a report, which starts "SE UNKNOWN EXCEPTION".
 */
#include <gtest/gtest.h>

#include <string>

#include "exec/crash_text.h"

namespace {

TEST(CrashText, DescribesTheFaultAndWhatWasAttempted) {
    CrashFacts readNull{0xC0000005, 0x401000, "C:\\corvane.exe", 0x400000, 2, {0, 0, 0}};
    EXPECT_EQ(DescribeCrash(readNull),
              "SE EXCEPTION_ACCESS_VIOLATION at address 0x0000000000401000 inside C:\\corvane.exe loaded at base "
              "address 0x0000000000400000\nInvalid operation: read at address 0x0\n");

    CrashFacts inPage{0xC0000006, 0x10, "m", 0, 3, {8, 0xABC, 3221225524u}};
    EXPECT_EQ(DescribeCrash(inPage),
              "SE EXCEPTION_IN_PAGE_ERROR at address 0x0000000000000010 inside m loaded at base address "
              "0x0000000000000000\nInvalid operation: user-mode data execution prevention (DEP) violation at "
              "address 0xabc\nUnderlying NTSTATUS code that resulted in the exception 3221225524\n");

    CrashFacts unknown{0x12345678, 1, "m", 0, 0, {}};
    EXPECT_EQ(DescribeCrash(unknown).rfind("SE UNKNOWN EXCEPTION at address 0x", 0), 0u);
    EXPECT_STREQ(ExceptionName(0xC00000FD), "EXCEPTION_STACK_OVERFLOW");
}

TEST(CrashText, TheReportAddressCarriesTheDescriptionEncoded) {
    // The description is form-encoded and appended to the base after "dumps/logdump.php?err=":
    // blanks become "+", the line feed "%0A" and "&" "%26".
    EXPECT_EQ(CrashReportAddress("http://h/", "SE X at 0x1\nline&2"), "http://h/dumps/logdump.php?err=SE+X+at+0x1%0Aline%262");
}

}  // namespace
