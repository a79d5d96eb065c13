// Unpacks zip archives (stored and deflated entries) with zlib's inflate.
//
// Every archive is hostile: an entry whose path would leave the target folder
// (absolute, "..", a drive letter or any ":", a link, or through a folder that
// is a link on disk) is refused, every entry's size and CRC-32 are checked, and
// nothing is written until the whole archive has been read and checked, so a
// damaged archive leaves the target as it was.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

struct ArchiveEntry {
    std::string name;  // as stored, "\" taken as "/"
    uint16_t flags;
    uint16_t method;   // 0 stored, 8 deflated
    uint32_t crc;
    uint32_t packedSize;
    uint32_t size;
    uint32_t localHeader;  // offset of the entry's local header
    bool isFolder;
    bool isLink;       // a symbolic link made on a Unix host
};

// Reads the central directory of an archive held in data. False with problem
// set when it is not a zip archive or is damaged (a truncated file lacks its
// end record).
bool ReadArchiveEntries(const uint8_t* data, size_t size, std::vector<ArchiveEntry>* entries, std::string* problem);

// Inflates one entry into out and checks its size and CRC-32; false with
// problem set on any damage. Entries larger than kMaxEntrySize are refused.
constexpr uint32_t kMaxEntrySize = 1u << 30;
bool ExtractEntry(const uint8_t* data, size_t size, const ArchiveEntry& entry, std::string* out, std::string* problem);

// An empty reason when the entry may be written below the target folder;
// otherwise why it is refused.
std::string UnsafeEntryReason(const ArchiveEntry& entry);

struct UnpackReport {
    int filesWritten = 0;
    std::vector<std::string> refused;  // "name: reason" of each refused entry
    std::string problem;               // why the archive as a whole failed
};
// Unpacks archivePath into destination (a folder path without a trailing
// separator), overwriting files already there. True when every safe entry was
// written; refused entries are listed in the report either way.
bool UnpackArchive(const char* archivePath, const char* destination, UnpackReport* report);
