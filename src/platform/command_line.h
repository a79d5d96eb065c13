// Splitting a command line into its words by the rules Windows programs use
// (CommandLineToArgvW): blanks separate words, double quotes group them, and a
// run of backslashes is literal unless a quote follows it.
#pragma once

#include <string>
#include <vector>

std::vector<std::string> SplitCommandLine(const char* commandLine);
