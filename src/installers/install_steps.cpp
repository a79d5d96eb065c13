/*
 * Vets download addresses and the file names taken from them, and checks a downloaded file against
 * the announced size and the catalogue's pins. It also builds the command lines for the Python
 * installer, the pip bootstrap, requirement sets and PyTorch. The builders that return bool refuse
 * text that would not fit, or that holds a quote or space where it would break the command.
 */
#include "installers/install_steps.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "installers/sha256.h"

namespace {

bool StartsWith(const char* text, const char* prefix) { return strncmp(text, prefix, strlen(prefix)) == 0; }

// The host part of an address after its scheme, up to the port or path.
bool LoopbackHost(const char* afterScheme) {
    size_t hostLength = strcspn(afterScheme, ":/?#");
    if (hostLength == 9 && strncmp(afterScheme, "localhost", 9) == 0) return true;
    if (!StartsWith(afterScheme, "127.")) return false;
    for (size_t i = 0; i < hostLength; i++)
        if (!(afterScheme[i] == '.' || (afterScheme[i] >= '0' && afterScheme[i] <= '9'))) return false;
    return true;
}

}  // namespace

bool DownloadAddressAllowed(const char* url) {
    if (strchr(url, '@')) return false;  // credentials in the address could hide its real host
    // https is allowed with any host that is not empty, plain http only with a loopback host, and
    // any other scheme is refused.
    if (StartsWith(url, "https://")) return url[8] != 0 && url[8] != '/';
    if (StartsWith(url, "http://")) return LoopbackHost(url + 7);
    return false;
}

bool DownloadFileName(const char* url, char* out, size_t cap) {
    size_t length = strcspn(url, "?#");
    const char* name = url + length;
    while (name > url && name[-1] != '/') name--;
    size_t nameLength = url + length - name;
    if (nameLength == 0 || nameLength >= cap) return false;
    memcpy(out, name, nameLength);
    out[nameLength] = 0;
    // "." and "..", and names holding a backslash, a colon or a percent sign, are refused.
    if (strcmp(out, ".") == 0 || strcmp(out, "..") == 0 || strpbrk(out, "\\:%") != nullptr) return false;
    return true;
}

bool FileDigest(const char* path, char hex[65], long long* size) {
    FILE* file = fopen(path, "rb");
    if (!file) return false;
    Sha256 digest;
    long long total = 0;
    char piece[65536];
    size_t got;
    // The file is read in 64 KiB pieces, so it is hashed without being held whole; total supplies
    // the size.
    while ((got = fread(piece, 1, sizeof piece, file)) > 0) {
        digest.Add(piece, got);
        total += static_cast<long long>(got);
    }
    bool readAll = !ferror(file);
    fclose(file);
    if (!readAll) return false;
    digest.FinishHex(hex);
    *size = total;
    return true;
}

DownloadVerdict VerifyDownloadedFile(const char* path, long long announcedSize, const PinnedDownload& pins,
                                     char* reason, size_t cap) {
    char hex[65];
    long long size = 0;
    // The checks run in order and the first failure decides: unreadable, empty, announced size,
    // pinned size, pinned digest. A negative announcedSize or an unpinned field skips its check,
    // and reason is written in every case.
    if (!FileDigest(path, hex, &size)) {
        snprintf(reason, cap, "the downloaded file cannot be read");
        return DownloadVerdict::Unreadable;
    }
    if (size == 0) {
        snprintf(reason, cap, "the download is empty");
        return DownloadVerdict::Empty;
    }
    if (announcedSize >= 0 && size != announcedSize) {
        snprintf(reason, cap, "the download holds %lld of the %lld bytes the server announced", size, announcedSize);
        return size < announcedSize ? DownloadVerdict::Short : DownloadVerdict::Long;
    }
    if (pins.size >= 0 && size != pins.size) {
        snprintf(reason, cap, "the download holds %lld bytes, the catalogue expects %lld", size, pins.size);
        return DownloadVerdict::SizeMismatch;
    }
    if (pins.sha256[0] && strcmp(hex, pins.sha256) != 0) {
        snprintf(reason, cap, "the download's SHA-256 %s differs from the catalogue's %s", hex, pins.sha256);
        return DownloadVerdict::DigestMismatch;
    }
    snprintf(reason, cap, "%lld bytes, SHA-256 %s", size, hex);
    return DownloadVerdict::Good;
}

bool PythonInstallParameters(const char* targetFolder, char* out, size_t cap) {
    // The folder is written inside double quotes, so a folder containing a quote is refused.
    if (strchr(targetFolder, '"')) return false;
    int n = snprintf(out, cap, "InstallAllUsers=0 PrependPath=1 DefaultJustForMeTargetDir=\"%s\"", targetFolder);
    return n > 0 && static_cast<size_t>(n) < cap;
}

void OwnPythonFolder(const char* installDrive, const InstallerRow& row, char* out, size_t cap) {
    snprintf(out, cap, "%s\\Python%sz", installDrive, row.code);
}

// atoi reads the leading number: "2.7.18" picks the Python 2 script and "3.7" the Python 3 one. A
// version with no leading digit counts as 0.
const char* PipBootstrapScript(const char* pyversion) { return atoi(pyversion) < 3 ? kGetPip2 : kGetPip3; }

void PipBootstrapCommand(const char* pypath, const char* libsFolder, const char* pyversion, char* out,
                         size_t cap) {
    snprintf(out, cap, "\"%s\" \"%s%s\"", pypath, libsFolder, PipBootstrapScript(pyversion));
}

void ShortPythonVersion(const char* pyversion, char* out, size_t cap) {
    // The version is cut at the first "-", "_" or "x", then before its second dot: "3.10.4-amd64"
    // gives "3.10", while "3.7" stays "3.7".
    size_t length = strcspn(pyversion, "-_x");
    const char* firstPoint = static_cast<const char*>(memchr(pyversion, '.', length));
    if (firstPoint) {
        const char* secondPoint = static_cast<const char*>(memchr(firstPoint + 1, '.', length - (firstPoint + 1 - pyversion)));
        if (secondPoint) length = secondPoint - pyversion;
    }
    snprintf(out, cap, "%.*s", static_cast<int>(length), pyversion);
}

void RequirementSetPath(const char* settingsFolder, const char* setName, const char* pyversion, char* out,
                        size_t cap) {
    char shortVersion[32];
    ShortPythonVersion(pyversion, shortVersion, sizeof shortVersion);
    // The parts are joined with nothing between them, so settingsFolder must end with a separator:
    // "requirements" with "3.7.9" gives "requirements3.7.txt".
    snprintf(out, cap, "%s%s%s.txt", settingsFolder, setName, shortVersion);
}

void RequirementInstallCommand(const char* pypath, const char* file, char* out, size_t cap) {
    snprintf(out, cap, "\"%s\" -m pip install -r \"%s\"", pypath, file);
}

std::vector<std::string> RequirementInstallWords(const char* pypath, const char* file) {
    return {pypath, "-m", "pip", "install", "-r", file};
}

bool TorchPipCommand(const InstallerRow& row, const char* indexAddress, char* out, size_t cap) {
    // The index address goes into the command unquoted, so an address that is empty or holds a
    // space or quote is refused.
    if (!indexAddress || !*indexAddress || strchr(indexAddress, ' ') || strchr(indexAddress, '"')) return false;
    char address[400];
    if (!JoinAddress(indexAddress, row.file, address, sizeof address)) return false;
    int n = snprintf(out, cap, "%s%s", row.url, address);
    return n > 0 && static_cast<size_t>(n) < cap;
}

void TorchInstallCommand(const char* pypath, const char* pipCommand, char* out, size_t cap) {
    // row.url begins with "pip install", so the result runs pip as a module of the given
    // interpreter.
    snprintf(out, cap, "\"%s\" -m %s", pypath, pipCommand);
}

void TorchRowText(const InstallerRow& row, char* out, size_t cap) {
    snprintf(out, cap, "Pytorch version:%s with %s", row.version, row.code);
}

const char* TorchQuestion(const InstallerRow& row) {
    if (IsGpuBuild(row))
        return "Install Pytorch With CUDA support?  Click Yes if you have a NVIDIA Geforce Card.  No if you have an "
               "ATI Card or if you dont know.  And Cancel if you want to go back.  NOTE:This is a large install, can "
               "take a minute.";
    return "Install Pytorch for the CPU Only?  NOTE:This is a large install, can take a minute.";
}
