// What a transfer between a medium and an image file did: the front ends build
// their status lines and messages from it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "image/bad_sectors.h"

namespace retrodisk::image {

enum class TransferError {
    none,
    open_source,  // the side read from could not be opened
    open_target,  // the side written to could not be opened or created
    same_file,    // source and target are one file: creating the target would destroy the source
    empty_source, // the source holds no byte: the target was left untouched
    unread_start, // the first sector of the range could not be read: the target was left untouched
    read,         // a read of the source fell short: failed_sector names the sector
    write,        // a write of the target fell short: failed_sector names the sector
    unstored,     // every write was taken, but the target could not store them all
    verify,       // the read-back differs from (or could not read) failed_sector
    file_error,   // a compressed image or a side file could not be read or written: `detail` says why
};

struct TransferResult {
    TransferError error = TransferError::none;
    bool aborted = false;              // the user stopped it at a poll
    std::uint32_t sectors_done = 0;    // whole sectors that reached the target
    std::uint64_t bytes_written = 0;   // bytes the target accepted, header not included
    std::uint32_t header_bytes = 0;    // bytes kept for the header in front of the sectors: 0, 128, or an HDF's data offset (up to 64 KiB)
    std::uint64_t failed_sector = 0;   // in the numbering of the side that failed
    std::string refusal{};             // why a drive was not opened, when the user can act on it
    std::string detail{};              // the file and the reason of a file_error
    std::uint64_t verified_sectors = 0;  // sectors the read-back found equal (verify asked)
    std::optional<std::string> sha256{};  // the image file's hash (hash asked, transfer done)
    BadSectors bad{};                  // unreadable sectors a rescue read filled with zeros
    std::string rescue_hint{};         // how to retry them, with the map's name
    bool stopped_at_medium_end = false;  // an image of unknown size went on past the medium
    std::string removed_result{};      // the result file a damaged source left incomplete, removed
    std::string reason{};              // the file and the system's reason, e.g. "card.img: No space left on device"

    // Both sides were opened and the copy ran (to its end or to a stop).
    bool ran() const {
        return error == TransferError::none || error == TransferError::read || error == TransferError::write ||
               error == TransferError::unstored || error == TransferError::verify;
    }
    bool ok() const { return error == TransferError::none; }
    // Done with every sector: no error, and no sector missing from a rescue read
    // nor left out of an image larger than the medium.
    bool complete() const { return ok() && bad.empty() && !stopped_at_medium_end; }
};

// Called once both sides are open, before the first sector moves (the
// "... Right click to abort" line is shown then).
using TransferStarted = std::function<void()>;

}  // namespace retrodisk::image
