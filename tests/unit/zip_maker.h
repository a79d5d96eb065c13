// Builds zip archives in memory for the unpacker's tests, with zlib's deflate.
#pragma once

#include <stdint.h>

#include <string>
#include <vector>

struct ZipMember {
    std::string name;
    std::string content;
    bool deflate = true;
    bool unixLink = false;  // marked as a symbolic link (content is the target)
};
std::string MakeZip(const std::vector<ZipMember>& members);
