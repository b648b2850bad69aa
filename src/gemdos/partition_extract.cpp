/*
 * Copies a partition chunk by chunk from the medium to an output file: each chunk is read, has its
 * bytes swapped if asked, and is written before the next is read. bytes_written is both the next
 * write position and the count reported to the caller, and it grows only after a complete write.
 * However the copy ends, the output is flushed before the outcome is returned.
 */
#include "gemdos/partition_extract.h"

#include <algorithm>
#include <vector>

#include "gemdos/browser_medium.h"
#include "image/byte_swap.h"
#include "image/transfer_constants.h"

namespace retrodisk::gemdos {
namespace {

ExtractOutcome copy_partition(image::Medium& medium, const Partition& partition, bool swap_bytes,
                              image::Storage& out, const std::function<bool()>& stop_requested) {
    ExtractOutcome outcome;
    StoredSectors stored(medium);
    std::vector<std::uint8_t> chunk(std::size_t{image::chunk_sectors} * 512);
    for (std::uint32_t done = 0; done < partition.sector_count;) {
        if (stop_requested && stop_requested()) {
            outcome.status = ExtractOutcome::Status::stopped;
            return outcome;
        }
        std::uint32_t n = std::min(partition.sector_count - done, image::chunk_sectors);
        std::size_t bytes = std::size_t{n} * 512;
        std::uint64_t first = partition.first_sector + done;
        if (!medium.read_sectors(first, n, chunk.data())) {
            // Copy what can be read and name the first sector that cannot.
            std::uint32_t good = 0;
            while (good < n && medium.read_sectors(first + good, 1, chunk.data() + std::size_t{good} * 512)) ++good;
            // If a chunk starts at sector 1000 and 1005 is the first that fails, n becomes 5: 2560
            // bytes are still written and 1005 is reported.
            n = good;
            bytes = std::size_t{n} * 512;
            outcome.status = ExtractOutcome::Status::read_failed;
            outcome.failed_sector = first + good;
        }
        if (swap_bytes) image::swap_words_in_place(chunk.data(), bytes);
        if (out.write_at(outcome.bytes_written, chunk.data(), bytes) != bytes) {
            outcome.status = ExtractOutcome::Status::write_failed;
            return outcome;
        }
        outcome.bytes_written += bytes;
        // A read error ends the copy only here, after the readable sectors in front of it have
        // been written.
        if (outcome.status != ExtractOutcome::Status::done) return outcome;
        done += n;
    }
    return outcome;
}

}  // namespace

ExtractOutcome extract_partition(image::Medium& medium, const Partition& partition, bool swap_bytes,
                                 image::Storage& out, const std::function<bool()>& stop_requested) {
    ExtractOutcome outcome = copy_partition(medium, partition, swap_bytes, out, stop_requested);
    // Also after a failure: what was copied should be kept.
    const bool stored = out.flush();
    // A failed flush replaces only an outcome of done, so an earlier error or a stop stays the
    // reported cause.
    if (!stored && outcome.status == ExtractOutcome::Status::done) outcome.status = ExtractOutcome::Status::write_failed;
    return outcome;
}

}  // namespace retrodisk::gemdos
