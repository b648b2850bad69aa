// The multi-threaded compressors: xz through liblzma, zstd through libzstd.
#include <lzma.h>
#include <zstd.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "image/stream_encoders.h"

namespace retrodisk::image {

namespace {

// Zero in the options asks for one thread per processor. hardware_concurrency returns 0 when it
// cannot tell, so the result is held at 1 or more.
unsigned thread_count(const SinkOptions& options) {
    if (options.threads != 0) return options.threads;
    return std::max(1u, std::thread::hardware_concurrency());
}

class XzEncoder final : public StreamEncoder {
public:
    XzEncoder() : output_(encoder_output_bytes) {}
    // lzma_end also takes a stream that is still at LZMA_STREAM_INIT, so this holds when start
    // failed or never ran.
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

    // Feeds one piece of input and hands the output to emit a buffer at a time; start must have
    // succeeded first. An empty string comes back both when the piece is done and when emit
    // returns false, so the caller learns of a stop from its own emit.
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
            // Without finish, a buffer left with room means liblzma has no more to give for now. A
            // full one may hide more output, so the loop goes round again even when the input is
            // all taken. With finish, the end is LZMA_STREAM_END.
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
        // ZSTD_createCCtx gives null when memory runs out; ZSTD_freeCCtx accepts that null in the
        // destructor.
        if (context_ == nullptr) return false;
        bool ok = !ZSTD_isError(ZSTD_CCtx_setParameter(context_, ZSTD_c_compressionLevel, zstd_level)) &&
                  !ZSTD_isError(ZSTD_CCtx_setParameter(context_, ZSTD_c_checksumFlag, 1));
        // A library built without threads refuses workers: it then compresses alone.
        ZSTD_CCtx_setParameter(context_, ZSTD_c_nbWorkers, static_cast<int>(thread_count(options)));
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
            // The return value counts bytes zstd still holds. At the end 0 means the frame is
            // complete; before that the piece is done once its input is taken, and held bytes come
            // out in later calls.
            if (finish ? remaining == 0 : in.pos == in.size) return {};
        }
    }

private:
    ZSTD_CCtx* context_;
    std::vector<std::uint8_t> output_;
};

}  // namespace

// error is written only when null comes back; otherwise it keeps what the caller had in it.
std::unique_ptr<StreamEncoder> make_xz_encoder(const SinkOptions& options, std::string& error) {
    auto encoder = std::make_unique<XzEncoder>();
    if (encoder->start(thread_count(options))) return encoder;
    error = "the xz compressor could not start";
    return nullptr;
}

std::unique_ptr<StreamEncoder> make_zstd_encoder(const SinkOptions& options, std::string& error) {
    auto encoder = std::make_unique<ZstdEncoder>();
    if (encoder->start(options)) return encoder;
    error = "the zstd compressor could not start";
    return nullptr;
}

}  // namespace retrodisk::image
