// Scripts imported from a GitHub repository. Not built yet: each entry point logs that.
#pragma once

void ImportGithubRepository(const char* address);
void ReviewGithubImport();
