/*
 * Compresses gzip here through zlib and hands the other kinds to their own factories.
 * make_stream_encoder() returns an encoder only once its compressor has started; encode() is then
 * called with successive pieces, and the last call sets finish to end the stream. Output leaves
 * through one reused buffer.
 */
#include "image/stream_encoders.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace retrodisk::image {

namespace {

class GzipEncoder final : public StreamEncoder {
public:
    GzipEncoder() : output_(encoder_output_bytes) {}
    ~GzipEncoder() override {
        // deflateEnd() is due only when deflateInit2() succeeded.
        if (started_) deflateEnd(&stream_);
    }
    GzipEncoder(const GzipEncoder&) = delete;
    GzipEncoder& operator=(const GzipEncoder&) = delete;

    bool start() {
        // 16 + 15: a gzip wrapper, the largest window.
        started_ = deflateInit2(&stream_, gzip_level, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        return started_;
    }

    std::string encode(const void* data, std::size_t length, bool finish, const Emit& emit) override {
        auto* in = static_cast<const Bytef*>(data);
        std::size_t left = length;
        for (;;) {
            // zlib counts in 32 bits: feed at most 1 GiB at a time.
            const std::size_t step = std::min<std::size_t>(left, 1u << 30);
            stream_.next_in = const_cast<Bytef*>(in);
            stream_.avail_in = static_cast<uInt>(step);
            // Only the final step may end the stream: 2.5 GiB with finish go in as 1, 1 and 0.5
            // GiB, and just the third uses Z_FINISH. An empty final call still passes here once
            // and writes the trailer.
            const bool last = finish && step == left;
            int result;
            do {
                // A full output buffer means zlib may hold more, so it is emptied and deflate()
                // runs again; the final step also repeats until Z_STREAM_END. Z_BUF_ERROR, which
                // only says that no progress was possible, is not treated as a failure.
                stream_.next_out = output_.data();
                stream_.avail_out = static_cast<uInt>(output_.size());
                result = deflate(&stream_, last ? Z_FINISH : Z_NO_FLUSH);
                if (result == Z_STREAM_ERROR) return "the gzip compressor failed";
                const std::size_t produced = output_.size() - stream_.avail_out;
                if (produced > 0 && !emit(output_.data(), produced)) return {};
            } while (stream_.avail_out == 0 || (last && result != Z_STREAM_END));
            in += step;
            left -= step;
            if (left == 0) return {};
        }
    }

private:
    z_stream stream_{};
    std::vector<Bytef> output_;
    bool started_ = false;
};

}  // namespace

std::unique_ptr<StreamEncoder> make_stream_encoder(Compression kind, const SinkOptions& options, std::string& error) {
    switch (kind) {
        case Compression::gzip: {
            auto encoder = std::make_unique<GzipEncoder>();
            if (encoder->start()) return encoder;
            error = "the gzip compressor could not start";
            return nullptr;
        }
        case Compression::xz: return make_xz_encoder(options, error);
        case Compression::zstd: return make_zstd_encoder(options, error);
        default:
            error = std::string("no compressor writes ") + compression_name(kind);
            return nullptr;
    }
}

}  // namespace retrodisk::image
