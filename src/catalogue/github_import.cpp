/*
 * Brings a GitHub repository into the Scripts tree. An import takes the address from the caller or
 * from the Nothing page's box, downloads the archive into the base folder, unpacks it under
 * Scripts/Github, and then writes a link file in a folder of the repository's name. A review skips
 * the archive and fetches only README.md into that folder. Both first make that folder and refuse
 * names that are empty, "." or "..", or that hold a character Windows forbids in file names.
 */
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "catalogue/github_import.h"

#include <windows.h>

#include "base/app_state.h"
#include "base/tab_table.h"
#include "catalogue/scripts_page.h"
#include "catalogue/side_files.h"
#include "catalogue/website.h"
#include "catalogue/website_rules.h"
#include "base/log.h"
#include "online/service.h"
#include "online/transfer_wait.h"
#include "platform/platform.h"
#include "resources/resource.h"

namespace {

// The repository's folder, made (one level below Scripts/Github); false when
// the name cannot be a folder name.
bool RepositoryFolderFor(const char* typed, char* name, size_t nameCap, char* folder, size_t folderCap) {
    RepositoryName(typed, name, nameCap);
    // "." and ".." would name the Github folder itself or its parent rather than a new folder.
    if (!name[0] || strcmp(name, ".") == 0 || strcmp(name, "..") == 0 || strpbrk(name, ":*?\"<>|")) {
        LogMessage("\r\nError: \"%s\" names no repository", typed);
        return false;
    }
    RepositoryFolder(g_baseFolder, name, folder, folderCap);
    plat::MakeFolder(folder);
    return true;
}

// Writes the link file; with review set, then fetches README.md beside it.
void RecordLink(const char* typed, bool review) {
    char name[600], folder[kFolderCapacity * 3];
    if (!RepositoryFolderFor(typed, name, sizeof name, folder, sizeof folder)) return;
    if (!WriteLinkFile(folder, name, typed)) LogMessage("\r\nError: the link file of %s cannot be written", name);
    if (!review) return;
    char readme[1200];
    ReadmeAddress(typed, WebService(g_settingsFolder).rawContent, readme, sizeof readme);
    // The target ends with a separator, like g_baseFolder, which is joined to a file name
    // directly.
    std::string target = std::string(folder) + plat::kSepStr;
    if (BackgroundTransfer(readme, target.c_str(), "README.md")) LogMessage("\r\nReview: README.md of %s", name);
}

void TypedAddress(char* out, size_t cap) {
    out[0] = 0;
    // When the Nothing page has no window, out stays empty and both callers do nothing.
    if (HWND page = g_tabs[kTabNothing].page) GetDlgItemTextA(page, IDC_REPO_ADDRESS, out, static_cast<int>(cap));
}

}  // namespace

void ImportGithubRepository(const char* address) {
    char typed[500];
    if (address)
        snprintf(typed, sizeof typed, "%s", address);
    else
        TypedAddress(typed, sizeof typed);
    if (!typed[0]) return;
    char archiveAddress[600], archiveName[400];
    ArchiveAddress(typed, archiveAddress, sizeof archiveAddress);
    NameFromAddress(archiveAddress, archiveName, sizeof archiveName);
    // The archive holds one top folder, "<name>-master", which lands in Scripts/Github.
    if (BackgroundTransfer(archiveAddress, g_baseFolder, archiveName)) {
        char archive[kFolderCapacity * 3], github[kFolderCapacity * 2];
        snprintf(archive, sizeof archive, "%s%s", g_baseFolder, archiveName);
        plat::ComposePath(github, sizeof github, g_baseFolder, "Scripts/Github");
        // The archive is unpacked only when the transfer succeeded, but the link file below is
        // written either way.
        UnpackAndLog(archive, github);
    }
    RecordLink(typed, false);
    g_scriptsChanged = true;
}

void ReviewGithubImport() {
    char typed[500];
    TypedAddress(typed, sizeof typed);
    if (typed[0]) RecordLink(typed, true);
}
