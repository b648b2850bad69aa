// The compressed containers an image may come in, told apart by their first bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace retrodisk::image {

enum class Compression { none, gzip, xz, zstd, bzip2, zip };

// Bytes of a file's start that detect_compression looks at.
constexpr std::size_t compression_magic_bytes = 6;

// The container whose magic number `start` begins with; none for anything else
// (a plain image). `length` may be shorter than compression_magic_bytes.
Compression detect_compression(const std::uint8_t* start, std::size_t length);

// The kind a written file gets from its name: ".gz", ".xz" or ".zst" at the end
// (any case); none for every other name.
Compression compression_by_name(const std::string& path);

// "gz", "xz", "zst" (the --compress words) to a kind; nothing for another word.
std::optional<Compression> compression_by_word(const std::string& word);

// "gzip", "xz", "zstd", "bzip2", "zip" or "plain", for messages.
const char* compression_name(Compression kind);

}  // namespace retrodisk::image
