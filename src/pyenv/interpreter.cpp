#include "pyenv/interpreter.h"

#include <string.h>

static char g_installDrive[3] = "C:";

void ComputeInstallDrive(const char* folder, char drive[3]) {
    drive[0] = 'C';
    for (const char* p = folder; *p; p++) {
        if ((*p >= 'B' && *p <= 'Y') || (*p >= 'b' && *p <= 'y')) {
            drive[0] = *p;
            break;
        }
    }
    drive[1] = ':';
    drive[2] = 0;
}

const char* InstallDrive() { return g_installDrive; }

void SetInstallDrive(const char* currentFolder) { ComputeInstallDrive(currentFolder, g_installDrive); }

int FindFallbackInterpreter() { return 0; }

int CheckInterpreterVersion() { return 1; }
