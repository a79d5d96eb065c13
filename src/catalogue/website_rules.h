// The rules behind the Main page's website scripts and the GitHub import,
// apart from their windows.
#pragma once

#include <stddef.h>

// Whether a row named name shows under the filter (already lower case): the
// name lowered (A to Z only) contains it; an empty filter shows every row.
bool WebsiteRowMatches(const char* name, const char* filter);

// Run the local copy only when its script exists and the offered version is not
// greater than the one stored beside it.
inline bool RunLocalCopy(bool scriptExists, double storedVersion, double offeredVersion) {
    return scriptExists && !(offeredVersion > storedVersion);
}

// "<root>downloadscript.php?user=..&pass=..&name=.." with every value URL-encoded.
void ScriptDownloadAddress(const char* root, const char* user, const char* pass, const char* name, char* out,
                           size_t cap);

// The repository's name: the address's last component, without ".git"; for
// an archive address, the component before "/archive/", or the file name
// without ".zip" and "-master".
void RepositoryName(const char* typed, char* out, size_t cap);
// The typed address when it names a ".zip"; else the address cut at its first
// ".git" with "/archive/master.zip" behind.
void ArchiveAddress(const char* typed, char* out, size_t cap);
// The README's address on the raw-content host (rawHost ends with "/"): the
// typed address's path (from the first "/" after "://") with "/master/README.md".
void ReadmeAddress(const char* typed, const char* rawHost, char* out, size_t cap);
