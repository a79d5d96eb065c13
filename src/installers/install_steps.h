// The window-free half of the install flows: the command lines and parameters
// they run, the texts they ask with, and the checks a download passes before it
// may be started.
#pragma once

#include <stddef.h>

#include <string>
#include <vector>

#include "installers/catalogue.h"

// --- downloads that are then run ----------------------------------------------------
// Only HTTPS addresses are fetched to be run; plain HTTP only from this machine
// itself (127.0.0.0/8, "localhost"), where a local mirror may serve them.
bool DownloadAddressAllowed(const char* url);
// The file name an address ends with; false when it has none, or one that could
// climb out of the download folder.
bool DownloadFileName(const char* url, char* out, size_t cap);

enum class DownloadVerdict { Good, Unreadable, Empty, Short, Long, SizeMismatch, DigestMismatch };
// Checks the downloaded file at path before anything starts it: the length the
// server announced (-1: none), then what the catalogue pins. reason receives
// the verdict in words.
DownloadVerdict VerifyDownloadedFile(const char* path, long long announcedSize, const PinnedDownload& pins,
                                     char* reason, size_t cap);
// The file's SHA-256 as hex and its size; false when it cannot be read.
bool FileDigest(const char* path, char hex[65], long long* size);

// --- Python ---------------------------------------------------------------------------------
// The Python installer's parameters for the target folder; false when the
// folder holds a double quote, which would end the parameter early.
bool PythonInstallParameters(const char* targetFolder, char* out, size_t cap);
// The program's own folder for a Python versions row: drive + "\Python" + code + "z".
void OwnPythonFolder(const char* installDrive, const InstallerRow& row, char* out, size_t cap);

// --- pip and requirement sets ---------------------------------------------------------------
// get-pip2.py for interpreters below 3, else get-pip3.py.
const char* PipBootstrapScript(const char* pyversion);
// "PYPATH" "LIBS/get-pipN.py"
void PipBootstrapCommand(const char* pypath, const char* libsFolder, const char* pyversion, char* out, size_t cap);
// pyversion cut at the first "-", "_" or "x", or at its second ".": "3.11.4" -> "3.11".
void ShortPythonVersion(const char* pyversion, char* out, size_t cap);
// settingsFolder + set name + short version + ".txt"
void RequirementSetPath(const char* settingsFolder, const char* setName, const char* pyversion, char* out,
                        size_t cap);
// "PYPATH" -m pip install -r "FILE", as the log shows it, and as words.
void RequirementInstallCommand(const char* pypath, const char* file, char* out, size_t cap);
std::vector<std::string> RequirementInstallWords(const char* pypath, const char* file);

// --- PyTorch ----------------------------------------------------------------------------------
// The row's pip command with the wheel index address; false when it does not fit
// or the index is not named.
bool TorchPipCommand(const InstallerRow& row, const char* indexAddress, char* out, size_t cap);
// "PYPATH" -m PIPCOMMAND
void TorchInstallCommand(const char* pypath, const char* pipCommand, char* out, size_t cap);
// The row as the options dialog lists it.
void TorchRowText(const InstallerRow& row, char* out, size_t cap);
// The question asked before a row is installed: the CUDA one for GPU builds.
const char* TorchQuestion(const InstallerRow& row);
