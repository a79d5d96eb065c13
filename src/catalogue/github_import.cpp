#include "catalogue/github_import.h"

#include "base/log.h"

void ImportGithubRepository(const char* address) { LogMessage("\r\nGitHub import is not built yet (%s)", address); }
void ReviewGithubImport() { LogMessage("\r\nReview is not built yet"); }
