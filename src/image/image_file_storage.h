// Image files as storage for the copy loop, whatever their container: a plain
// file, a compressed one read front to back, a compressed one written front to
// back, or a plain one written with holes where the data is zero.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "image/compression_kind.h"
#include "image/image_source.h"
#include "image/read_ahead.h"
#include "image/sha256_hasher.h"
#include "image/storage.h"

namespace retrodisk::image {

// The uncompressed bytes of a compressed image as storage. Reads go front to
// back; a read behind the present position opens the file again (a verify pass).
// size() is the uncompressed size when the container states it, else -1.
class StreamStorage final : public Storage {
public:
    StreamStorage(std::string path, std::unique_ptr<ImageSource> source);
    std::size_t read_at(std::uint64_t offset, void* buffer, std::size_t length) override;
    std::size_t write_at(std::uint64_t, const void*, std::size_t) override { return 0; }
    std::int64_t size() const override;
    ~StreamStorage() override;
    // True once a read came to the end of the data without an error.
    bool at_end() const { return at_end_ && source_ && source_->error().empty(); }
    // The file and the reason of a failed read (asked after a short read);
    // empty while all is well.
    std::string error() const { return source_ ? source_->error() : error_; }
    // Whether data follows `offset` (read up to there); a damage found on the
    // way, also one the stream's end-of-data check finds, shows in error().
    bool more_after(std::uint64_t offset) {
        std::uint8_t byte = 0;
        return read_at(offset, &byte, 1) == 1;
    }
    // The failed read was the data's end before the image's (a cut-off file).
    bool ended_early() const { return source_ && source_->ended_early(); }

private:
    bool seek(std::uint64_t offset);
    std::size_t next(void* buffer, std::size_t length);
    std::string path_;
    std::unique_ptr<ImageSource> source_;
    std::optional<std::uint64_t> size_;
    std::unique_ptr<ReadAhead> ahead_;  // decodes the source on a thread of its own
    std::uint64_t position_ = 0;
    bool at_end_ = false;
    std::string error_;
};

struct OpenedImage {
    std::unique_ptr<Storage> storage;
    StreamStorage* stream = nullptr;  // the same storage when the file is compressed
    Compression compression = Compression::none;
    std::string error;  // the file and the reason when storage is null
};

// Opens an existing image for reading: plain files as they are, compressed ones
// (recognised by their first bytes) through a decompressing stream.
OpenedImage open_image_for_reading(const std::string& path);

// The uncompressed bytes of the image at `path`, counted by reading it to its end
// (for a stream whose container does not state its size); up to a damage when
// it has one.
std::uint64_t size_read_through(const std::string& path);

// Creates an image file to write front to back: compressed when `kind` is not
// none, else plain with holes for all-zero data. Null with the reason in `error`.
std::unique_ptr<Storage> create_image_file(const std::string& path, Compression kind, std::string& error);

// For the tools that need random access to an image (the browsers): "Decompress
// the image first: zstd -d card.img.zst" when `path` is a compressed file;
// nothing for a plain file or one that cannot be read.
std::optional<std::string> decompress_first_text(const std::string& path);

// Queues every byte of the file at `path` to `hasher` (the hash of a compressed
// image is that of its file, which the decompressing stream does not see);
// false when it cannot be read.
bool hash_file(Sha256Hasher& hasher, const std::string& path);

}  // namespace retrodisk::image
