// A fresh folder for one test's files, inside the test's working folder (the
// build tree), so that runs never meet each other's files.
#pragma once

#include <string>

class TestFolder {
public:
    TestFolder();
    // folder + name, spelled for the host.
    std::string Path(const char* name) const;
    const std::string& Root() const { return root_; }

private:
    std::string root_;  // ends with the host's separator
};

// Whole-file helpers for fixtures.
void WriteBytes(const std::string& path, const std::string& bytes);
std::string ReadBytes(const std::string& path);
// Makes a file read-only (a test failure when that does not work).
void MakeReadOnly(const std::string& path);
