// SHA-256 of an image file computed beside the transfer that writes or reads it,
// on a thread of its own. The transfer fills buffers of a small ring and hands
// each one over in file order (header first); the thread hashes it and returns
// it to the ring. No byte is copied on the way, and memory stays at the ring's
// size: when all buffers wait to be hashed, the transfer waits for one.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "image/transfer_constants.h"
#include "platform/aligned_buffer.h"

namespace retrodisk::image {

class Sha256Hasher {
public:
    // `buffers` buffers of `buffer_bytes` each (rounded up to 4096 bytes; they are
    // aligned for O_DIRECT reads).
    explicit Sha256Hasher(std::size_t buffer_bytes = chunk_bytes, std::size_t buffers = 4);
    // Stops the thread; bytes not yet hashed are dropped (a transfer that failed).
    ~Sha256Hasher();
    Sha256Hasher(const Sha256Hasher&) = delete;
    Sha256Hasher& operator=(const Sha256Hasher&) = delete;

    // An empty buffer of the ring to fill; waits while every buffer is queued.
    platform::AlignedBuffer take_empty();
    // Queues the filled part of `buffer` (its length()) to be hashed after
    // everything queued before it.
    void submit(platform::AlignedBuffer buffer);
    // submit() and take_empty() in one step: the transfer's usual call per chunk.
    platform::AlignedBuffer exchange(platform::AlignedBuffer filled);
    // Queues bytes that sit in a buffer of the caller (an image header): copied
    // into ring buffers, so for small pieces only.
    void submit_copy(std::span<const std::uint8_t> bytes);

    // Waits until everything queued is hashed and returns the digest as 64
    // lowercase hex digits, as sha256sum prints it; nothing when the library
    // failed. Queue nothing after it.
    std::optional<std::string> finish();

private:
    void run();

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<platform::AlignedBuffer> queued_;
    std::vector<platform::AlignedBuffer> empty_;
    bool closing_ = false;  // finish() or the destructor: no more buffers come
    bool stopping_ = false; // the destructor: drop what is queued
    bool done_ = false;     // the thread has hashed all and ended
    std::optional<std::string> digest_;
    std::thread thread_;
};

}  // namespace retrodisk::image
