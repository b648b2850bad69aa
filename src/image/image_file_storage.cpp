/*
 * Gives plain and compressed image files one storage interface. Opening looks at the first bytes:
 * a plain file is handed on as it is, a compressed one is wrapped in a forward-only stream that
 * imitates offsets by skipping ahead or by reopening the file. Creating works the same way round,
 * with a compressor that takes strictly consecutive writes or a plain sparse file. The remaining
 * functions read a whole file for its size or hash, or name the command that unpacks it.
 */
#include "image/image_file_storage.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "image/image_sink.h"
#include "image/medium_texts.h"

namespace retrodisk::image {
namespace {

// A compressed image being written: bytes come front to back (a header, then
// the sectors). flush() ends the stream.
class SinkStorage final : public Storage {
public:
    explicit SinkStorage(std::unique_ptr<ImageSink> sink) : sink_(std::move(sink)) {}
    std::size_t read_at(std::uint64_t, void*, std::size_t) override { return 0; }
    std::size_t write_at(std::uint64_t offset, const void* buffer, std::size_t length) override {
        // A compressor cannot go back or leave a gap, so a write must start exactly where the last
        // one ended; anything else counts as a short write of 0.
        if (offset != sink_->bytes_in() || finished_) return 0;
        return sink_->write(buffer, length) ? length : 0;
    }
    std::int64_t size() const override { return static_cast<std::int64_t>(sink_->bytes_in()); }
    bool flush() override {
        // Finishing a second time would fail, so a repeated flush repeats the first result.
        if (finished_) return ok_;
        finished_ = true;
        // The end of the stream has to be written before the file is forced to its device.
        ok_ = sink_->finish() && sink_->flush();
        return ok_;
    }

private:
    std::unique_ptr<ImageSink> sink_;
    bool finished_ = false;
    bool ok_ = false;
};

}  // namespace

// The size is asked of the member source_, since the parameter has been moved from by then. It is
// kept in size_, so size() still answers while seek has no source.
StreamStorage::StreamStorage(std::string path, std::unique_ptr<ImageSource> source)
    : path_(std::move(path)), source_(std::move(source)), size_(source_->uncompressed_size()) {}

StreamStorage::~StreamStorage() { ahead_.reset(); }

std::int64_t StreamStorage::size() const { return size_ ? static_cast<std::int64_t>(*size_) : -1; }

std::size_t StreamStorage::next(void* buffer, std::size_t length) {
    // Made at the first read, and again after seek has dropped it, so that it is bound to the
    // current source.
    if (!ahead_) ahead_ = std::make_unique<ReadAhead>(*source_);
    const std::size_t got = ahead_->read(buffer, length);
    position_ += got;
    // A short read is the end of the data or an error; at_end() tells them apart by the source's
    // error text.
    if (got < length) at_end_ = true;
    return got;
}

bool StreamStorage::seek(std::uint64_t offset) {
    // Also taken when an earlier reopening failed and left no source, so a later read tries the
    // file again.
    if (offset < position_ || !source_) {
        // The read-ahead works on *source_ from its own thread, so it must be gone before the
        // source is replaced.
        ahead_.reset();
        OpenedSource again = open_image_source(path_);
        source_ = std::move(again.source);
        if (!source_) {
            error_ = again.error;
            return false;
        }
        position_ = 0;
        at_end_ = false;
    }
    std::vector<std::uint8_t> skipped;
    while (position_ < offset) {
        // Skipped data still has to be decoded, at most 1 MiB at a time: an offset 2.5 MiB ahead
        // takes reads of 1, 1 and 0.5 MiB.
        skipped.resize(std::min<std::uint64_t>(offset - position_, 1 << 20));
        if (next(skipped.data(), skipped.size()) < skipped.size()) return false;
    }
    return true;
}

std::size_t StreamStorage::read_at(std::uint64_t offset, void* buffer, std::size_t length) {
    // Nothing lies ahead once the end was met; only an offset behind position_ is worth a
    // reopening.
    if (at_end_ && offset >= position_) return 0;
    if (!seek(offset)) return 0;
    return next(buffer, length);
}

OpenedImage open_image_for_reading(const std::string& path) {
    OpenedImage opened;
    OpenedStorage file = open_storage_with_reason(path, platform::Access::read);
    auto plain = std::move(file.storage);
    if (!plain) {
        opened.error = open_reason(path, file.error);
        return opened;
    }
    std::uint8_t start[compression_magic_bytes] = {};
    // The number of bytes read goes along, so a file shorter than the magic is judged by what it
    // has.
    opened.compression = detect_compression(start, plain->read_at(0, start, sizeof start));
    if (opened.compression == Compression::none) {
        // Plain files and devices are read where asked, as any medium.
        opened.storage = std::move(plain);
        return opened;
    }
    OpenedSource source = open_image_source(path);
    if (!source.source) {
        opened.error = source.error;
        return opened;
    }
    auto stream = std::make_unique<StreamStorage>(path, std::move(source.source));
    // Taken before the move below empties the pointer; it stays valid as long as opened.storage
    // owns the stream.
    opened.stream = stream.get();
    opened.storage = std::move(stream);
    return opened;
}

std::uint64_t size_read_through(const std::string& path) {
    OpenedSource opened = open_image_source(path);
    if (!opened.source) return 0;
    std::vector<std::uint8_t> buffer(std::size_t{1} << 20);
    std::uint64_t total = 0;
    for (;;) {
        const std::size_t got = opened.source->read(buffer.data(), buffer.size());
        total += got;
        // The source fills the buffer except at its end or on an error, so a short read finishes
        // the count either way.
        if (got < buffer.size()) return total;
    }
}

std::unique_ptr<Storage> create_image_file(const std::string& path, Compression kind, std::string& error) {
    if (kind != Compression::none) {
        auto sink = ImageSink::create(path, kind, {}, error);
        if (!sink) return nullptr;
        return std::make_unique<SinkStorage>(std::move(sink));
    }
    auto file = platform::MediumFile::create(path);
    if (!file) {
        error = open_reason(path, file.open_error());
        return nullptr;
    }
    auto storage = std::make_unique<FileStorage>(std::move(file));
    storage->write_sparse();
    return storage;
}

std::optional<std::string> decompress_first_text(const std::string& path) {
    auto file = open_storage(path, platform::Access::read);
    if (!file) return std::nullopt;
    std::uint8_t start[compression_magic_bytes] = {};
    const std::size_t got = file->read_at(0, start, sizeof start);
    const char* command = nullptr;
    switch (detect_compression(start, got)) {
        case Compression::none: return std::nullopt;
        case Compression::gzip: command = "gzip -dk "; break;
        case Compression::xz: command = "xz -dk "; break;
        case Compression::zstd: command = "zstd -d "; break;
        case Compression::bzip2: command = "bzip2 -dk "; break;
        case Compression::zip: command = "unzip "; break;
    }
    return "Decompress the image first: " + std::string(command) + path;
}

bool hash_file(Sha256Hasher& hasher, const std::string& path) {
    auto file = open_storage(path, platform::Access::read);
    if (!file) return false;
    platform::AlignedBuffer chunk = hasher.take_empty();
    std::uint64_t at = 0;
    for (;;) {
        const std::size_t got = file->read_at(at, chunk.data(), chunk.capacity());
        if (got == 0) break;
        at += got;
        chunk.set_length(got);
        // Hands the filled buffer to the hasher and takes another in return for the next read.
        chunk = hasher.exchange(std::move(chunk));
    }
    // A read of 0 may be the end or a failure; only a total equal to the file's size proves that
    // every byte was queued. An empty file passes with 0 == 0.
    return at == static_cast<std::uint64_t>(file->size());
}

}  // namespace retrodisk::image
