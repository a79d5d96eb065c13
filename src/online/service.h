// Where the web service lives, and the URL encoding its addresses need.
//
// The addresses come from "settings/webservice.txt" of the base folder, so a
// test or a self-hosted service points the program elsewhere without a
// rebuild. Lines are "key:value"; unknown keys are ignored.
#pragma once

#include <stddef.h>

struct ServiceAddresses {
    char root[400];        // the service root, ending with "/"
    char rawContent[400];  // GitHub's raw-content host, ending with "/"
};

constexpr const char* kServiceFileName = "webservice.txt";
constexpr const char* kDefaultServiceRoot = "https://corvane.example/";
constexpr const char* kDefaultRawContent = "https://raw.githubusercontent.com/";

// The defaults, then the file's "service:" and "rawcontent:" values where
// they are http or https addresses. False when the file could not be read.
bool LoadServiceAddresses(const char* path, ServiceAddresses* out);

// Bytes of the unreserved set stay, a space becomes "+", every other byte
// "%XX" (upper case). The result is cut at a whole escape to fit cap.
void UrlEncode(const char* text, char* out, size_t cap);
// "+" becomes a space, "%XX" that byte; a "%" without two hexadecimal digits
// ends the text.
void UrlDecode(const char* text, char* out, size_t cap);

// The addresses of webservice.txt in settingsFolder, read on the first call.
const ServiceAddresses& WebService(const char* settingsFolder);
