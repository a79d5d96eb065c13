// The one Python interpreter used for every run, pip command and installer.
#pragma once

// The drive the program's own Python folders are named from: the first letter
// B-Y (either case) of the folder, followed by a colon; "C:" when there is none.
void ComputeInstallDrive(const char* folder, char drive[3]);

// The install drive computed at start-up.
const char* InstallDrive();
void SetInstallDrive(const char* currentFolder);

// Start-up steps of the interpreter search. Interpreter discovery is not built
// yet: both leave pypath as the settings gave it.
int FindFallbackInterpreter();
int CheckInterpreterVersion();
