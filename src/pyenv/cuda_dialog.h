#pragma once

#include <windows.h>

// The "Cuda Versions" dialog: the toolkit versions beside CUDA_PATH; the chosen
// one becomes CUDA_PATH machine-wide and its folders go on the program's PATH.
void ShowCudaChooser(HWND owner);
// Points CUDA_PATH and PATH at the toolkit folder.
void ApplyCudaVersion(const char* toolkit);
