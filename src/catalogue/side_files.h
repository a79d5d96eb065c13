// The files the catalogue keeps beside and inside scripts: the description
// header line of a script, the version file of a downloaded script, and the
// link file of an imported repository.
#pragma once

#include <stddef.h>

// Puts "#Description:" and text as the script's header line: it replaces the
// first "#Description" line when that starts within the first 250 bytes (and
// ends within 600 bytes of it), else it becomes a new first line. Only the text
// from the marker to the line's end changes: the line end (CR LF, LF or CR)
// and every other byte stay. The old file is replaced only once the new one is
// written whole. Returns 1 when
// the file was rewritten; 0 for a script of 500,000 bytes or more ("file to
// large" logged), one that cannot be read ("error file"), one that cannot be
// opened ("Error opening file" on standard error) or a header line that does
// not end near it.
// Line ends and tabs in text become spaces: the header is one line.
int WriteDescription(const char* path, const char* text);

// A description shown or stored on one line: CR, LF and tab become spaces.
// (A description taken from comments keeps their line ends.)
void MakeOneLine(char* text);

// <base>Scripts/download/<script>/cvversion.txt
void VersionFilePath(const char* baseFolder, const char* scriptName, char* out, size_t cap);
// One line "version:%f" without a line end.
bool WriteVersionFile(const char* path, double version);
// The number after the first ":" of the first line; 0 for a missing file or a
// line without a colon.
double ReadVersionFile(const char* path);

// <base>Scripts/Github/<repository>-master
void RepositoryFolder(const char* baseFolder, const char* repository, char* out, size_t cap);
// <repository folder>/<repository>_git.txt holding the address exactly as the
// user typed it, without a line end.
bool WriteLinkFile(const char* repositoryFolder, const char* repository, const char* address);
