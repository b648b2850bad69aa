/*
 * Pushes image bytes through an encoder, whose output comes back through pass_on and is appended
 * to the file. The calls run create, write as often as needed, finish, then flush. Failures while
 * writing or finishing lead to give_up, which records the reason and removes the output, and
 * error_ then blocks further calls.
 */
#include "image/image_sink.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "image/medium_texts.h"

namespace retrodisk::image {

namespace {

// Only a regular file is removed: the output may have been a device or a pipe.
void remove_output(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow links, so an output named through a symbolic link is left in
    // place too.
    if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::regular)
        std::filesystem::remove(path, ec);
}

}  // namespace

std::unique_ptr<ImageSink> ImageSink::create(const std::string& path, Compression kind, const SinkOptions& options,
                                             std::string& error) {
    std::string reason;
    // The encoder comes first: a kind it cannot handle is refused before an existing file at path
    // is replaced.
    std::unique_ptr<StreamEncoder> encoder = make_stream_encoder(kind, options, reason);
    if (!encoder) {
        error = path + ": " + reason;
        return nullptr;
    }
    platform::MediumFile file = platform::MediumFile::create(path);
    if (!file) {
        error = open_reason(path, file.open_error());
        return nullptr;
    }
    return std::unique_ptr<ImageSink>(new ImageSink(path, std::move(file), std::move(encoder)));
}

ImageSink::~ImageSink() {
    // An abandoned sink has no failure to report, so the reason is empty and only the cleanup
    // happens.
    if (!finished_ && error_.empty()) give_up({});
}

bool ImageSink::pass_on(const std::uint8_t* bytes, std::size_t length) {
    // Cleared so that a short write without a system error is not blamed on an older errno.
    errno = 0;
    const std::size_t written = file_.write_at(bytes_out_, bytes, length);
    bytes_out_ += written;
    if (written == length) return true;
    give_up(errno != 0 ? std::strerror(errno) : "the disk is full");
    return false;
}

void ImageSink::give_up(const std::string& reason) {
    // The first reason is kept, as later ones tend to be consequences of it.
    if (!reason.empty() && error_.empty()) error_ = path_ + ": " + reason;
    encoder_.reset();
    file_.close();
    remove_output(path_);
}

bool ImageSink::write(const void* data, std::size_t length) {
    if (!error_.empty() || finished_ || !encoder_) return false;
    const std::string reason =
        encoder_->encode(data, length, false, [this](const std::uint8_t* b, std::size_t n) { return pass_on(b, n); });
    if (!reason.empty()) give_up(reason);
    bytes_in_ += length;
    return error_.empty();
}

bool ImageSink::finish() {
    if (!error_.empty() || finished_ || !encoder_) return false;
    const std::string reason =
        encoder_->encode(nullptr, 0, true, [this](const std::uint8_t* b, std::size_t n) { return pass_on(b, n); });
    if (!reason.empty()) give_up(reason);
    if (!error_.empty()) return false;
    // From here on the destructor keeps the file.
    finished_ = true;
    encoder_.reset();
    return true;
}

bool ImageSink::flush() {
    if (!finished_ || !error_.empty()) return false;
    if (file_.flush()) return true;
    // The stream is already complete, so unlike a failed write this leaves the file in place.
    error_ = path_ + ": " + std::strerror(errno);
    return false;
}

}  // namespace retrodisk::image
