/*
 * A worker thread decodes the source in pieces of 1 MiB into a queue of at most four, which read()
 * empties on the caller's thread. The mutex guards the queue and both flags, and one condition
 * variable serves both waits: for room and for data.
 */
#include "image/read_ahead.h"

#include <algorithm>
#include <cstring>

namespace retrodisk::image {

// The new thread uses the other members at once, so thread_ must stay the last member declared and
// thus the last initialised.
ReadAhead::ReadAhead(ImageSource& source) : source_(source), thread_([this] { run(); }) {}

ReadAhead::~ReadAhead() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void ReadAhead::run() {
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return stopping_ || decoded_.size() < pieces_ahead; });
            if (stopping_) return;
        }
        std::vector<std::uint8_t> piece(piece_bytes);
        const std::size_t got = source_.read(piece.data(), piece.size());
        piece.resize(got);
        {
            std::lock_guard lock(mutex_);
            // The last, short piece is queued under the same lock that sets ended_, so a reader
            // cannot see the end and miss those bytes.
            if (got > 0) decoded_.push_back(std::move(piece));
            if (got < piece_bytes) ended_ = true;
        }
        changed_.notify_all();
        if (got < piece_bytes) return;
    }
}

std::size_t ReadAhead::read(void* buffer, std::size_t length) {
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < length) {
        if (current_at_ == current_.size()) {
            std::unique_lock lock(mutex_);
            changed_.wait(lock, [this] { return ended_ || !decoded_.empty(); });
            if (decoded_.empty()) break;  // ended: nothing more comes
            current_ = std::move(decoded_.front());
            decoded_.pop_front();
            current_at_ = 0;
            lock.unlock();
            changed_.notify_all();
        }
        const std::size_t n = std::min(length - done, current_.size() - current_at_);
        std::memcpy(out + done, current_.data() + current_at_, n);
        current_at_ += n;
        done += n;
    }
    return done;
}

}  // namespace retrodisk::image
