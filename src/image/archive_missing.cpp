// A build without libarchive, liblzma and libzstd: xz, zstd, bzip2 and zip
// images are refused by name, read or written; gzip stays.
#include "image/medium_texts.h"
#include "image/source_openers.h"
#include "image/stream_encoders.h"

namespace retrodisk::image {

OpenedSource open_archive_source(const std::string& path, Compression kind) {
    return {nullptr, path + ": " + compressed_not_in_build(kind)};
}

std::unique_ptr<StreamEncoder> make_xz_encoder(const SinkOptions&, std::string& error) {
    error = compressed_not_in_build(Compression::xz);
    return nullptr;
}

std::unique_ptr<StreamEncoder> make_zstd_encoder(const SinkOptions&, std::string& error) {
    error = compressed_not_in_build(Compression::zstd);
    return nullptr;
}

}  // namespace retrodisk::image
