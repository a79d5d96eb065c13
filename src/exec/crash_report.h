#pragma once

// Installs the handler that reports a crash of the program.
void InstallCrashReporter();
