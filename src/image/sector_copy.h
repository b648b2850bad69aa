// The copy loop under every transfer between a medium and an image file: chunks of
// 256 sectors through two buffers allocated once, halving, expanding or swapping on
// the way, the abort poll and the progress steps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "image/storage.h"
#include "image/transfer_result.h"
#include "ui/activity.h"

namespace retrodisk::image {

struct SectorCopy {
    enum class Shape {
        same,    // sectors go out as they come
        halve,   // 512-byte sectors in, their even bytes (256) out
        expand,  // 256-byte halved sectors in, 512-byte sectors out (odd bytes zero)
    };
    enum class Poll {
        every_four_chunks,  // drive transfers: before every fifth, ninth ... chunk; a rest of
                            // fewer than 256 sectors moves one sector per call, unpolled
        every_sector,       // image tools: before every sector
    };

    std::uint64_t source_offset = 0;  // byte of the first sector to read
    std::uint64_t target_offset = 0;  // byte where the first sector goes
    std::uint64_t source_first = 0;   // number of the first sector in the source's own numbering
    std::uint64_t target_first = 0;   // and in the target's (named by error reports)
    std::uint32_t count = 0;
    Shape shape = Shape::same;
    bool swap = false;  // exchange the bytes of each word of the 512-byte sectors
    Poll poll = Poll::every_four_chunks;

    std::size_t source_size() const { return shape == Shape::expand ? 256 : 512; }
    std::size_t target_size() const { return shape == Shape::halve ? 256 : 512; }
};

// Moves the sectors, adding to `result` (sectors_done, bytes_written, aborted, and
// a read or write error with the sector it names). Whole sectors that arrived before
// a short read are still written.
void copy_sectors(Storage& source, Storage& target, const SectorCopy& copy, ui::Activity& activity,
                  TransferResult& result);

// After a transfer of `length` bytes moved only `moved`, the rest is moved one sector
// at a time from the last whole sector on, up to the first sector that fails: so the
// sectors in front of a bad one still get through and the bad one is the one named.
// `move(at, n)` transfers n bytes from `at` bytes into the transfer and returns the
// bytes it moved. Returns the bytes moved in all.
template <typename Move>
std::size_t retry_by_sector(std::size_t moved, std::size_t length, std::size_t sector_size, Move move) {
    std::size_t done = moved / sector_size * sector_size;
    while (done < length) {
        const std::size_t n = length - done < sector_size ? length - done : sector_size;
        const std::size_t m = move(done, n);
        if (m < n) return done + m;
        done += n;
    }
    return done;
}

// Whole stored sectors of `sector_size` bytes after `offset` in `storage`, at most 2^32 - 1.
std::uint32_t sectors_after(const Storage& storage, std::uint64_t offset, std::size_t sector_size);

// True when both names lead to one existing file or device.
bool same_file(const std::string& a, const std::string& b);

struct TransferFiles {
    std::unique_ptr<Storage> source, target;
    TransferError error = TransferError::none;
};
// Opens `source` for reading (empty: nothing selected) and creates `target`,
// refusing to create the source itself.
TransferFiles open_source_create_target(const std::string& source, const std::string& target);

// Writes the 128-byte header of `format` with the geometry at the start of a new
// image, before any sector: a result cut short keeps it, so that the sectors it
// holds stay usable as an image (its size tells how many there are).
// header_bytes 128, or a write error.
void write_header(Storage& target, std::int32_t format, std::int32_t sectors_per_track, std::int32_t heads,
                  std::int32_t cylinders, TransferResult& result);

// Asks the target to store what it was given (a drive or file may hold writes in
// a cache and fail them later); an `unstored` error when it cannot and nothing
// failed before.
void flush_target(Storage& target, TransferResult& result);

}  // namespace retrodisk::image
