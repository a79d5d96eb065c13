// The installer flows: Python, PyTorch, CUDA and the "Installers" dialog. The
// flows are not built yet: each entry point logs that.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <atomic>

// 1 while an installer flow runs; the timer animates the progress bar then.
extern std::atomic<int32_t> g_installing;
// Set while the "Installers" dialog was opened from the Settings page's button.
extern int32_t g_installersFromMenu;

void ShowInstallersDialog(HWND owner);
void ShowPythonInstaller(HWND owner);
void StartCudaInstall();
// Runs on a detached thread once the flows exist.
void StartTorchInstall();
