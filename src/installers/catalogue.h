// What the program can install: the PyTorch builds, the items of the
// "Installers" dialog, the single downloads and the requirement sets. Constant
// data; the download sites come from settings/installers.txt, which ships with
// the program (see InstallerSources). The Python versions live beside the
// interpreter search in pyenv/python_versions.h.
#pragma once

#include <stddef.h>

#include "pyenv/python_versions.h"

// --- PyTorch builds --------------------------------------------------------------
// A PyTorch row uses the installer row's fields thus: code is the variant label
// ("CUDA 11.8", "cpu"), url the pip command up to the wheel index address, file
// the variant's path below that index ("whl/cu118"), version the PyTorch
// version shown to the user. Two empty rows close the table.
constexpr int kTorchRows = 9;
extern const InstallerRow kTorchBuilds[kTorchRows];
// A row whose label names CUDA is a GPU build.
bool IsGpuBuild(const InstallerRow& row);

// --- the "Installers" dialog --------------------------------------------------------
struct InstallerItem {
    const char* name;
    const char* size;
};
enum InstallerItemIndex {
    kItemPython, kItemPip, kItemBasicLibrary, kItemTorch, kItemKeyboardDriver, kItemRuntime, kItemOpenCv,
    kItemPandas, kInstallerItemCount
};
extern const InstallerItem kInstallerItems[kInstallerItemCount];
// The Python row that the first item installs.
constexpr int kBatchPythonRow = 1;

// --- single downloads --------------------------------------------------------------------
// Each is saved into the base folder under its file name; the address is the
// site named by siteKey in settings/installers.txt followed by path.
struct SingleDownload {
    const char* file;
    const char* siteKey;
    const char* path;  // below the site, without a leading "/"
};
extern const SingleDownload kCudaDownload;
extern const SingleDownload kTesseractDownload;
extern const SingleDownload kRuntimeDownload;

// The site keys of settings/installers.txt.
constexpr const char* kPythonSiteKey = "python_site";
constexpr const char* kTorchIndexKey = "torch_index";

// The pip bootstrap scripts that ship in Scripts/libs.
constexpr const char* kGetPip2 = "get-pip2.py";
constexpr const char* kGetPip3 = "get-pip3.py";
// The requirement set of the "Basic Library" item and the standard libraries offer.
constexpr const char* kBasicRequirementSet = "requirements";

// --- where downloads come from ----------------------------------------------------------
// settings/installers.txt: "name=value" lines, "#" starts a comment line.
// Sites are "NAME=ADDRESS". A download can be pinned with "size.FILE=BYTES" and
// "sha256.FILE=HEX"; what is pinned is checked before the file is started.
constexpr int kSourceEntries = 64;
constexpr int kSourceNameWidth = 80;
constexpr int kSourceValueWidth = 300;
struct InstallerSources {
    int count = 0;
    char name[kSourceEntries][kSourceNameWidth];
    char value[kSourceEntries][kSourceValueWidth];
};
// Reads the text of settings/installers.txt; lines that are too long, unnamed
// or past kSourceEntries are left out.
void ParseInstallerSources(const char* text, InstallerSources* sources);
// The value of name, or null.
const char* SourceValue(const InstallerSources& sources, const char* name);

// What a download must be before it may run: its size and SHA-256 when pinned.
struct PinnedDownload {
    long long size = -1;   // -1: not pinned
    char sha256[65] = "";  // lower-case hex; empty: not pinned
};
// The pins of file; false when a pin is malformed (the download is then refused).
bool PinnedChecks(const InstallerSources& sources, const char* file, PinnedDownload* pins);

// site + "/" + path, with one "/" between them; false when it does not fit.
bool JoinAddress(const char* site, const char* path, char* out, size_t cap);
// The address of Python versions row; false when the site is not named or it does not fit.
bool PythonInstallerAddress(const InstallerSources& sources, const InstallerRow& row, char* out, size_t cap);
bool SingleDownloadAddress(const InstallerSources& sources, const SingleDownload& download, char* out,
                           size_t cap);
