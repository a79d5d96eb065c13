// The unit-test program doubles as the child that process tests start: run
// with "--child BEHAVIOUR ARGS", it acts out that behaviour instead of testing.
#pragma once

#include <string>
#include <vector>

// The command line that starts this program as a child with the behaviour.
std::string ChildCommandLine(const std::string& behaviourAndArgs);

// Runs the behaviour named in argv when this process is such a child; returns
// -1 when it is not.
int RunChildBehaviour(int argc, char** argv);

// What the "bytewise" child writes, one byte at a time: UTF-8 text with
// characters of two, three and four bytes.
extern const char kBytewiseText[];

void SetTestProgramPath(const char* path);

// Paths a user's scripts may have: blanks, quotes, backslashes before a quote
// and at the end, what cmd.exe and shells treat specially, non-ASCII. Each must
// reach a child as it is.
std::vector<std::string> AwkwardPaths();
