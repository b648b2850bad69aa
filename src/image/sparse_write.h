// Plain image files written with holes where a chunk is all zeros: a mostly empty
// card image then takes the disk space of its data only.
#pragma once

#include <cstddef>
#include <cstdint>

namespace retrodisk::image {

// True when all `length` bytes are zero.
bool all_zero(const void* data, std::size_t length);

// Writes to a file opened for writing, at increasing or any offsets. Zero chunks
// past the file's size at the start are skipped (they read back as zeros); zero
// chunks over bytes the file already had are written, so old data never shows
// through a hole.
class SparseWriter {
public:
    // `fd` stays owned by the caller.
    explicit SparseWriter(int fd);
    // Bytes accepted: all of them, or fewer on a write error (errno tells why).
    std::size_t write_at(std::uint64_t offset, const void* data, std::size_t length);
    // Sets the file's size to `size` bytes, so that skipped chunks at its end
    // still count; false on an error (errno tells why).
    bool finish(std::uint64_t size);

private:
    int fd_;
    std::uint64_t initial_size_ = 0;
};

}  // namespace retrodisk::image
