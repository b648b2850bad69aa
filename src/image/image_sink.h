// An image file written front to back through a compressor: gzip, xz or zstd.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "image/compression_kind.h"
#include "image/stream_encoders.h"
#include "platform/medium_file.h"

namespace retrodisk::image {

class ImageSink {
public:
    ~ImageSink();  // a sink not finished removes its file: a cut-off stream is no image
    ImageSink(const ImageSink&) = delete;
    ImageSink& operator=(const ImageSink&) = delete;

    // Creates (or replaces) `path`; null with the file and the reason in `error`.
    static std::unique_ptr<ImageSink> create(const std::string& path, Compression kind, const SinkOptions& options,
                                             std::string& error);

    // False on a failure (a full disk, a write error); error() names the file and
    // the reason, the file is removed, and later calls do nothing.
    bool write(const void* data, std::size_t length);
    // Ends the stream; false as for write. The file closes with the sink.
    bool finish();
    // Waits until the file is stored on its device; false when the system reports
    // that part of it could not be. Call after finish when that must be known.
    bool flush();
    const std::string& error() const { return error_; }
    std::uint64_t bytes_in() const { return bytes_in_; }
    std::uint64_t bytes_out() const { return bytes_out_; }

private:
    ImageSink(std::string path, platform::MediumFile file, std::unique_ptr<StreamEncoder> encoder)
        : path_(std::move(path)), file_(std::move(file)), encoder_(std::move(encoder)) {}
    bool pass_on(const std::uint8_t* bytes, std::size_t length);
    void give_up(const std::string& reason);

    std::string path_;
    platform::MediumFile file_;
    std::unique_ptr<StreamEncoder> encoder_;
    std::string error_;
    std::uint64_t bytes_in_ = 0;
    std::uint64_t bytes_out_ = 0;
    bool finished_ = false;
};

}  // namespace retrodisk::image
