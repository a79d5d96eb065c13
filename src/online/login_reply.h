// The account login's window-free part: the password digest, the request
// address, and the service's JSON reply taken into the reply area.
#pragma once

#include <stddef.h>
#include <stdint.h>

constexpr const char* kGuestUser = "guest";
constexpr const char* kGuestPassword = "tarnwise";
constexpr int kReplyEntries = 100;

// Filled from the login reply; the Main page's list reads its entries.
struct ReplyArea {
    char welcome[5000];
    char userName[300];
    char entryKeys[kReplyEntries][20];
    char entryValues[kReplyEntries][150];
    int32_t fieldCount;
    int32_t scriptCount;
    int32_t loginData;
};
static_assert(sizeof(ReplyArea) == 22312, "reply area size");

extern ReplyArea g_reply;

// Takes text in: false (the area cleared) when it is not valid JSON. Members of
// the top-level object are visited in name order; every object in an array is
// one script whose members, in name order, fill the next entries.
bool TakeInReply(const char* text, ReplyArea* area);

// The 32 lower-case hexadecimal digits of MD5("k9" password "e9" encoded-user).
bool LoginDigest(const char* userName, const char* password, char out[33]);

struct LoginRequest {
    const char* root;  // the service root, ending with "/"
    const char* userName;
    const char* digest;
    uint32_t machineNumber;
    const char* pythonVersion;
    uint32_t launcherStamp;
    uint32_t programStamp;
    uint32_t hardwareProfile;
};
// "authorize.php?user=...&pass=...&m=...&v=...&d=...&ds=...&hw=..." under the
// root, every text value URL-encoded so that "&", "+" or a space in a user
// name reach the service as typed.
void LoginAddress(const LoginRequest& request, char* out, size_t cap);
