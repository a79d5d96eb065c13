/*
 * Holds the constant install tables and reads the "name=value" text of download sources.
 * ParseInstallerSources fills an InstallerSources, which SourceValue, PinnedChecks and the address
 * builders then look up by name. Every function here works on strings only.
 */
#include "installers/catalogue.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Pasted literals. The command ends with "--index-url " so that TorchPipCommand can append the
// index address and the row's file.
#define TORCH_PIP(torch, vision) \
    "pip install torch==" torch " torchvision==" vision " torchaudio==" torch " --index-url "

const InstallerRow kTorchBuilds[kTorchRows] = {
    {"CUDA 11.8", TORCH_PIP("2.5.0", "0.20.0"), "whl/cu118", "", "2.50"},
    {"CUDA 12.1", TORCH_PIP("2.5.0", "0.20.0"), "whl/cu121", "", "2.50"},
    {"CUDA 12.4", TORCH_PIP("2.5.0", "0.20.0"), "whl/cu124", "", "2.50"},
    {"cpu", TORCH_PIP("2.5.0", "0.20.0"), "whl/cpu", "", "2.50"},
    {"CUDA 11.8", TORCH_PIP("2.1.1", "0.16.1"), "whl/cu118", "", "2.10"},
    {"CUDA 12.1", TORCH_PIP("2.1.1", "0.16.1"), "whl/cu121", "", "2.10"},
    {"cpu", TORCH_PIP("2.1.1", "0.16.1"), "whl/cpu", "", "2.10"},
    {"", "", "", "", ""},
    {"", "", "", "", ""},
};

// The two empty closing rows have an empty code, so they are never GPU builds.
bool IsGpuBuild(const InstallerRow& row) { return strstr(row.code, "CUDA") != nullptr; }

const InstallerItem kInstallerItems[kInstallerItemCount] = {
    {"Python 3.7", "80MB"},         {"Pip", "11MB"},
    {"Basic Library", "160MB"},     {"Pytorch Only", "2000MB"},
    {"Keyboard Driver", "1MB"},     {"Install VC Redis", "25MB"},
    {"Install OpenCV", "200MB"},    {"Install Pandas", "200MB"},
};

const SingleDownload kCudaDownload = {"cuda_11.7.0_windows_network.exe", "cuda_site",
                                      "compute/cuda/11.7.0/network_installers/cuda_11.7.0_windows_network.exe"};
const SingleDownload kTesseractDownload = {"tesseract-ocr-w64-setup-v4.1.0-bibtag19.exe", "tesseract_mirror",
                                           "tesseract/tesseract-ocr-w64-setup-v4.1.0-bibtag19.exe"};
const SingleDownload kRuntimeDownload = {"vc_redist.x64.exe", "redist_site", "vs/17/release/vc_redist.x64.exe"};

void ParseInstallerSources(const char* text, InstallerSources* sources) {
    sources->count = 0;
    const char* line = text;
    // Parsing stops once kSourceEntries entries are taken; any later lines are not read.
    while (*line && sources->count < kSourceEntries) {
        const char* end = line + strcspn(line, "\r\n");
        const char* equals = static_cast<const char*>(memchr(line, '=', end - line));
        // Comment lines, lines without "=" and lines starting with "=" (an empty name) are
        // skipped.
        if (*line != '#' && equals && equals > line) {
            size_t nameLength = equals - line;
            size_t valueLength = end - equals - 1;
            while (valueLength && (equals[valueLength] == ' ' || equals[valueLength] == '\t')) valueLength--;
            // An entry too wide for its field is dropped whole, not cut, and does not use up a
            // place.
            if (nameLength < kSourceNameWidth && valueLength < kSourceValueWidth) {
                int i = sources->count++;
                memcpy(sources->name[i], line, nameLength);
                sources->name[i][nameLength] = 0;
                memcpy(sources->value[i], equals + 1, valueLength);
                sources->value[i][valueLength] = 0;
            }
        }
        // Runs of CR and LF are skipped together, so CRLF line ends and blank lines both work.
        line = end;
        while (*line == '\r' || *line == '\n') line++;
    }
}

const char* SourceValue(const InstallerSources& sources, const char* name) {
    // A linear scan; when a name is given twice, its first line wins.
    for (int i = 0; i < sources.count; i++)
        if (strcmp(sources.name[i], name) == 0) return sources.value[i];
    return nullptr;
}

bool PinnedChecks(const InstallerSources& sources, const char* file, PinnedDownload* pins) {
    *pins = PinnedDownload();
    char key[kSourceNameWidth];
    snprintf(key, sizeof key, "size.%s", file);
    if (const char* size = SourceValue(sources, key)) {
        char* end = nullptr;
        long long value = strtoll(size, &end, 10);
        // An empty value, text after the number or a negative number makes the pin malformed.
        if (!*size || *end || value < 0) return false;
        pins->size = value;
    }
    snprintf(key, sizeof key, "sha256.%s", file);
    if (const char* digest = SourceValue(sources, key)) {
        if (strlen(digest) != 64) return false;
        for (int i = 0; i < 64; i++) {
            char c = digest[i];
            // Upper-case hex is folded, so the stored digest is always lower-case.
            if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
            if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
            pins->sha256[i] = c;
        }
        pins->sha256[64] = 0;
    }
    // A pin that is absent leaves its field at the not-pinned value and is not an error.
    return true;
}

bool JoinAddress(const char* site, const char* path, char* out, size_t cap) {
    if (!site || !*site) return false;
    size_t siteLength = strlen(site);
    while (siteLength && site[siteLength - 1] == '/') siteLength--;
    while (*path == '/') path++;
    int n = snprintf(out, cap, "%.*s/%s", static_cast<int>(siteLength), site, path);
    return n > 0 && static_cast<size_t>(n) < cap;
}

bool PythonInstallerAddress(const InstallerSources& sources, const InstallerRow& row, char* out, size_t cap) {
    return JoinAddress(SourceValue(sources, kPythonSiteKey), row.url, out, cap);
}

bool SingleDownloadAddress(const InstallerSources& sources, const SingleDownload& download, char* out,
                           size_t cap) {
    return JoinAddress(SourceValue(sources, download.siteKey), download.path, out, cap);
}
