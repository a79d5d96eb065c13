#pragma once

// Offers to install a package a script is missing (or opens a local module of
// that name): the version dialog for pip packages, the folder for the others.
void OpenPackage(const char* name);

// The package menu's items (Re-Install, Module.info, Edit, Pypi Online Help,
// Google, Open Folder/View) on the chosen package.
void OpenPackageHelp(int command, const char* name);
// The "Library Name or Local Directory" dialog of "Install One Lib".
void StartInstallOneLib();
// A script failed with "No module named 'module'": asks whether to install the
// distribution that provides it, and only then opens the package.
void OfferModuleInstall(const char* module);
// pip's listing found no pip in the interpreter: offers to install it.
void OfferPipInstall();
