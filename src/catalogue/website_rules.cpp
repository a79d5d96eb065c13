/*
 * Pure string rules for the Main page's website list and the repository import: a case-folding
 * filter match, the script download query, and three derivations from a typed repository address
 * (its name, its archive address and its README address). Every writer formats into the caller's
 * buffer with snprintf, so an over-long result is cut to cap but stays terminated. The address
 * derivations first copy the typed text into a 600-byte local buffer and cut it there.
 */
#include "catalogue/website_rules.h"

#include <stdio.h>
#include <string.h>

#include "online/service.h"

// An empty filter matches before any copying. Names are cut to 149 characters before the search,
// and only A to Z are lowered, so "MyScript" becomes "myscript" and matches the filter "scr".
bool WebsiteRowMatches(const char* name, const char* filter) {
    if (!filter[0]) return true;
    char lowered[150];
    snprintf(lowered, sizeof lowered, "%s", name);
    for (char* c = lowered; *c; c++)
        if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
    return strstr(lowered, filter) != nullptr;
}

// Each value is encoded into its own fixed buffer (450, 1050 and 450 bytes) before the single
// snprintf joins them. root is put in as given, so it supplies its own trailing "/".
void ScriptDownloadAddress(const char* root, const char* user, const char* pass, const char* name, char* out,
                           size_t cap) {
    char u[450], p[1050], n[450];
    UrlEncode(user, u, sizeof u);
    UrlEncode(pass, p, sizeof p);
    UrlEncode(name, n, sizeof n);
    snprintf(out, cap, "%sdownloadscript.php?user=%s&pass=%s&name=%s", root, u, p, n);
}

// Takes whichever of the last '/' and the last '\\' lies further right, so "a/b\\c" gives "c";
// with neither, the whole text is returned.
static const char* AfterLastSeparator(const char* text) {
    const char* slash = strrchr(text, '/');
    const char* backslash = strrchr(text, '\\');
    if (backslash && (!slash || backslash > slash)) slash = backslash;
    return slash ? slash + 1 : text;
}

void RepositoryName(const char* typed, char* out, size_t cap) {
    char address[600];
    snprintf(address, sizeof address, "%s", typed);
    // An address containing ".zip" anywhere counts as an archive address; otherwise everything
    // from the first ".git" on is dropped.
    if (strstr(address, ".zip")) {
        // ".../<name>/archive/master.zip", or "<name>-master.zip" or "<name>.zip".
        if (char* archive = strstr(address, "/archive/")) {
            *archive = 0;
        } else {
            *strstr(address, ".zip") = 0;
            // "-master" is removed only when something precedes it (length over 7):
            // "proj-master.zip" gives "proj", while "-master.zip" keeps "-master".
            size_t n = strlen(address);
            if (n > 7 && strcmp(address + n - 7, "-master") == 0) address[n - 7] = 0;
        }
    } else if (char* git = strstr(address, ".git")) {
        *git = 0;
    }
    size_t n = strlen(address);
    while (n > 0 && (address[n - 1] == '/' || address[n - 1] == '\\')) address[--n] = 0;
    snprintf(out, cap, "%s", AfterLastSeparator(address));
}

void ArchiveAddress(const char* typed, char* out, size_t cap) {
    if (strstr(typed, ".zip")) {
        snprintf(out, cap, "%s", typed);
        return;
    }
    const char* git = strstr(typed, ".git");
    int length = git ? static_cast<int>(git - typed) : static_cast<int>(strlen(typed));
    snprintf(out, cap, "%.*s/archive/master.zip", length, typed);
}

void ReadmeAddress(const char* typed, const char* rawHost, char* out, size_t cap) {
    char base[600];
    snprintf(base, sizeof base, "%s", typed);
    if (strstr(base, ".zip")) {
        // An archive address of the repository: its README sits beside "/archive/".
        if (char* archive = strstr(base, "/archive/"))
            *archive = 0;
        else if (char* backslash = strrchr(base, '\\'))
            backslash[1] = 0;
    } else if (char* git = strstr(base, ".git")) {
        *git = 0;
    }
    // The strncat limit keeps base terminated within its 600 bytes even when the suffix does not
    // fit.
    strncat(base, "/master/README.md", sizeof base - strlen(base) - 1);
    const char* scheme = strstr(base, "://");
    const char* path = strchr(scheme ? scheme + 3 : base, '/');
    if (!path) {
        snprintf(out, cap, "%s", base);
        return;
    }
    // rawHost ends with "/" and the path begins with one.
    snprintf(out, cap, "%.*s%s", static_cast<int>(strlen(rawHost) - 1), rawHost, path);
}
