/*
 * Tells the compression kind from a file's first bytes, from the ending of its name or from an
 * option word, and names a kind for messages. The byte test knows all five containers, while name
 * and word lead only to gzip, xz and zstd.
 */
#include "image/compression_kind.h"

#include <algorithm>
#include <initializer_list>

#include "image/file_name.h"

namespace retrodisk::image {

namespace {

// The length is compared first, so a short start is never read past its end.
bool starts_with(const std::uint8_t* start, std::size_t length, std::initializer_list<std::uint8_t> magic) {
    return length >= magic.size() && std::equal(magic.begin(), magic.end(), start);
}

}  // namespace

// The order of the tests doesn't matter, as no two patterns fit the same bytes: a skippable zstd
// frame may start with 0x50, which is 'P', but its second byte is 0x2a and not 'K'.
Compression detect_compression(const std::uint8_t* start, std::size_t length) {
    // gzip: magic and the deflate method, the only one defined.
    if (starts_with(start, length, {0x1f, 0x8b, 0x08})) return Compression::gzip;
    if (starts_with(start, length, {0xfd, '7', 'z', 'X', 'Z', 0x00})) return Compression::xz;
    if (starts_with(start, length, {0x28, 0xb5, 0x2f, 0xfd})) return Compression::zstd;
    // A zstd file may begin with a skippable frame (magic 0x184D2A50..5F, little-endian).
    if (length >= 4 && (start[0] & 0xf0) == 0x50 && start[1] == 0x2a && start[2] == 0x4d && start[3] == 0x18)
        return Compression::zstd;
    // The fourth byte is bzip2's block size digit, so "BZh9" matches and "BZh0" doesn't.
    if (length >= 4 && start[0] == 'B' && start[1] == 'Z' && start[2] == 'h' && start[3] >= '1' && start[3] <= '9')
        return Compression::bzip2;
    // A local file header, or the end record of an empty archive.
    if (starts_with(start, length, {'P', 'K', 3, 4}) || starts_with(start, length, {'P', 'K', 5, 6}))
        return Compression::zip;
    return Compression::none;
}

// Only the last ending counts: "disk.gz.img" gives none.
Compression compression_by_name(const std::string& path) {
    if (ends_with_ignoring_case(path, ".gz")) return Compression::gzip;
    if (ends_with_ignoring_case(path, ".xz")) return Compression::xz;
    if (ends_with_ignoring_case(path, ".zst")) return Compression::zstd;
    return Compression::none;
}

// Words must match exactly, unlike file name endings: "GZ" gives nothing.
std::optional<Compression> compression_by_word(const std::string& word) {
    if (word == "gz") return Compression::gzip;
    if (word == "xz") return Compression::xz;
    if (word == "zst") return Compression::zstd;
    return std::nullopt;
}

const char* compression_name(Compression kind) {
    switch (kind) {
        case Compression::gzip: return "gzip";
        case Compression::xz: return "xz";
        case Compression::zstd: return "zstd";
        case Compression::bzip2: return "bzip2";
        case Compression::zip: return "zip";
        case Compression::none: break;
    }
    return "plain";
}

}  // namespace retrodisk::image
