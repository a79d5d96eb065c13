#pragma once

// Offers to install a package a script is missing (or opens a local module of
// that name). The package manager is not built yet: the request is logged.
void OpenPackage(const char* name);
