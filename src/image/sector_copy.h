// The copy loop under every transfer between a medium and an image file: chunks of
// 256 sectors through one page-aligned buffer allocated once, the abort poll and
// the progress steps. The two media do the halving, expanding and swapping of
// their layouts on the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "image/bad_sectors.h"
#include "image/medium.h"
#include "image/sha256_hasher.h"
#include "image/storage.h"
#include "image/transfer_result.h"
#include "ui/activity.h"

namespace retrodisk::image {

struct SectorCopy {
    enum class Poll {
        every_four_chunks,  // drive transfers: before every fifth, ninth ... chunk; a rest of
                            // fewer than 256 sectors moves one sector per call, unpolled
        every_sector,       // image tools: before every sector
    };

    std::uint64_t source_first = 0;  // first sector read, in the source medium's numbering
    std::uint64_t target_first = 0;  // and where it goes in the target's (named by error reports)
    std::uint32_t count = 0;
    Poll poll = Poll::every_four_chunks;
    // Hashes the image side's bytes as they pass (the source's when the image is
    // read, the target's when it is written); null: nothing is hashed.
    Sha256Hasher* hasher = nullptr;
    bool hash_source = false;
    // Reads on past sectors that stay unreadable sector by sector: zeros go to
    // the target and the sector (in the source's numbering) into `bad`.
    BadSectors* rescue = nullptr;
};

// Moves the sectors from `source` to `target` (both with the sector size the copy
// sees: 512, or 256 for halved sectors), adding to `result` (sectors_done,
// bytes_written, aborted, and a read or write error with the sector it names).
// Whole sectors that arrived before a short read are still written.
void copy_sectors(Medium& source, Medium& target, const SectorCopy& copy, ui::Activity& activity,
                  TransferResult& result);

// Reads the sectors a copy moved from both media again and compares them; the
// cache of both is dropped first, so the read comes from the devices. The first
// difference (or a sector the read-back cannot read) is a verify error naming
// the sector in the target's numbering; else verified_sectors counts them. With
// `rescue` set, source sectors that stay unreadable compare as zeros.
void verify_copy(Medium& source, Medium& target, const SectorCopy& copy, ui::Activity& activity,
                 TransferResult& result);

// Ends the hash of a transfer: the digest into `result` and the checksum file
// written, when the transfer went well; `image_name` is named in the file.
void finish_hash(Sha256Hasher& hasher, const std::string& checksum_path, const std::string& image_name,
                 TransferResult& result);

// Sectors of a medium as a sector count of a transfer: at most 2^32 - 1.
std::uint32_t transfer_count(const Medium& medium);

// True when both names lead to one existing file or device.
bool same_file(const std::string& a, const std::string& b);

struct TransferFiles {
    std::unique_ptr<Storage> source, target;
    TransferError error = TransferError::none;
    std::string reason;  // the file that failed and why
};
// Opens `source` for reading (empty: nothing selected) and creates `target`,
// refusing to create the source itself.
TransferFiles open_source_create_target(const std::string& source, const std::string& target);

// Runs a copy and, when it ends in a read or write error the system gave a
// reason for, names the side and the reason ("card.img: No space left on device").
TransferResult with_system_reason(const std::string& source, const std::string& target,
                                  const std::function<TransferResult()>& copy);

// Removes the result file `path` when `incomplete` (a regular file only: a
// result may be a device) and notes it in `result`: an image copied from a
// damaged one is not left to pass for a whole copy.
void remove_incomplete_result(const std::string& path, bool incomplete, TransferResult& result);

// Writes the 128-byte header of `format` with the geometry at the start of a new
// image, before any sector: a result cut short keeps it, so that the sectors it
// holds stay usable as an image (its size tells how many there are).
// header_bytes 128, or a write error.
void write_header(Storage& target, std::int32_t format, std::int32_t sectors_per_track, std::int32_t heads,
                  std::int32_t cylinders, TransferResult& result);

// The end of every transfer that wrote, also of one that failed or was stopped
// (the sectors that were written should be kept): asks the target to store what
// it was given (a drive or file may hold writes in a cache and fail them later);
// an `unstored` error when it cannot and nothing failed before.
void flush_target(Medium& target, TransferResult& result);

}  // namespace retrodisk::image
