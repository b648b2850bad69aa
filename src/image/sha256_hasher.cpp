/*
 * Buffers circulate between the transfer and the hashing thread: from empty_ to the caller,
 * through queued_ to run(), and back to empty_. One mutex guards both containers and the flags,
 * and one condition variable announces their changes, so each waiter rechecks its own condition.
 * finish() closes the queue and waits for the digest; the destructor also cuts the work short and
 * joins the thread.
 */
#include "image/sha256_hasher.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace retrodisk::image {
namespace {

struct FreeContext {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

std::string hex_digits(const unsigned char* bytes, unsigned length) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * length);
    for (unsigned i = 0; i < length; ++i) {
        hex.push_back(digits[bytes[i] >> 4]);
        hex.push_back(digits[bytes[i] & 0x0F]);
    }
    return hex;
}

}  // namespace

// At least one buffer is made, since take_empty() would otherwise wait forever. The ring is filled
// before the thread that shares it starts.
Sha256Hasher::Sha256Hasher(std::size_t buffer_bytes, std::size_t buffers) {
    for (std::size_t i = 0; i < std::max<std::size_t>(buffers, 1); ++i) empty_.emplace_back(buffer_bytes);
    thread_ = std::thread([this] { run(); });
}

Sha256Hasher::~Sha256Hasher() {
    {
        std::lock_guard lock(mutex_);
        closing_ = true;
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

platform::AlignedBuffer Sha256Hasher::take_empty() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !empty_.empty(); });
    platform::AlignedBuffer buffer = std::move(empty_.back());
    empty_.pop_back();
    buffer.set_length(0);
    return buffer;
}

void Sha256Hasher::submit(platform::AlignedBuffer buffer) {
    {
        std::lock_guard lock(mutex_);
        queued_.push_back(std::move(buffer));
    }
    changed_.notify_all();
}

// Submitting first lets even a ring of one buffer go round; taking first would wait for the very
// buffer the caller still holds.
platform::AlignedBuffer Sha256Hasher::exchange(platform::AlignedBuffer filled) {
    submit(std::move(filled));
    return take_empty();
}

void Sha256Hasher::submit_copy(std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        platform::AlignedBuffer buffer = take_empty();
        const std::size_t part = std::min(bytes.size(), buffer.capacity());
        std::memcpy(buffer.data(), bytes.data(), part);
        buffer.set_length(part);
        submit(std::move(buffer));
        bytes = bytes.subspan(part);
    }
}

std::optional<std::string> Sha256Hasher::finish() {
    std::unique_lock lock(mutex_);
    closing_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return done_; });
    return digest_;
}

void Sha256Hasher::run() {
    std::unique_ptr<EVP_MD_CTX, FreeContext> context(EVP_MD_CTX_new());
    bool good = context && EVP_DigestInit_ex(context.get(), EVP_sha256(), nullptr) == 1;
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !queued_.empty() || closing_; });
        // After finish() the loop goes on until the queue is empty, while stopping_ ends it with
        // buffers still queued.
        if (stopping_ || queued_.empty()) break;
        platform::AlignedBuffer buffer = std::move(queued_.front());
        queued_.pop_front();
        lock.unlock();
        // Hashing runs unlocked: the transfer fills the next buffer meanwhile.
        if (good && buffer.length() > 0)
            good = EVP_DigestUpdate(context.get(), buffer.data(), buffer.length()) == 1;
        lock.lock();
        empty_.push_back(std::move(buffer));
        changed_.notify_all();
    }
    // After a library failure the loop kept returning buffers unhashed, so that the transfer did
    // not block; digest_ then stays empty.
    if (!stopping_ && good) {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned length = 0;
        if (EVP_DigestFinal_ex(context.get(), digest, &length) == 1) digest_ = hex_digits(digest, length);
    }
    done_ = true;
    changed_.notify_all();
}

}  // namespace retrodisk::image
