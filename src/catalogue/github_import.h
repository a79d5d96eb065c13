// Repositories imported from GitHub into Scripts/Github, and their READMEs.
#pragma once

// Downloads the repository's archive (the typed address, or the Nothing page's
// box when address is null), unpacks it under Scripts/Github and records the
// link file.
void ImportGithubRepository(const char* address);
// Fetches only README.md of the repository in the Nothing page's box, beside
// its link file.
void ReviewGithubImport();
