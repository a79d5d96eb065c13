/*
 * Tests the online layer: URL escaping, the login digest, the request address and reply parsing,
 * service-address files, the website rules for filters, versions and repository addresses, and
 * downloads. Pure functions are checked against case tables. The Transfers fixture needs a running
 * web service. It takes the service from an environment variable, or starts it once per suite as a
 * python3 child whose first output line gives its root, and it skips every test when there is
 * none. Downloads go to fresh TestFolder directories, and g_transferProgress is read afterwards to
 * see how a job ended.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <thread>

#include "catalogue/website_rules.h"
#include "online/login_reply.h"
#include "online/service.h"
#include "online/transfer_progress.h"
#include "online/transfers.h"
#include "platform/platform.h"
#include "test_folder.h"

namespace {

TEST(UrlEncoding, EncodesAndDecodes) {
    struct Case {
        const char* plain;
        const char* encoded;
    } cases[] = {
        {"a b@c&d+e", "a+b%40c%26d%2Be"},
        {"Az09-_.~", "Az09-_.~"},
        {"\xc3\xa9/?", "%C3%A9%2F%3F"},
        {"", ""},
    };
    for (const Case& c : cases) {
        char out[100], back[100];
        UrlEncode(c.plain, out, sizeof out);
        EXPECT_STREQ(out, c.encoded);
        UrlDecode(out, back, sizeof back);
        EXPECT_STREQ(back, c.plain);
    }
    char cut[8];
    // With eight bytes, "abcd" plus "%40" fills seven and the terminator takes the eighth; the
    // second "@" would need three more, so it is dropped whole rather than left as a partial "%4".
    UrlEncode("abcd@@", cut, sizeof cut);  // an escape is never cut in half
    EXPECT_STREQ(cut, "abcd%40");
    char decoded[20];
    // "%4" lacks its second hex digit, so only the text before the escape is kept.
    UrlDecode("ab%4", decoded, sizeof decoded);  // a broken escape ends the text
    EXPECT_STREQ(decoded, "ab");
}

TEST(Login, DigestMatchesTheServicesFormula) {
    // MD5("k9" password "e9" encoded user), as the service computes it.
    char digest[33];
    // The user name here is the encoding table's first row, so the hash input includes its escaped
    // form; the expected digest is only compared, not derived.
    ASSERT_TRUE(LoginDigest("a b@c&d+e", "secret", digest));
    EXPECT_STREQ(digest, "3d9852ce3667d83b33dc4c52e92deecc");
    ASSERT_TRUE(LoginDigest(kGuestUser, kGuestPassword, digest));
    EXPECT_STREQ(digest, "ab97b41555de66c26d976d6c798723f3");
}

TEST(Login, RequestAddressEncodesEveryValue) {
    // After the root, the values map in order to the user, pass, m, v, d, ds and hw parameters,
    // and only the user needs escaping.
    LoginRequest r{"http://127.0.0.1:1/", "a b@c&d+e", "3d98", 7, "3.11", 1, 2, 3};
    char address[1000];
    LoginAddress(r, address, sizeof address);
    EXPECT_STREQ(address, "http://127.0.0.1:1/authorize.php?user=a+b%40c%26d%2Be&pass=3d98&m=7&v=3.11&d=1&ds=2&hw=3");
}

TEST(Login, ReplyIsTakenInInNameOrder) {
    ReplyArea area;
    // Members absent from the reply read as zero or empty in the area.
    ASSERT_TRUE(TakeInReply(R"({"welcome":"Hi there"})", &area));
    EXPECT_STREQ(area.welcome, "Hi there");
    EXPECT_EQ(area.scriptCount, 0);
    EXPECT_EQ(area.loginData, 0);

    // Two scripts of three members; the array sorts first, so entries begin at 0.
    ASSERT_TRUE(TakeInReply(R"({"welcome":"W","logindata":5,"username":"u",
        "apps":[{"c":"x%20y","a":"one","b":2},{"b":"q","a":"two","c":"3+4"}]})", &area));
    // Members are taken in name order, so entries 0 to 2 are a, b and c of the first script and 3
    // to 5 those of the second; values are URL-decoded, so "x%20y" becomes "x y", "3+4" becomes "3
    // 4", and the number 2 becomes the text "2".
    EXPECT_EQ(area.scriptCount, 2);
    EXPECT_EQ(area.fieldCount, 3);
    EXPECT_EQ(area.loginData, 5);
    EXPECT_STREQ(area.userName, "u");
    const char* keys[] = {"a", "b", "c", "a", "b", "c"};
    const char* values[] = {"one", "2", "x y", "two", "q", "3 4"};
    for (int i = 0; i < 6; i++) {
        EXPECT_STREQ(area.entryKeys[i], keys[i]) << i;
        EXPECT_STREQ(area.entryValues[i], values[i]) << i;
    }

    // An array that sorts after "logindata" starts one entry later.
    ASSERT_TRUE(TakeInReply(R"({"logindata":1,"scripts":[{"a":"s"}]})", &area));
    // The array's first member lands at entry 1 instead of 0.
    EXPECT_STREQ(area.entryValues[1], "s");

    // Not JSON: the area is cleared.
    EXPECT_FALSE(TakeInReply("{broken", &area));
    // A parse failure resets the area, so the counts and the welcome text from the previous reply
    // are gone.
    EXPECT_EQ(area.scriptCount, 0);
    EXPECT_STREQ(area.welcome, "");
}

TEST(Login, RepliesBeyondTheEntryTableAreCut) {
    std::string reply = R"({"apps":[)";
    // Sixty scripts of two members make 120 entries; scriptCount still counts all 60, and entry
    // 99, the "b" of the fiftieth script, is still filled.
    for (int i = 0; i < 60; i++) reply += std::string(i ? "," : "") + R"({"a":"n","b":"v"})";
    reply += "]}";
    ReplyArea area;
    ASSERT_TRUE(TakeInReply(reply.c_str(), &area));
    EXPECT_EQ(area.scriptCount, 60);
    EXPECT_STREQ(area.entryValues[99], "v");
}

TEST(ServiceAddresses, FileOverridesTheDefaults) {
    TestFolder folder;
    ServiceAddresses a;
    // A missing file returns false but still leaves the defaults in the struct, so the caller can
    // use it either way.
    EXPECT_FALSE(LoadServiceAddresses(folder.Path("missing.txt").c_str(), &a));
    EXPECT_STREQ(a.root, kDefaultServiceRoot);
    // The rawcontent value is a file address and "other" is an unknown key; the service root is
    // taken and gains a trailing slash.
    WriteBytes(folder.Path("w.txt"), "service:http://127.0.0.1:8080\nrawcontent: file:///etc/\nother:x\n");
    EXPECT_TRUE(LoadServiceAddresses(folder.Path("w.txt").c_str(), &a));
    EXPECT_STREQ(a.root, "http://127.0.0.1:8080/");
    EXPECT_STREQ(a.rawContent, kDefaultRawContent);  // only web addresses are taken
}

TEST(WebsiteRules, FilterAndVersions) {
    EXPECT_TRUE(WebsiteRowMatches("TetrisGame", "tet"));
    EXPECT_FALSE(WebsiteRowMatches("Snake", "tet"));
    EXPECT_TRUE(WebsiteRowMatches("Snake", ""));
    // In these cases a local copy runs only when the flag is set and the two version numbers are
    // equal; a different second version or a cleared flag means no.
    EXPECT_TRUE(RunLocalCopy(true, 2.0, 2.0));
    EXPECT_FALSE(RunLocalCopy(true, 2.0, 2.1));
    EXPECT_FALSE(RunLocalCopy(false, 2.0, 1.0));
    char address[500];
    // The user and the script name are escaped, the space as "+", while the digest goes in as
    // given.
    ScriptDownloadAddress("http://h/", "a&b", "d", "my app", address, sizeof address);
    EXPECT_STREQ(address, "http://h/downloadscript.php?user=a%26b&pass=d&name=my+app");
}

TEST(WebsiteRules, GithubAddresses) {
    struct Case {
        const char* typed;
        const char* name;
        const char* archive;
        const char* readme;
    } cases[] = {
        {"https://github.com/me/demo", "demo", "https://github.com/me/demo/archive/master.zip",
         "https://raw.example/me/demo/master/README.md"},
        {"https://github.com/me/demo.git", "demo", "https://github.com/me/demo/archive/master.zip",
         "https://raw.example/me/demo/master/README.md"},
        {"http://127.0.0.1:9/me/demo-master.zip", "demo", "http://127.0.0.1:9/me/demo-master.zip",
         "https://raw.example/me/demo-master.zip/master/README.md"},
        {"http://h/me/demo/archive/master.zip", "demo", "http://h/me/demo/archive/master.zip",
         "https://raw.example/me/demo/master/README.md"},
    };
    for (const Case& c : cases) {
        char out[600];
        // The name drops a ".git" or "-master.zip" ending; a typed zip address is kept as the
        // archive, otherwise "/archive/master.zip" is added, and the readme address puts owner and
        // repository under the given raw-content root.
        RepositoryName(c.typed, out, sizeof out);
        EXPECT_STREQ(out, c.name);
        ArchiveAddress(c.typed, out, sizeof out);
        EXPECT_STREQ(out, c.archive);
        ReadmeAddress(c.typed, "https://raw.example/", out, sizeof out);
        EXPECT_STREQ(out, c.readme);
    }
}

// --- transfers against the stand-in service ---------------------------------------

// The service's root: CORVANE_TEST_SERVICE, or one started here where python3 runs.
class Transfers : public ::testing::Test {
protected:
    // Runs once per suite: an address in the environment wins; otherwise, off Windows, the python3
    // service is started over a static test folder that lives until the program ends.
    static void SetUpTestSuite() {
        char url[300];
        if (plat::GetEnv("CORVANE_TEST_SERVICE", url, sizeof url)) {
            root_ = url;
            return;
        }
#ifndef _WIN32
        static TestFolder data;
        std::string command = std::string("python3 \"") + CORVANE_SOURCE_DIR + "/tools/webservice.py\" \"" +
                              data.Root() + "\"";
        const char* step = nullptr;
        uint32_t error = 0;
        // If the child cannot start, root_ stays empty and SetUp skips every test.
        if (!plat::StartChild(command.c_str(), nullptr, &service_, &step, &error)) return;
        std::string line;
        char c;
        while (line.size() < 200 && plat::ReadPipe(service_.stdoutRead, &c, 1) == 1 && c != '\n') line += c;
        size_t at = line.find("http://");
        if (at != std::string::npos) root_ = line.substr(at);
#endif
    }
    static void TearDownTestSuite() {
        // Only a child that was started has a process id to stop and reap.
        if (service_.process.id) {
            plat::TerminateChild(service_.process, 1);
            plat::ReapChild(&service_.process);
        }
    }
    void SetUp() override {
        if (root_.empty()) GTEST_SKIP() << "no service: set CORVANE_TEST_SERVICE";
    }
    static std::string At(const char* path) { return root_ + path; }
    static std::string root_;
    static plat::Child service_;
};
std::string Transfers::root_;
plat::Child Transfers::service_;

TEST_F(Transfers, ADownloadToFileIsWholeAndCountsItsBytes) {
    TestFolder folder;
    // The service answers test/bytes?n=N with N bytes of 'x'; after a finished download the shared
    // progress is back at idle.
    ASSERT_TRUE(Download(At("test/bytes?n=50000").c_str(), folder.Root().c_str(), "got.bin"));
    EXPECT_EQ(ReadBytes(folder.Path("got.bin")), std::string(50000, 'x'));
    EXPECT_EQ(g_transferProgress, kTransferIdle);
    // The name comes from the address when none is given; an empty body gives an empty file.
    ASSERT_TRUE(Download(At("test/bytes?n=0").c_str(), folder.Root().c_str(), ""));
    EXPECT_TRUE(plat::CanReadFile(folder.Path("bytes").c_str()));
}

// A failure leaves the file that was there, and no part file.
TEST_F(Transfers, FailuresKeepTheOldFile) {
    const char* paths[] = {"no/such/file.zip", "test/truncated"};
    for (const char* path : paths) {
        SCOPED_TRACE(path);
        TestFolder folder;
        WriteBytes(folder.Path("keep.bin"), "old");
        EXPECT_FALSE(Download(At(path).c_str(), folder.Root().c_str(), "keep.bin"));
        EXPECT_EQ(ReadBytes(folder.Path("keep.bin")), "old");
        EXPECT_FALSE(plat::CanReadFile(folder.Path("keep.bin.part").c_str()));
    }
    TestFolder folder;
    // A loopback port that is expected to refuse the connection, so the failure comes before any
    // reply.
    EXPECT_FALSE(Download("http://127.0.0.1:1/nothing-listens", folder.Root().c_str(), "x"));
    EXPECT_FALSE(Download(At("test/").c_str(), folder.Root().c_str(), ""));  // no file name
}

TEST_F(Transfers, MemoryDownloadsFitTheBufferOrAreRefused) {
    size_t length = 0;
    // A body of 19,999,999 bytes plus the terminator at body[length] still fits, while 20,000,000
    // is refused with the length reset to 0, so the limit lies between the two.
    const char* body = DownloadToMemory(At("test/bytes?n=19999999").c_str(), &length);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(length, 19999999u);
    EXPECT_EQ(body[length], 0);
    EXPECT_EQ(DownloadToMemory(At("test/bytes?n=20000000").c_str(), &length), nullptr);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(DownloadToMemory(At("test/truncated").c_str(), &length), nullptr);
    EXPECT_EQ(DownloadToMemory(At("missing").c_str(), &length), nullptr);
}

TEST_F(Transfers, ABackgroundJobReportsThroughTheProgress) {
    TestFolder folder;
    const std::string good = At("test/bytes?n=100"), bad = At("missing");
    for (const std::string& url : {good, bad}) {
        DownloadJob* job = NextDownloadJob(url.c_str(), folder.Root().c_str(), "job.bin");
        // Progress is set to a value other than idle before each run, so the check sees only what
        // the job itself leaves.
        g_transferProgress = 0;
        // The job runs on its own thread and is joined before the check.
        std::thread(RunDownloadJob, job).join();
        EXPECT_EQ(g_transferProgress, url == good ? kTransferIdle : kTransferFailed);
    }
    // The ring hands out ten different records before it comes round.
    DownloadJob* first = NextDownloadJob("a", "", "");
    // Each of the kDownloadJobRing - 1 calls after the first must give a record other than the
    // first, and the next call gives the first again, so records are handed out in a cycle.
    for (int i = 1; i < kDownloadJobRing; i++) EXPECT_NE(NextDownloadJob("b", "", ""), first);
    EXPECT_EQ(NextDownloadJob("c", "", ""), first);
}

}  // namespace
