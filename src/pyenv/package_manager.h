#pragma once

// Offers to install a package a script is missing (or opens a local module of
// that name). The package manager is not built yet: the request is logged.
void OpenPackage(const char* name);

// The package menu's items (Re-Install, Module.info, Edit, Pypi Online Help,
// Google, Open Folder/View) on the chosen package.
void OpenPackageHelp(int command, const char* name);
// The "Library Name or Directory" dialog of "Install One Lib".
void StartInstallOneLib();
