// The readers behind open_image_source, one per way of decoding.
#pragma once

#include <string>

#include "image/image_source.h"

namespace retrodisk::image {

// Why PcFile::open_read failed; errno is set to 0 before the call, so that a file
// that opened but is no regular file leaves it 0.
std::string open_failure(const std::string& path, int error_number);

OpenedSource open_plain_source(const std::string& path);
// zlib: checks each member's CRC and length, which libarchive's gzip reader skips.
OpenedSource open_gzip_source(const std::string& path);
// libarchive: xz, zstd and bzip2 streams, and the one image of a zip.
OpenedSource open_archive_source(const std::string& path, Compression kind);

}  // namespace retrodisk::image
