/*
 * Picks the reader for an image file from its first bytes. The file opened here serves only for
 * that look; the chosen opener gets the path and starts from the beginning.
 */
#include "image/image_source.h"

#include <array>
#include <cerrno>
#include <cstring>

#include "image/source_openers.h"
#include "platform/pc_files.h"

namespace retrodisk::image {

std::string open_failure(const std::string& path, int error_number) {
    return path + ": " + (error_number != 0 ? std::strerror(error_number) : "not a regular file");
}

OpenedSource open_image_source(const std::string& path) {
    // open_failure takes an errno of 0 as a refusal without a system error, so a stale value would
    // give the wrong reason.
    errno = 0;
    platform::PcFile file = platform::PcFile::open_read(path);
    if (!file) return {nullptr, open_failure(path, errno)};
    std::array<std::uint8_t, compression_magic_bytes> start{};
    const std::size_t got = file.read(start.data(), start.size());
    const Compression kind = detect_compression(start.data(), got);
    switch (kind) {
        case Compression::none: return open_plain_source(path);
        case Compression::gzip: return open_gzip_source(path);
        default: return open_archive_source(path, kind);
    }
}

}  // namespace retrodisk::image
