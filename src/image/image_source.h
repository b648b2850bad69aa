// The bytes of an image file read front to back, whether the file is plain or
// compressed (gzip, xz, zstd, bzip2, or a zip holding one image), with constant memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "image/compression_kind.h"

namespace retrodisk::image {

class ImageSource {
public:
    virtual ~ImageSource() = default;
    // Fills `buffer` with the next `length` uncompressed bytes; fewer only at the
    // end of the image or on an error, and 0 once nothing is left. After a short
    // read, error() tells the two apart.
    virtual std::size_t read(void* buffer, std::size_t length) = 0;
    // Empty while all is well; otherwise the file and the reason, e.g.
    // "card.img.xz: Compressed data is corrupt". A damaged or cut-off file is
    // always an error, never a short image.
    const std::string& error() const { return error_; }
    // The error is the data's end before the image's (a cut-off file), not data
    // that failed its check.
    bool ended_early() const { return ended_early_; }
    // The uncompressed size when the file or its container states it (a plain
    // file, a zip entry, an xz index, zstd frame headers); nothing otherwise
    // (gzip keeps it only modulo 4 GiB, bzip2 not at all).
    virtual std::optional<std::uint64_t> uncompressed_size() const = 0;
    virtual Compression compression() const = 0;

protected:
    void fail(const std::string& path, const std::string& reason) {
        if (error_.empty()) error_ = path + ": " + reason;
    }
    void fail_cut_off(const std::string& path, const std::string& reason) {
        if (error_.empty()) ended_early_ = true;
        fail(path, reason);
    }

private:
    std::string error_;
    bool ended_early_ = false;
};

struct OpenedSource {
    std::unique_ptr<ImageSource> source;  // null when the file cannot be read as an image
    std::string error;                    // the file and the reason when source is null
};

// Opens `path` and recognises its container by its first bytes, whatever its
// name; a plain file is read through the same interface, so a transfer has one path.
OpenedSource open_image_source(const std::string& path);

}  // namespace retrodisk::image
