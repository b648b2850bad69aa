// gzip through zlib, member after member, each checked against its CRC and length.
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include "image/source_openers.h"
#include "platform/pc_files.h"

namespace retrodisk::image {

namespace {

constexpr std::size_t input_buffer_bytes = 262144;

// Decodes on demand: read() drives inflate, refill() supplies compressed bytes, and next_member()
// decides what follows a finished member. in_member_ tells a cut-off file from a regular end, and
// ended_ or a recorded error stops further decoding.
class GzipSource final : public ImageSource {
public:
    GzipSource(std::string path, platform::PcFile file)
        : path_(std::move(path)), file_(std::move(file)), input_(input_buffer_bytes) {}
    ~GzipSource() override {
        // Only a stream that inflateInit2 set up may be ended.
        if (started_) inflateEnd(&stream_);
    }
    // zlib's internal state points back to stream_, so the object must not be copied or moved; it
    // lives behind a unique_ptr.
    GzipSource(const GzipSource&) = delete;
    GzipSource& operator=(const GzipSource&) = delete;

    // Must succeed once before the first read().
    bool start() {
        // 16 + 15: gzip wrapper only, the largest window.
        started_ = inflateInit2(&stream_, 16 + MAX_WBITS) == Z_OK;
        return started_;
    }

    // Returns fewer bytes than asked only at the end or on an error, so the caller has to look at
    // error() to tell them apart. A member's CRC and length come after its data, which may have
    // been handed out by the time a mismatch is found. A read that fills the buffer exactly can
    // return before that check; reading on past the data makes it happen.
    std::size_t read(void* buffer, std::size_t length) override {
        stream_.next_out = static_cast<Bytef*>(buffer);
        std::size_t done = 0;
        while (done < length && !ended_ && error().empty()) {
            // avail_out is narrower than size_t on 64-bit systems, so a large request is served in
            // steps of at most 1 GiB.
            const std::size_t step = std::min<std::size_t>(length - done, 1u << 30);
            stream_.next_out = static_cast<Bytef*>(buffer) + done;
            stream_.avail_out = static_cast<uInt>(step);
            if (stream_.avail_in == 0 && !refill()) break;
            const int result = inflate(&stream_, Z_NO_FLUSH);
            // Counted before the result is examined: bytes decoded ahead of an error still reach
            // the caller.
            done += step - stream_.avail_out;
            if (result == Z_STREAM_END) {
                // The loop then goes on filling the same buffer, so members join without a seam.
                next_member();
            } else if (result == Z_DATA_ERROR || result == Z_NEED_DICT) {
                fail(path_, std::string("the compressed data is corrupt (") +
                                (stream_.msg != nullptr ? stream_.msg : "invalid data") + ")");
            } else if (result != Z_OK && result != Z_BUF_ERROR) {
                fail(path_, "the gzip decoder failed");
            }
        }
        return done;
    }
    // A gzip trailer holds the length of its own member modulo 4 GiB, which cannot vouch for the
    // whole file.
    std::optional<std::uint64_t> uncompressed_size() const override { return std::nullopt; }
    Compression compression() const override { return Compression::gzip; }

private:
    // More compressed bytes; at the end of the file inside a member the file was cut off.
    bool refill() {
        // read() gives 0 both at the end and on failure; errno, cleared first, tells which.
        errno = 0;
        const std::size_t got = file_.read(input_.data(), input_.size());
        if (got == 0) {
            if (errno != 0) fail(path_, std::strerror(errno));
            else if (in_member_) fail_cut_off(path_, "the compressed data ends early (the file is cut off)");
            else ended_ = true;
            return false;
        }
        stream_.next_in = input_.data();
        stream_.avail_in = static_cast<uInt>(got);
        in_member_ = true;
        return true;
    }

    // After a member: another member, zero padding, or the end. Anything else
    // is refused rather than guessed at.
    void next_member() {
        in_member_ = false;
        for (;;) {
            if (stream_.avail_in == 0) {
                errno = 0;
                const std::size_t got = file_.read(input_.data(), input_.size());
                if (got == 0) {
                    if (errno != 0) fail(path_, std::strerror(errno));
                    ended_ = true;
                    return;
                }
                stream_.next_in = input_.data();
                stream_.avail_in = static_cast<uInt>(got);
            }
            // Once a zero byte is seen, the rest of the file must be zero, across refills too;
            // even another member after padding is refused.
            if (padding_ || stream_.next_in[0] == 0) {
                padding_ = true;
                const bool zeros = std::all_of(stream_.next_in, stream_.next_in + stream_.avail_in,
                                               [](Bytef b) { return b == 0; });
                if (!zeros) {
                    fail(path_, "unexpected data after the compressed image");
                    return;
                }
                stream_.avail_in = 0;
                continue;
            }
            // Only the first byte of the gzip signature is tested, since the second may not be in
            // the buffer yet; inflate checks the full header.
            if (stream_.next_in[0] != 0x1f) {
                fail(path_, "unexpected data after the compressed image");
                return;
            }
            // Keeps next_in and avail_in, so decoding resumes at the bytes already buffered.
            inflateReset(&stream_);
            in_member_ = true;
            return;
        }
    }

    std::string path_;
    platform::PcFile file_;
    std::vector<Bytef> input_;
    // Zeroed because inflateInit2 reads the allocator fields, where null selects zlib's own.
    z_stream stream_{};
    bool started_ = false;
    bool in_member_ = false;
    bool padding_ = false;
    bool ended_ = false;
};

}  // namespace

OpenedSource open_gzip_source(const std::string& path) {
    // Cleared so that the failure text reports this open and not an older error.
    errno = 0;
    platform::PcFile file = platform::PcFile::open_read(path);
    if (!file) return {nullptr, open_failure(path, errno)};
    auto source = std::make_unique<GzipSource>(path, std::move(file));
    if (!source->start()) return {nullptr, path + ": the gzip decoder could not start"};
    return {std::move(source), {}};
}

}  // namespace retrodisk::image
