// Command lines by the rules Windows programs use (CommandLineToArgvW): blanks
// separate words, double quotes group them, and a run of backslashes is
// literal unless a quote follows it.
#pragma once

#include <string>
#include <vector>

// Splits a command line into its words.
std::vector<std::string> SplitCommandLine(const char* commandLine);

// The word as a command line spells it: as it is when nothing in it needs
// quoting, else in double quotes with its quotes and the backslashes before
// them (and before the closing quote) escaped. SplitCommandLine reads back
// exactly the word.
std::string QuoteCommandWord(const std::string& word);
// The words, each quoted as QuoteCommandWord does, separated by blanks.
std::string JoinCommandLine(const std::vector<std::string>& words);
