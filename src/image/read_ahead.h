// Decompression ahead of the copy, on a thread of its own: while the copy writes
// one piece to the medium, the next is being decoded (as `xz -dc | dd` overlaps
// the two in two processes). Memory stays at a few pieces.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "image/image_source.h"

namespace retrodisk::image {

class ReadAhead {
public:
    // Reads `source` front to back from its present position; the source must
    // not be used otherwise until the reader is gone or has ended().
    explicit ReadAhead(ImageSource& source);
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // The next `length` bytes; fewer only once the source came to its end or
    // failed (then the source's error() tells which).
    std::size_t read(void* buffer, std::size_t length);

private:
    static constexpr std::size_t piece_bytes = std::size_t{1} << 20;
    static constexpr std::size_t pieces_ahead = 4;
    void run();

    ImageSource& source_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<std::uint8_t>> decoded_;
    bool ended_ = false;     // the thread read its last piece
    bool stopping_ = false;  // the reader goes away
    std::vector<std::uint8_t> current_;
    std::size_t current_at_ = 0;
    std::thread thread_;
};

}  // namespace retrodisk::image
