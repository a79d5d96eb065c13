/*
 * Turns the service's login reply into the fixed-size ReplyArea and builds the login request's
 * pieces. TakeInReply parses without exceptions and copies the user name, welcome text and login
 * data. It then flattens every object in a top-level array into consecutive key/value entries,
 * each value passed through UrlDecode. LoginDigest and LoginAddress use the service's URL encoding
 * for the user name.
 */
#include "online/login_reply.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>

#include "online/service.h"
#include "platform/platform.h"

ReplyArea g_reply;

// Removes every double quote, so a dumped string value such as "abc" is stored as abc.
static std::string WithoutQuotes(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '"'), text.end());
    return text;
}

bool TakeInReply(const char* text, ReplyArea* area) {
    // With exceptions off, invalid text yields a discarded value instead of throwing.
    nlohmann::json reply = nlohmann::json::parse(text, nullptr, false);
    // Cleared before any check, so a rejected reply leaves every field empty and every count zero.
    memset(area, 0, sizeof *area);
    if (reply.is_discarded()) return false;
    // Valid JSON that is not an object, such as an array or a number, is accepted but fills
    // nothing.
    if (!reply.is_object()) return true;
    auto copyString = [&](const char* key, char* field, size_t cap) {
        auto member = reply.find(key);
        // A value that is not a string leaves the field empty; a longer string is cut to cap - 1
        // characters.
        if (member != reply.end() && member->is_string()) snprintf(field, cap, "%s", member->get<std::string>().c_str());
    };
    copyString("username", area->userName, sizeof area->userName);
    copyString("welcome", area->welcome, sizeof area->welcome);
    auto data = reply.find("logindata");
    // Only an integer is taken; a string such as "5" leaves loginData at zero.
    if (data != reply.end() && data->is_number_integer()) area->loginData = data->get<int32_t>();

    // nlohmann's object keeps its members sorted by name: the order the entries follow.
    int entry = 0;
    for (auto& member : reply.items()) {
        if (member.value().is_array()) {
            for (auto& script : member.value()) {
                if (!script.is_object()) continue;
                // Reset for each script, so after the loop it holds the member count of the last
                // script only.
                area->fieldCount = 0;
                for (auto& field : script.items()) {
                    if (entry < kReplyEntries) {
                        snprintf(area->entryKeys[entry], sizeof area->entryKeys[entry], "%s",
                                 WithoutQuotes(field.key()).c_str());
                        // Values that are not strings are stored as their JSON text: 5 becomes "5"
                        // and true becomes "true".
                        std::string value = WithoutQuotes(field.value().dump());
                        UrlDecode(value.c_str(), area->entryValues[entry], sizeof area->entryValues[entry]);
                    }
                    entry++;
                    area->fieldCount++;
                }
                area->scriptCount++;
            }
        }
        if (++entry > kReplyEntries) break;
    }
    return true;
}

bool LoginDigest(const char* userName, const char* password, char out[33]) {
    char encoded[450];
    UrlEncode(userName, encoded, sizeof encoded);
    char salted[700];
    // Only the user name is URL-encoded; the password goes in as typed.
    snprintf(salted, sizeof salted, "k9%se9%s", password, encoded);
    uint8_t digest[16];
    // out stays empty when the digest cannot be computed.
    out[0] = 0;
    if (!plat::Md5Digest(salted, strlen(salted), digest)) return false;
    // Each byte gives two digits. Cap 3 leaves room for a zero, which the next byte overwrites;
    // the last byte's zero ends the string.
    for (int i = 0; i < 16; i++) snprintf(out + 2 * i, 3, "%02x", digest[i]);
    return true;
}

void LoginAddress(const LoginRequest& r, char* out, size_t cap) {
    char user[450], digest[1050], version[370];
    UrlEncode(r.userName, user, sizeof user);
    UrlEncode(r.digest, digest, sizeof digest);
    UrlEncode(r.pythonVersion, version, sizeof version);
    snprintf(out, cap, "%sauthorize.php?user=%s&pass=%s&m=%u&v=%s&d=%u&ds=%u&hw=%u", r.root, user, digest,
             r.machineNumber, version, r.launcherStamp, r.programStamp, r.hardwareProfile);
}
