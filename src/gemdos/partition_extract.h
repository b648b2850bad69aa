// Copying one partition of the medium, as stored, into an image file,
// optionally with the two bytes of every word exchanged.
#pragma once

#include <cstdint>
#include <functional>

#include "gemdos/partition.h"
#include "image/medium.h"
#include "image/storage.h"

namespace retrodisk::gemdos {

struct ExtractOutcome {
    enum class Status { done, read_failed, write_failed, stopped } status = Status::done;
    std::uint64_t failed_sector = 0;  // medium sector that could not be read
    std::uint64_t bytes_written = 0;
};

// `stop_requested` (when set) is polled before each chunk; true ends the copy
// there, with the chunks before it in `out`.
ExtractOutcome extract_partition(image::Medium& medium, const Partition& partition, bool swap_bytes,
                                 image::Storage& out, const std::function<bool()>& stop_requested = {});

}  // namespace retrodisk::gemdos
