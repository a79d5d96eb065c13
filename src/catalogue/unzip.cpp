#include "catalogue/unzip.h"

#include <stdio.h>
#include <string.h>
#include <zlib.h>

#include "platform/platform.h"

namespace {

constexpr uint32_t kEndRecord = 0x06054b50;
constexpr uint32_t kCentralHeader = 0x02014b50;
constexpr uint32_t kLocalHeader = 0x04034b50;
constexpr size_t kEndRecordSize = 22;
constexpr size_t kCentralHeaderSize = 46;
constexpr size_t kLocalHeaderSize = 30;
constexpr uint8_t kUnixHost = 3;

uint16_t Read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Read32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

bool Fail(std::string* problem, const char* text) {
    if (problem) *problem = text;
    return false;
}

// The end record is the last one in the file; a comment of up to 65,535 bytes may follow it.
bool FindEndRecord(const uint8_t* data, size_t size, size_t* at) {
    if (size < kEndRecordSize) return false;
    size_t lowest = size > kEndRecordSize + 0xFFFF ? size - kEndRecordSize - 0xFFFF : 0;
    for (size_t i = size - kEndRecordSize + 1; i-- > lowest;) {
        if (Read32(data + i) == kEndRecord && i + kEndRecordSize + Read16(data + i + 20) == size) {
            *at = i;
            return true;
        }
    }
    return false;
}

}  // namespace

bool ReadArchiveEntries(const uint8_t* data, size_t size, std::vector<ArchiveEntry>* entries, std::string* problem) {
    entries->clear();
    size_t end = 0;
    if (!FindEndRecord(data, size, &end)) return Fail(problem, "not a zip archive, or the archive is truncated");
    const uint8_t* record = data + end;
    uint16_t count = Read16(record + 10);
    uint32_t directorySize = Read32(record + 12);
    uint32_t directoryOffset = Read32(record + 16);
    if (Read16(record + 4) != 0 || Read16(record + 6) != 0 || Read16(record + 8) != count)
        return Fail(problem, "multi-part archives are not supported");
    if (directoryOffset == 0xFFFFFFFF || count == 0xFFFF) return Fail(problem, "zip64 archives are not supported");
    if (static_cast<uint64_t>(directoryOffset) + directorySize > end)
        return Fail(problem, "the central directory lies outside the archive");
    size_t at = directoryOffset;
    const size_t directoryEnd = directoryOffset + directorySize;
    for (uint16_t i = 0; i < count; i++) {
        if (at + kCentralHeaderSize > directoryEnd || Read32(data + at) != kCentralHeader)
            return Fail(problem, "damaged central directory");
        const uint8_t* h = data + at;
        size_t nameLength = Read16(h + 28), extraLength = Read16(h + 30), commentLength = Read16(h + 32);
        size_t next = at + kCentralHeaderSize + nameLength + extraLength + commentLength;
        if (next > directoryEnd) return Fail(problem, "damaged central directory");
        ArchiveEntry entry;
        entry.name.assign(reinterpret_cast<const char*>(h + kCentralHeaderSize), nameLength);
        for (char& c : entry.name)
            if (c == '\\') c = '/';
        entry.flags = Read16(h + 8);
        entry.method = Read16(h + 10);
        entry.crc = Read32(h + 16);
        entry.packedSize = Read32(h + 20);
        entry.size = Read32(h + 24);
        entry.localHeader = Read32(h + 42);
        uint8_t host = h[5];
        uint32_t mode = Read32(h + 38) >> 16;
        entry.isLink = host == kUnixHost && (mode & 0170000) == 0120000;
        entry.isFolder = !entry.name.empty() && entry.name.back() == '/';
        entries->push_back(std::move(entry));
        at = next;
    }
    return true;
}

bool ExtractEntry(const uint8_t* data, size_t size, const ArchiveEntry& entry, std::string* out, std::string* problem) {
    out->clear();
    if (entry.flags & 1) return Fail(problem, "encrypted entries are not supported");
    if (entry.size > kMaxEntrySize) return Fail(problem, "entry too large");
    if (static_cast<uint64_t>(entry.localHeader) + kLocalHeaderSize > size ||
        Read32(data + entry.localHeader) != kLocalHeader)
        return Fail(problem, "damaged local header");
    const uint8_t* h = data + entry.localHeader;
    uint64_t start = static_cast<uint64_t>(entry.localHeader) + kLocalHeaderSize + Read16(h + 26) + Read16(h + 28);
    if (start + entry.packedSize > size) return Fail(problem, "the entry's data runs past the end of the archive");
    const uint8_t* packed = data + start;
    if (entry.method == 0) {
        if (entry.packedSize != entry.size) return Fail(problem, "stored entry with two sizes");
        out->assign(reinterpret_cast<const char*>(packed), entry.size);
    } else if (entry.method == 8) {
        out->resize(entry.size);
        z_stream stream = {};
        if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return Fail(problem, "inflate could not start");
        stream.next_in = const_cast<Bytef*>(packed);
        stream.avail_in = entry.packedSize;
        // One byte more than announced shows an entry that would grow past its size.
        char spare;
        stream.next_out = entry.size ? reinterpret_cast<Bytef*>(&(*out)[0]) : reinterpret_cast<Bytef*>(&spare);
        stream.avail_out = entry.size ? entry.size : 1;
        int result = inflate(&stream, Z_FINISH);
        uLong produced = stream.total_out;
        inflateEnd(&stream);
        if (result != Z_STREAM_END || produced != entry.size) {
            out->clear();
            return Fail(problem, "damaged compressed data");
        }
    } else {
        return Fail(problem, "unsupported compression method");
    }
    uLong crc = crc32(0L, Z_NULL, 0);
    crc = crc32(crc, reinterpret_cast<const Bytef*>(out->data()), static_cast<uInt>(out->size()));
    if (crc != entry.crc) {
        out->clear();
        return Fail(problem, "CRC mismatch");
    }
    return true;
}

std::string UnsafeEntryReason(const ArchiveEntry& entry) {
    const std::string& name = entry.name;
    if (entry.isLink) return "a link";
    if (name.empty()) return "an empty name";
    if (name.find('\0') != std::string::npos) return "a NUL in the name";
    if (name[0] == '/') return "an absolute path";
    if (name.find(':') != std::string::npos) return "a drive letter or stream name";
    size_t start = 0;
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos) slash = name.size();
        std::string part = name.substr(start, slash - start);
        if (part == "..") return "a \"..\" component";
        start = slash + 1;
    }
    return "";
}

namespace {

bool ReadWholeFile(const char* path, std::vector<uint8_t>* data) {
    FILE* file = fopen(path, "rb");
    if (!file) return false;
    uint8_t buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) data->insert(data->end(), buffer, buffer + n);
    bool ok = !ferror(file);
    fclose(file);
    return ok;
}

// Makes each folder of relative below destination; false when one cannot be
// made or is a link on disk, which could lead the write elsewhere.
bool MakeFolders(const std::string& destination, const std::string& relative, bool lastIsFolder) {
    std::string path = destination;
    size_t start = 0;
    while (true) {
        size_t slash = relative.find('/', start);
        if (slash == std::string::npos && !lastIsFolder) return true;
        std::string part = relative.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!part.empty() && part != ".") {
            path += plat::kSepStr + part;
            if (plat::IsSymbolicLink(path.c_str()) || !plat::MakeFolder(path.c_str())) return false;
        }
        if (slash == std::string::npos) return true;
        start = slash + 1;
    }
}

std::string HostPath(const std::string& destination, const std::string& relative) {
    std::string path = destination + plat::kSepStr + relative;
    for (char& c : path)
        if (c == '/') c = plat::kSep;
    return path;
}

bool WriteEntry(const std::string& path, const std::string& content) {
    std::string part = path + ".part";
    FILE* file = plat::CreateFreshFile(part.c_str());
    if (!file) return false;
    bool ok = fwrite(content.data(), 1, content.size(), file) == content.size();
    ok = fclose(file) == 0 && ok;
    // A link planted at the name is replaced, never written through.
    if (ok) ok = plat::ReplaceFileWith(part.c_str(), path.c_str());
    if (!ok) plat::DeleteFileAt(part.c_str());
    return ok;
}

}  // namespace

bool UnpackArchive(const char* archivePath, const char* destination, UnpackReport* report) {
    *report = UnpackReport();
    std::vector<uint8_t> data;
    if (!ReadWholeFile(archivePath, &data)) return Fail(&report->problem, "the archive cannot be read");
    std::vector<ArchiveEntry> entries;
    if (!ReadArchiveEntries(data.data(), data.size(), &entries, &report->problem)) return false;

    // Check everything before the first write.
    std::vector<bool> safe(entries.size());
    std::string content;
    for (size_t i = 0; i < entries.size(); i++) {
        std::string reason = UnsafeEntryReason(entries[i]);
        safe[i] = reason.empty();
        if (!safe[i]) {
            report->refused.push_back(entries[i].name + ": " + reason);
            continue;
        }
        std::string problem;
        if (!entries[i].isFolder && !ExtractEntry(data.data(), data.size(), entries[i], &content, &problem)) {
            report->problem = entries[i].name + ": " + problem;
            return false;
        }
    }
    if (!plat::MakeFolder(destination)) return Fail(&report->problem, "the target folder cannot be made");
    for (size_t i = 0; i < entries.size(); i++) {
        if (!safe[i]) continue;
        const ArchiveEntry& entry = entries[i];
        if (!MakeFolders(destination, entry.name, entry.isFolder)) {
            report->refused.push_back(entry.name + ": its folder cannot be made or is a link");
            continue;
        }
        if (entry.isFolder) continue;
        std::string problem;
        if (!ExtractEntry(data.data(), data.size(), entry, &content, &problem)) {
            report->problem = entry.name + ": " + problem;
            return false;
        }
        if (!WriteEntry(HostPath(destination, entry.name), content)) {
            report->problem = entry.name + ": cannot be written";
            return false;
        }
        report->filesWritten++;
    }
    return true;
}
