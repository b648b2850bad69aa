#include "image/stream_encoders.h"

#include <lzma.h>
#include <zlib.h>
#include <zstd.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace retrodisk::image {

namespace {

constexpr std::size_t output_buffer_bytes = 262144;

unsigned thread_count(const SinkOptions& options) {
    if (options.threads != 0) return options.threads;
    return std::max(1u, std::thread::hardware_concurrency());
}

class GzipEncoder final : public StreamEncoder {
public:
    GzipEncoder() : output_(output_buffer_bytes) {}
    ~GzipEncoder() override {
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
            const bool last = finish && step == left;
            int result;
            do {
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

class XzEncoder final : public StreamEncoder {
public:
    XzEncoder() : output_(output_buffer_bytes) {}
    ~XzEncoder() override { lzma_end(&stream_); }
    XzEncoder(const XzEncoder&) = delete;
    XzEncoder& operator=(const XzEncoder&) = delete;

    bool start(unsigned threads) {
        // Blocks of liblzma's default size, each with its sizes, so that xz -T
        // can also decompress the file in parallel.
        lzma_mt mt{};
        mt.threads = threads;
        mt.preset = xz_preset;
        mt.check = LZMA_CHECK_CRC64;
        return lzma_stream_encoder_mt(&stream_, &mt) == LZMA_OK;
    }

    std::string encode(const void* data, std::size_t length, bool finish, const Emit& emit) override {
        stream_.next_in = static_cast<const std::uint8_t*>(data);
        stream_.avail_in = length;
        const lzma_action action = finish ? LZMA_FINISH : LZMA_RUN;
        for (;;) {
            stream_.next_out = output_.data();
            stream_.avail_out = output_.size();
            const lzma_ret result = lzma_code(&stream_, action);
            if (result != LZMA_OK && result != LZMA_STREAM_END) return "the xz compressor failed";
            const std::size_t produced = output_.size() - stream_.avail_out;
            if (produced > 0 && !emit(output_.data(), produced)) return {};
            if (result == LZMA_STREAM_END) return {};
            if (!finish && stream_.avail_in == 0 && stream_.avail_out != 0) return {};
        }
    }

private:
    lzma_stream stream_ = LZMA_STREAM_INIT;
    std::vector<std::uint8_t> output_;
};

class ZstdEncoder final : public StreamEncoder {
public:
    ZstdEncoder() : context_(ZSTD_createCCtx()), output_(ZSTD_CStreamOutSize()) {}
    ~ZstdEncoder() override { ZSTD_freeCCtx(context_); }
    ZstdEncoder(const ZstdEncoder&) = delete;
    ZstdEncoder& operator=(const ZstdEncoder&) = delete;

    bool start(const SinkOptions& options) {
        if (context_ == nullptr) return false;
        bool ok = !ZSTD_isError(ZSTD_CCtx_setParameter(context_, ZSTD_c_compressionLevel, zstd_level)) &&
                  !ZSTD_isError(ZSTD_CCtx_setParameter(context_, ZSTD_c_checksumFlag, 1));
        // A library built without threads refuses workers: it then compresses alone.
        ZSTD_CCtx_setParameter(context_, ZSTD_c_nbWorkers, static_cast<int>(thread_count(options)));
        if (options.total_size) ok = ok && !ZSTD_isError(ZSTD_CCtx_setPledgedSrcSize(context_, *options.total_size));
        return ok;
    }

    std::string encode(const void* data, std::size_t length, bool finish, const Emit& emit) override {
        ZSTD_inBuffer in{data, length, 0};
        const ZSTD_EndDirective mode = finish ? ZSTD_e_end : ZSTD_e_continue;
        for (;;) {
            ZSTD_outBuffer out{output_.data(), output_.size(), 0};
            const std::size_t remaining = ZSTD_compressStream2(context_, &out, &in, mode);
            if (ZSTD_isError(remaining)) return std::string("the zstd compressor failed (") + ZSTD_getErrorName(remaining) + ")";
            if (out.pos > 0 && !emit(output_.data(), out.pos)) return {};
            if (finish ? remaining == 0 : in.pos == in.size) return {};
        }
    }

private:
    ZSTD_CCtx* context_;
    std::vector<std::uint8_t> output_;
};

}  // namespace

std::unique_ptr<StreamEncoder> make_stream_encoder(Compression kind, const SinkOptions& options, std::string& error) {
    switch (kind) {
        case Compression::gzip: {
            auto encoder = std::make_unique<GzipEncoder>();
            if (encoder->start()) return encoder;
            break;
        }
        case Compression::xz: {
            auto encoder = std::make_unique<XzEncoder>();
            if (encoder->start(thread_count(options))) return encoder;
            break;
        }
        case Compression::zstd: {
            auto encoder = std::make_unique<ZstdEncoder>();
            if (encoder->start(options)) return encoder;
            break;
        }
        default:
            error = std::string("no compressor writes ") + compression_name(kind);
            return nullptr;
    }
    error = std::string("the ") + compression_name(kind) + " compressor could not start";
    return nullptr;
}

}  // namespace retrodisk::image
