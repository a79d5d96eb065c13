/*
 * Unit tests for the installer side: the SHA-256 digest, the catalogue tables, parsing of the
 * installer sources file with its size and digest pins, the rules on download addresses and file
 * names, verification of a downloaded file, and the text of the install command lines. A second
 * group covers reading the keyboard driver status and the driver package calls, and on non-Windows
 * hosts the platform's program runner and driver lister. Each test builds its input inline and
 * compares against literal expected text, so any change to a table row or a command format shows
 * up as a failure.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "installers/catalogue.h"
#include "installers/install_steps.h"
#include "installers/sha256.h"
#include "test_folder.h"

namespace {

// Hashes the whole string in one Add and returns the 64 hex digits; the 65th byte is there because
// FinishHex must leave a terminated string for the std::string conversion.
std::string Hex(const std::string& data) {
    Sha256 digest;
    digest.Add(data.data(), data.size());
    char hex[65];
    digest.FinishHex(hex);
    return hex;
}

// The four inputs are empty, three bytes, a 56-byte message whose padding no longer fits its first
// 64-byte block, and a million bytes that run through many blocks.
TEST(Sha256, MatchesTheStandardVectorsWhateverThePieces) {
    EXPECT_EQ(Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    const std::string twoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
    EXPECT_EQ(Hex(twoBlocks), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    EXPECT_EQ(Hex(std::string(1000000, 'a')), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    // Fed in uneven pieces that straddle the 64-byte blocks, the digest stays the same.
    Sha256 pieces;
    // The 56-byte message splits into eight 7-byte pieces at offsets 0, 7, ..., 49; the min keeps
    // the last piece inside the string for any length.
    for (size_t at = 0; at < twoBlocks.size(); at += 7) pieces.Add(twoBlocks.data() + at, std::min<size_t>(7, twoBlocks.size() - at));
    char hex[65];
    pieces.FinishHex(hex);
    EXPECT_EQ(std::string(hex), Hex(twoBlocks));
}

// The sentinel row at kPythonVersionRows - 1 has an empty code, and kTorchBuilds is counted up to
// the first row with an empty code, so adding or removing a torch row changes the expected 7.
TEST(InstallerCatalogue, TablesAreThePublishedOnes) {
    EXPECT_STREQ(kPythonVersions[kBatchPythonRow].code, "313");
    EXPECT_STREQ(kPythonVersions[kBatchPythonRow].url, "ftp/python/3.13.7/python-3.13.7-amd64.exe");
    EXPECT_STREQ(kPythonVersions[kPythonVersionRows - 1].code, "");
    int torchRows = 0;
    while (kTorchBuilds[torchRows].code[0]) torchRows++;
    EXPECT_EQ(torchRows, 7);
    // Row 3 is the CPU build, which is also the row that later becomes a .../whl/cpu pip command.
    EXPECT_TRUE(IsGpuBuild(kTorchBuilds[0]));
    EXPECT_FALSE(IsGpuBuild(kTorchBuilds[3]));
    EXPECT_STREQ(kInstallerItems[kItemPython].name, "Python 3.7");
    EXPECT_STREQ(kInstallerItems[kItemPandas].size, "200MB");
}

TEST(InstallerSources, ReadsSitesAndPinsAndRefusesMalformedPins) {
    InstallerSources sources;
    ParseInstallerSources("# where installers come from\r\n"
                          "python_site=https://example.org/  \n"
                          "=no name\n"
                          "size.a.exe=1234\n"
                          "sha256.a.exe=E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855\n"
                          "size.b.exe=12x\n"
                          "sha256.c.exe=abc\n",
                          &sources);
    EXPECT_STREQ(SourceValue(sources, "python_site"), "https://example.org/");
    EXPECT_EQ(SourceValue(sources, ""), nullptr);
    EXPECT_EQ(SourceValue(sources, "torch_index"), nullptr);

    PinnedDownload pins;
    ASSERT_TRUE(PinnedChecks(sources, "a.exe", &pins));
    EXPECT_EQ(pins.size, 1234);
    EXPECT_STREQ(pins.sha256, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_FALSE(PinnedChecks(sources, "b.exe", &pins));
    EXPECT_FALSE(PinnedChecks(sources, "c.exe", &pins));
    ASSERT_TRUE(PinnedChecks(sources, "unpinned.exe", &pins));
    EXPECT_EQ(pins.size, -1);
    EXPECT_STREQ(pins.sha256, "");

    char address[300];
    // The address is the python_site value joined directly to the row's site-relative url, so the
    // site value needs its trailing slash.
    ASSERT_TRUE(PythonInstallerAddress(sources, kPythonVersions[kBatchPythonRow], address, sizeof address));
    EXPECT_STREQ(address, "https://example.org/ftp/python/3.13.7/python-3.13.7-amd64.exe");
    EXPECT_FALSE(SingleDownloadAddress(sources, kCudaDownload, address, sizeof address));  // no cuda_site
}

TEST(DownloadAddress, OnlyHttpsOrThisMachine) {
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://www.python.org/ftp/x.exe", true}, {"http://www.python.org/ftp/x.exe", false},
        {"http://127.0.0.1:8080/x.exe", true},      {"http://localhost/x.exe", true},
        {"http://127.evil.com/x.exe", false},       {"http://localhost.evil.com/x.exe", false},
        {"https://user@evil.com/x.exe", false},     {"ftp://example.org/x.exe", false},
        {"https:///x.exe", false},                  {"file:///C:/x.exe", false},
    };
    for (const auto& c : cases) EXPECT_EQ(DownloadAddressAllowed(c.url), c.allowed) << c.url;
}

// The file name is the last path segment with the query and fragment dropped. An empty segment,
// "..", a percent-encoded backslash and a literal backslash are all refused, so the name cannot
// climb out of the download folder.
TEST(DownloadAddress, FileNameStaysInTheDownloadFolder) {
    const struct {
        const char* url;
        const char* name;  // null: refused
    } cases[] = {
        {"https://h/ftp/python-3.13.7-amd64.exe", "python-3.13.7-amd64.exe"},
        {"https://h/a/setup.exe?x=1#top", "setup.exe"},
        {"https://h/a/", nullptr},
        {"https://h/a/..", nullptr},
        {"https://h/a/..%5c..%5cx.exe", nullptr},
        {"https://h/a\\..\\x.exe", nullptr},
    };
    for (const auto& c : cases) {
        char name[64];
        bool ok = DownloadFileName(c.url, name, sizeof name);
        EXPECT_EQ(ok, c.name != nullptr) << c.url;
        // The name is compared only when the call accepted the address.
        if (ok && c.name) {
            EXPECT_STREQ(name, c.name);
        }
    }
}

// The announced size is what the transfer reported, or -1 when unknown. With a 21-byte body, an
// announced 121 gives Short, an announced 20 gives Long, and a pinned size of 22 gives
// SizeMismatch. A wrong pinned digest gives DigestMismatch even when the announced size matches.
TEST(VerifyDownload, RefusesShortLongEmptyAndForeignFiles) {
    TestFolder folder;
    const std::string body = "MZ stand-in installer";
    const std::string path = folder.Path("setup.exe");
    WriteBytes(path, body);
    const long long size = static_cast<long long>(body.size());
    // A default PinnedDownload carries no pins, as the Good verdict for none shows. wrongDigest
    // keeps the default size and wrongSize the default digest, so each case fails on exactly one
    // check.
    PinnedDownload none, rightPins, wrongDigest, wrongSize;
    rightPins.size = size;
    snprintf(rightPins.sha256, sizeof rightPins.sha256, "%s", Hex(body).c_str());
    snprintf(wrongDigest.sha256, sizeof wrongDigest.sha256, "%s", Hex(body + "!").c_str());
    wrongSize.size = size + 1;
    const struct {
        long long announced;
        const PinnedDownload* pins;
        DownloadVerdict verdict;
    } cases[] = {
        {size, &none, DownloadVerdict::Good},          {-1, &rightPins, DownloadVerdict::Good},
        {size + 100, &none, DownloadVerdict::Short},   {size - 1, &none, DownloadVerdict::Long},
        {-1, &wrongSize, DownloadVerdict::SizeMismatch}, {size, &wrongDigest, DownloadVerdict::DigestMismatch},
    };
    for (const auto& c : cases) {
        char reason[300];
        EXPECT_EQ(VerifyDownloadedFile(path.c_str(), c.announced, *c.pins, reason, sizeof reason), c.verdict)
            << reason;
    }
    char reason[300];
    // An empty file is refused as Empty even though the announced size of 0 matches. A file that
    // is not there is Unreadable.
    WriteBytes(path, "");
    EXPECT_EQ(VerifyDownloadedFile(path.c_str(), 0, none, reason, sizeof reason), DownloadVerdict::Empty);
    EXPECT_EQ(VerifyDownloadedFile(folder.Path("absent.exe").c_str(), -1, none, reason, sizeof reason),
              DownloadVerdict::Unreadable);
}

// The target folder is put inside double quotes, so a folder containing a quote is refused rather
// than allowed to end the quoted value early. The own folder is the drive, a backslash, then
// "Python", the row's code and "z".
TEST(InstallCommands, PythonParametersAndOwnFolder) {
    char text[300];
    ASSERT_TRUE(PythonInstallParameters("C:\\Python313z", text, sizeof text));
    EXPECT_STREQ(text, "InstallAllUsers=0 PrependPath=1 DefaultJustForMeTargetDir=\"C:\\Python313z\"");
    EXPECT_FALSE(PythonInstallParameters("C:\\a\" /evil", text, sizeof text));
    OwnPythonFolder("D:", kPythonVersions[kBatchPythonRow], text, sizeof text);
    EXPECT_STREQ(text, "D:\\Python313z");
}

// Only a version starting with 3 picks get-pip3.py; "2.7" and "Ukn" both get get-pip2.py. The
// script folder already ends in a slash and is joined directly, and both paths are quoted.
TEST(InstallCommands, PipBootstrapPicksTheScriptByMajorVersion) {
    const struct {
        const char* pyversion;
        const char* script;
    } cases[] = {{"2.7", "get-pip2.py"}, {"3.11", "get-pip3.py"}, {"3.4", "get-pip3.py"}, {"Ukn", "get-pip2.py"}};
    for (const auto& c : cases) EXPECT_STREQ(PipBootstrapScript(c.pyversion), c.script) << c.pyversion;
    char command[300];
    PipBootstrapCommand("/v/bin/python3", "/base/Scripts/libs/", "3.11", command, sizeof command);
    EXPECT_STREQ(command, "\"/v/bin/python3\" \"/base/Scripts/libs/get-pip3.py\"");
}

// The short version keeps major.minor and stops at the next point or non-digit, so "3.11.4" and
// "3.12-64" become "3.11" and "3.12". Text without that shape, such as "Ukn" or an empty string,
// is returned unchanged.
TEST(InstallCommands, RequirementSetIsNamedByTheShortVersion) {
    const struct {
        const char* pyversion;
        const char* shortVersion;
    } cases[] = {{"3.11", "3.11"}, {"3.11.4", "3.11"}, {"3.12-64", "3.12"}, {"3.9_x", "3.9"},
                 {"3.10x", "3.10"}, {"Ukn", "Ukn"}, {"", ""}};
    for (const auto& c : cases) {
        char text[32];
        ShortPythonVersion(c.pyversion, text, sizeof text);
        EXPECT_STREQ(text, c.shortVersion) << c.pyversion;
    }
    char path[300], command[600];
    RequirementSetPath("/base/settings/", kBasicRequirementSet, "3.11.4", path, sizeof path);
    EXPECT_STREQ(path, "/base/settings/requirements3.11.txt");
    // Quoting keeps the space in "/my python" inside one argument. The word list carries the same
    // arguments unquoted, one per element.
    RequirementInstallCommand("/my python/bin/python3", path, command, sizeof command);
    EXPECT_STREQ(command, "\"/my python/bin/python3\" -m pip install -r \"/base/settings/requirements3.11.txt\"");
    const std::vector<std::string> words = {"/my python/bin/python3", "-m", "pip", "install", "-r", path};
    EXPECT_EQ(RequirementInstallWords("/my python/bin/python3", path), words);
}

// The pip command pins the row's three package versions and appends --index-url with the base
// index joined to the row's suffix. It fails without an index, and when the index contains a space
// that would add a further option to the command.
TEST(InstallCommands, TorchRowsBecomePipCommandsAndQuestions) {
    char pip[400], command[600], text[100];
    ASSERT_TRUE(TorchPipCommand(kTorchBuilds[3], "https://wheels.example/", pip, sizeof pip));
    EXPECT_STREQ(pip,
                 "pip install torch==2.5.0 torchvision==0.20.0 torchaudio==2.5.0 --index-url "
                 "https://wheels.example/whl/cpu");
    EXPECT_FALSE(TorchPipCommand(kTorchBuilds[3], nullptr, pip, sizeof pip));
    EXPECT_FALSE(TorchPipCommand(kTorchBuilds[3], "https://x/ --extra-index-url https://evil", pip, sizeof pip));
    // The given pip text has its leading "pip" run through the quoted interpreter's -m.
    TorchInstallCommand("/v/python3", "pip install x", command, sizeof command);
    EXPECT_STREQ(command, "\"/v/python3\" -m pip install x");
    TorchRowText(kTorchBuilds[4], text, sizeof text);
    EXPECT_STREQ(text, "Pytorch version:2.10 with CUDA 11.8");
    EXPECT_NE(strstr(TorchQuestion(kTorchBuilds[0]), "With CUDA support?"), nullptr);
    EXPECT_STREQ(TorchQuestion(kTorchBuilds[6]),
                 "Install Pytorch for the CPU Only?  NOTE:This is a large install, can take a minute.");
}

}  // namespace

#include "app/driver_layer.h"
#include "platform/platform.h"

namespace {

// Only the exact spelling "keyboard.SYS" counts as found; "Keyboard.sys" does not. The log holds a
// header with the count, then one line for the match.
TEST(KeyboardDriverStatus, OnlyTheExactNameCountsAndAFullListIsAFailure) {
    const std::vector<std::string> names = {"ntoskrnl.exe", "Keyboard.sys", "hal.dll", "keyboard.SYS"};
    DriverStatus status = ReadDriverStatus(4, names);
    ASSERT_TRUE(status.listed);
    EXPECT_TRUE(status.found);
    ASSERT_EQ(status.logLines.size(), 2u);
    EXPECT_EQ(status.logLines[0], "There are 4 drivers:\n");
    EXPECT_EQ(status.logLines[1], "\r\n4: keyboard.SYS found\n");

    status = ReadDriverStatus(2, {"ntoskrnl.exe", "Keyboard.sys"});
    EXPECT_FALSE(status.found);
    EXPECT_STREQ(DriverStatusText(status.found), "Driver Not Installed");
    EXPECT_STREQ(DriverStatusText(true), "Driver Ready!");

    // A negative count, or a count at or above kDriverListCapacity, is treated as a list that
    // could not be read whole, so listed is false and only the failure line is logged.
    for (int count : {-1, kDriverListCapacity, kDriverListCapacity + 5}) {
        status = ReadDriverStatus(count, {});
        EXPECT_FALSE(status.listed) << count;
        ASSERT_EQ(status.logLines.size(), 1u);
        EXPECT_EQ(status.logLines[0].find("EnumDeviceDrivers failed; array size needed is "), 0u);
    }
}

// In an empty base folder both package calls return error text instead of null.
TEST(KeyboardDriverPackage, WithoutAPackageInstallAndRemoveReportWhy) {
    TestFolder base;
    const char* error = InstallDriverPackage(base.Root().c_str());
    ASSERT_NE(error, nullptr);
    EXPECT_NE(strstr(error, "No driver package"), nullptr) << error;
    EXPECT_NE(UninstallDriverPackage(base.Root().c_str()), nullptr);
    EXPECT_EQ(CreateDriverContext(), nullptr);  // no such driver on a test machine
}

#ifndef _WIN32
// A started program yields true and its exit code. A program that cannot start yields false and a
// nonzero error. The driver count can exceed the capacity, but at most kDriverListCapacity names
// are returned.
TEST(InstallRuns, ProgramsAreWaitedForWithTheirExitCode) {
    uint32_t code = 99, error = 0;
    ASSERT_TRUE(plat::RunProgramAndWait("/bin/sh", "-c \"exit 7\"", &code, &error));
    EXPECT_EQ(code, 7u);
    EXPECT_FALSE(plat::RunProgramAndWait("/no/such/program", "", &code, &error));
    EXPECT_NE(error, 0u);
    std::vector<std::string> names;
    int count = plat::ListLoadedDrivers(kDriverListCapacity, &names);
    ASSERT_GE(count, 0);  // the module list, or none where the kernel has no loadable modules
    EXPECT_EQ(static_cast<size_t>(std::min(count, kDriverListCapacity)), names.size());
}
#endif

}  // namespace
