// Copying one partition of the medium, as stored, into an image file,
// optionally with the two bytes of every word exchanged.
#pragma once

#include <cstdint>

#include "gemdos/partition.h"
#include "image/medium.h"
#include "image/storage.h"

namespace retrodisk::gemdos {

struct ExtractOutcome {
    enum class Status { done, read_failed, write_failed } status = Status::done;
    std::uint64_t failed_sector = 0;  // medium sector that could not be read
    std::uint64_t bytes_written = 0;
};

ExtractOutcome extract_partition(image::Medium& medium, const Partition& partition, bool swap_bytes,
                                 image::Storage& out);

}  // namespace retrodisk::gemdos
