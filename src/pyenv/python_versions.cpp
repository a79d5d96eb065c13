#include "pyenv/python_versions.h"

// Paths below the Python download site that settings/installers.txt names
// ("python_site"). Every installer is fetched over HTTPS, the old versions too:
// a program downloaded in the clear could be swapped on the way.
#define PYTHON_FTP(folder, file) "ftp/python/" folder "/" file

const InstallerRow kPythonVersions[kPythonVersionRows] = {
    {"312", PYTHON_FTP("3.12.9", "python-3.12.9-amd64.exe"), "python-3.12.9-amd64.exe",
     "Python 3.12 DONTUSE TEST ONLY", "3.12"},
    {"313", PYTHON_FTP("3.13.7", "python-3.13.7-amd64.exe"), "python-3.13.7-amd64.exe",
     "Python 3.13 DONTUSE TEST ONLY", "3.13"},
    {"314", PYTHON_FTP("3.14.0", "python-3.14.0b4-amd64.exe"), "python-3.14.0b4-amd64.exe",
     "Python 3.14 DONTUSE TEST ONLY", "3.14"},
    {"34", PYTHON_FTP("3.4.3", "python-3.4.3.msi"), "python-3.4.3.msi", "Python 3.4 WindowsXP+(OLD)",
     "3.4"},
    {"37", PYTHON_FTP("3.7.9", "python-3.7.9-amd64.exe"), "python-3.7.9-amd64.exe", "Python 3.7 Windows7+",
     "3.7"},
    {"38", PYTHON_FTP("3.8.0", "python-3.8.0-amd64.exe"), "python-3.8.0-amd64.exe", "Python 3.8 Windows7+",
     "3.8"},
    {"39", PYTHON_FTP("3.9.0", "python-3.9.0-amd64.exe"), "python-3.9.0-amd64.exe",
     "Python 3.9 Windows10+", "3.9"},
    {"310", PYTHON_FTP("3.10.8", "python-3.10.8-amd64.exe"), "python-3.10.8-amd64.exe",
     "Python 3.10 Windows10+", "3.10"},
    {"311", PYTHON_FTP("3.11.0", "python-3.11.0-amd64.exe"), "python-3.11.0-amd64.exe",
     "Python 3.11 Windows10+", "3.11"},
    {"", "", "", "", ""},
};
