// The uncompressed size a compressed file states about itself, read before its data.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace retrodisk::image {

// The sum over the xz index of every stream; nothing when the file is damaged.
std::optional<std::uint64_t> xz_uncompressed_size(const std::string& path);

// The sum of the content sizes in the zstd frame headers; nothing when a frame
// leaves it out (streamed input) or the frames do not reach the file's end exactly.
std::optional<std::uint64_t> zstd_uncompressed_size(const std::string& path);

}  // namespace retrodisk::image
