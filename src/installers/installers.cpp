#include "installers/installers.h"

#include "base/log.h"

std::atomic<int32_t> g_installing{0};
int32_t g_installersFromMenu;

void ShowInstallersDialog(HWND) { LogMessage("\r\nThe Installers dialog is not built yet"); }
void ShowPythonInstaller(HWND) { LogMessage("\r\nInstall Python is not built yet"); }
void StartCudaInstall() { LogMessage("\r\nInstall Cuda is not built yet"); }
void StartTorchInstall() { LogMessage("\r\nInstall Torch is not built yet"); }
