// The Python versions the program knows: where each installer comes from and
// how the program's own folder for it is named. Constant data, shared by the
// interpreter search and the Python install flow.
#pragma once

// One row of an installer table: five texts. An empty code ends a table.
struct InstallerRow {
    const char* code;     // folder code ("311"): the program's own folder is "Python" + code + "z"
    const char* url;      // the installer's path below the download site
    const char* file;     // installer file name
    const char* label;    // shown in the install list
    const char* version;  // version text given to the interpreter when adopted
};

// Nine versions and the empty closing row. The order is part of the behaviour:
// the interpreter fallback probes rows kFallbackFirstRow down to
// kFallbackLastRow, and the first Installers item installs row 1.
constexpr int kPythonVersionRows = 10;
extern const InstallerRow kPythonVersions[kPythonVersionRows];

constexpr int kFallbackFirstRow = 5;  // "38"
constexpr int kFallbackLastRow = 1;   // "313"
