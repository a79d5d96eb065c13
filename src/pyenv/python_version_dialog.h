// The "Python Version" dialog: the interpreters found on the machine, one of
// which the user makes the interpreter.
#pragma once

#include <windows.h>

void ShowPythonVersionDialog(HWND owner);
