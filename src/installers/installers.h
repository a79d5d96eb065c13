// The install flows: Python, pip, requirement sets, PyTorch, CUDA, Tesseract,
// the runtime redistributable, and the "Installers" dialog with its batch. Long
// steps run on threads of their own; questions, dialogs and fields are handed
// to the user-interface thread.
#pragma once

#include <windows.h>
#include <stdint.h>

#include <atomic>

// 1 while a batch runs; the timer animates the progress bar then.
extern std::atomic<int32_t> g_installing;
// Set while the "Installers" dialog was opened from the Settings page's button.
extern int32_t g_installersFromMenu;

// The "Installers" dialog (modal over owner).
void ShowInstallersDialog(HWND owner);
// The "Python Version" install dialog.
void ShowPythonInstaller(HWND owner);
// Single installs, each on a thread of its own.
void StartCudaInstall();
void StartTesseractInstall();
void StartPipInstall();
void StartRequirementSetInstall(const char* setName);
// Opens the PyTorch options dialog once the current message is handled.
void StartTorchInstall();
// The first-run question "Install Torch?" (asked when an interpreter is ready
// and has no PyTorch yet).
void OfferTorchInstall();

// The keyboard driver's install flow, which the batch offers; set by the
// program at start-up.
using DriverInstallFlow = void (*)();
void SetDriverInstallFlow(DriverInstallFlow flow);
