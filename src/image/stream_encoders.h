// The compressors behind ImageSink: gzip (zlib), xz (liblzma, multi-threaded) and
// zstd (libzstd, multi-threaded, with a checksum libarchive 3.6 cannot ask for).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "image/compression_kind.h"

namespace retrodisk::image {

// The levels match the command-line tools people compare with: gzip's and xz's
// own defaults (6), and zstd -1, which keeps up with a card reader.
constexpr int gzip_level = 6;
constexpr int xz_preset = 6;
constexpr int zstd_level = 1;
// The piece of output a compressor fills before handing it on.
constexpr std::size_t encoder_output_bytes = 262144;

struct SinkOptions {
    // Compressor threads for xz and zstd; 0 takes one per processor.
    unsigned threads = 0;
};

// Turns bytes into a compressed stream handed on in pieces.
class StreamEncoder {
public:
    using Emit = std::function<bool(const std::uint8_t* bytes, std::size_t length)>;
    virtual ~StreamEncoder() = default;
    // Compresses `length` bytes and, with `finish`, ends the stream, passing the
    // output to `emit`. Empty when fine, else the reason; a false from `emit`
    // stops it (the caller knows why).
    virtual std::string encode(const void* data, std::size_t length, bool finish, const Emit& emit) = 0;
};

// A compressor for gzip, xz or zstd; null for another kind or when it cannot start
// (`error` then says why).
std::unique_ptr<StreamEncoder> make_stream_encoder(Compression kind, const SinkOptions& options, std::string& error);

// The xz and zstd compressors behind it, from liblzma and libzstd; in a build
// without them, null with "... not in this build" in `error`.
std::unique_ptr<StreamEncoder> make_xz_encoder(const SinkOptions& options, std::string& error);
std::unique_ptr<StreamEncoder> make_zstd_encoder(const SinkOptions& options, std::string& error);

}  // namespace retrodisk::image
