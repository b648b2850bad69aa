/*
 * Copies a run of sectors between two media in chunks, and can hash the data on the way and
 * compare the copy with its source afterwards. The steps share one TransferResult: copy_sectors
 * counts the sectors done, verify_copy checks just that many, and finish_hash writes a checksum
 * file only if no error or abort is recorded. A sector may take a different number of bytes on
 * each side, so positions are kept in sectors and turned into bytes through each medium's layout.
 * The other functions open the files, write the header, flush, name the cause of a failure and
 * remove an unfinished result.
 */
#include "image/sector_copy.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "image/checksum_file.h"
#include "image/hdf_header.h"
#include "image/medium_texts.h"
#include "image/progress_steps.h"
#include "image/transfer_constants.h"
#include "image/transfer_rate.h"
#include "platform/aligned_buffer.h"
#include "platform/file_identity.h"

namespace retrodisk::image {
namespace {

// Polls before each of the next `count` sectors; the number of them that may move.
std::uint32_t sectors_before_abort(ui::Activity& activity, std::uint32_t count, bool& aborted) {
    // An abort at the third poll returns 2: the two sectors already polled for are still copied,
    // and the caller's loop ends after them.
    for (std::uint32_t i = 0; i < count; ++i) {
        if (activity.abort_requested()) {
            aborted = true;
            return i;
        }
    }
    return count;
}

// The bytes a target with low-byte sectors stores for `sectors` halved sectors:
// each byte followed by a zero, as the file gets them.
void hash_expanded(Sha256Hasher& hasher, const std::uint8_t* data, std::uint32_t sectors, std::size_t sector_size) {
    // The vector starts as zeros, so only the even places need filling: 41 42 becomes 41 00 42 00.
    std::vector<std::uint8_t> stored(std::size_t{sectors} * sector_size * 2);
    for (std::size_t i = 0; i < std::size_t{sectors} * sector_size; ++i) stored[2 * i] = data[i];
    hasher.submit_copy(stored);
}

// Reads the rest of a chunk after the sector at `got` failed, sector by sector
// where it must: unreadable sectors become zeros and go into `bad`.
std::uint32_t rescue_chunk(Medium& source, std::uint64_t first, std::uint32_t n, std::uint32_t got,
                           std::uint8_t* data, BadSectors& bad) {
    const std::size_t size = source.layout().sector_size;
    // Each round zeroes the sector that failed and tries the rest in one read. With n = 8 and got
    // = 3, sector 3 is zeroed and 4 to 7 are read; if two of those arrive, got is 6 and sector 6
    // is next. The result is always n, as the loop has no other way out.
    while (got < n) {
        std::memset(data + got * size, 0, size);
        bad.add(first + got);
        const std::uint32_t next = got + 1;
        // A bad last sector leaves nothing to read, so the chunk ends here without a read of zero
        // sectors.
        got = next == n ? n : next + source.read_chunk(first + next, n - next, data + next * size);
    }
    return got;
}

}  // namespace

void copy_sectors(Medium& source, Medium& target, const SectorCopy& copy, ui::Activity& activity,
                  TransferResult& result) {
    const std::size_t stored = target.layout().stored_size();
    const std::size_t sector_size = source.layout().sector_size;
    Sha256Hasher* hasher = copy.hasher;
    platform::AlignedBuffer chunk = hasher ? hasher->take_empty() : platform::AlignedBuffer(chunk_bytes);
    // For a swapped target whose hash is to cover the source bytes, the data is hashed before
    // write_chunk gets the buffer. Otherwise hashing waits for the write and covers only the
    // sectors that were written.
    const bool hash_before_write = hasher && copy.hash_source && target.layout().swapped;

    ProgressSteps steps;
    TransferRate rate(std::uint64_t{copy.count} * sector_size, TransferRate::Clock::now());
    activity.progress_reset();
    activity.wait_cursor();
    const bool per_sector = copy.poll == SectorCopy::Poll::every_sector;
    int chunks_since_poll = 0;
    std::uint32_t done = 0;
    while (done < copy.count && !result.aborted) {
        const std::uint32_t remaining = copy.count - done;
        // Full chunks go first. A remainder smaller than a chunk moves in one piece when polling
        // per sector, otherwise one sector at a time.
        std::uint32_t n = remaining >= chunk_sectors ? chunk_sectors : (per_sector ? remaining : 1);
        if (per_sector) {
            n = sectors_before_abort(activity, n, result.aborted);
            if (n == 0) break;
        } else if (n == chunk_sectors) {
            // Only full chunks are counted and polled for here; the single sectors of the
            // remainder run on without a poll.
            if (chunks_since_poll == chunks_per_poll) {
                if (activity.abort_requested()) {
                    result.aborted = true;
                    break;
                }
                activity.wait_cursor();
                chunks_since_poll = 0;
            }
            ++chunks_since_poll;
        }

        std::uint32_t got = source.read_chunk(copy.source_first + done, n, chunk.data());
        // A rescue fills the chunk up to n, so the read error below can arise only without one.
        if (got < n && copy.rescue) got = rescue_chunk(source, copy.source_first + done, n, got, chunk.data(), *copy.rescue);
        if (hash_before_write) hasher->submit_copy({chunk.data(), got * sector_size});
        // Only the sectors that were read are written, so those in front of a bad one still reach
        // the target.
        const std::size_t put = target.write_chunk(copy.target_first + done, got, chunk.data());
        // A partly written sector does not count as done, though its bytes count in bytes_written:
        // 1300 bytes at 512 a sector give 2 sectors.
        const auto written = static_cast<std::uint32_t>(put / stored);
        result.bytes_written += put;
        if (hasher && !hash_before_write && written > 0) {
            if (!copy.hash_source && target.layout().low_bytes) {
                hash_expanded(*hasher, chunk.data(), written, sector_size);
            } else {
                chunk.set_length(std::size_t{written} * sector_size);
                // The filled buffer goes to the hasher and another comes back, which saves a copy.
                // This must follow the write, and the data must not be used again in this round.
                chunk = hasher->exchange(std::move(chunk));
            }
        }
        // A short write is tested first because its sector lies before the one that failed to
        // read. The sector named is a target number here and a source number for a read error.
        if (written < got) {
            result.error = TransferError::write;
            result.failed_sector = copy.target_first + done + written;
        } else if (got < n) {
            result.error = TransferError::read;
            result.failed_sector = copy.source_first + done + got;
        }
        // Counted before the loop is left on an error, so the sectors in front of the failure are
        // part of the result.
        done += written;
        result.sectors_done += written;
        if (result.error != TransferError::none) break;

        // Polling per sector, the bar catches up on all steps passed: a first chunk reaching 10 %
        // passes 2, 4, 6 and 8 and gives four. In the other mode it moves at most one step a
        // round.
        if (per_sector) {
            while (steps.after(done, copy.count)) activity.progress_step();
        } else if (steps.after(done, copy.count)) {
            activity.progress_step();
        }
        if (auto text = rate.update(std::uint64_t{done} * sector_size, TransferRate::Clock::now()))
            activity.progress_text(*text);
    }
    activity.arrow_cursor();
}

void verify_copy(Medium& source, Medium& target, const SectorCopy& copy, ui::Activity& activity,
                 TransferResult& result) {
    // Only what was really copied is compared, so a copy that was cut short can still be checked.
    const std::uint32_t count = result.sectors_done;
    const auto range_of = [count](const Medium& m, std::uint64_t first) {
        const std::uint64_t size = m.layout().stored_size();
        // With a base offset of 128 and 512 bytes a sector, sector 10 starts at byte 5248.
        return std::pair{m.layout().base_offset + first * size, std::uint64_t{count} * size};
    };
    const auto [source_at, source_bytes] = range_of(source, copy.source_first);
    const auto [target_at, target_bytes] = range_of(target, copy.target_first);
    // Both ranges are dropped before the first read, so that the comparison does not merely see
    // data still held in memory from the copy.
    source.storage().drop_cache(source_at, source_bytes);
    target.storage().drop_cache(target_at, target_bytes);

    const std::size_t size = source.layout().sector_size;
    platform::AlignedBuffer expected(chunk_bytes), found(chunk_bytes);
    ProgressSteps steps;
    TransferRate rate(std::uint64_t{count} * size, TransferRate::Clock::now());
    activity.progress_reset();
    std::uint32_t done = 0;
    while (done < count) {
        if (activity.abort_requested()) {
            result.aborted = true;
            return;
        }
        const std::uint32_t n = std::min(count - done, chunk_sectors);
        std::uint32_t have = source.read_chunk(copy.source_first + done, n, expected.data());
        if (have < n && copy.rescue) {
            // Sectors a rescue read left as zeros read as zeros again; one that
            // failed only now differs from the data the image holds.
            BadSectors again;
            // The second list is thrown away, so the caller's list does not get the same sector
            // twice.
            have = rescue_chunk(source, copy.source_first + done, n, have, expected.data(), again);
        }
        const std::uint32_t got = target.read_chunk(copy.target_first + done, n, found.data());
        const std::uint32_t both = std::min(have, got);
        std::uint32_t same = 0;
        while (same < both && std::memcmp(expected.data() + same * size, found.data() + same * size, size) == 0) ++same;
        // Compared with n and not with both, so a short read on either side fails as well. If 8
        // sectors are wanted and the target yields 5 equal ones, same is 5 and the sixth is named.
        if (same < n) {
            result.error = TransferError::verify;
            result.failed_sector = copy.target_first + done + same;
            result.verified_sectors = done + same;
            return;
        }
        done += n;
        while (steps.after(done, count)) activity.progress_step();
        if (auto text = rate.update(std::uint64_t{done} * size, TransferRate::Clock::now())) activity.progress_text(*text);
    }
    result.verified_sectors = done;
}

void finish_hash(Sha256Hasher& hasher, const std::string& checksum_path, const std::string& image_name,
                 TransferResult& result) {
    // The hasher is finished even after an error or abort; the digest of an incomplete copy is
    // then discarded and no checksum file is written.
    auto digest = hasher.finish();
    if (!result.ok() || result.aborted) return;
    if (!digest) {
        result.error = TransferError::file_error;
        result.detail = checksum_path + ": the SHA-256 could not be computed";
        return;
    }
    result.sha256 = *digest;
    if (std::string reason; !write_checksum_file(checksum_path, *digest, image_name, &reason)) {
        result.error = TransferError::file_error;
        result.detail = reason;
    }
}

std::uint32_t transfer_count(const Medium& medium) {
    // The count is capped before the cast; a larger medium would otherwise wrap to a small number.
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(medium.sector_count(), std::numeric_limits<std::uint32_t>::max()));
}

bool same_file(const std::string& a, const std::string& b) {
    return platform::same_data(a, b);
}

TransferFiles open_source_create_target(const std::string& source, const std::string& target) {
    TransferFiles files;
    if (!source.empty()) {
        OpenedStorage opened = open_storage_with_reason(source, platform::Access::read);
        files.source = std::move(opened.storage);
        files.reason = open_reason(source, opened.error);
    }
    // These checks come before the target is created, since creating it could destroy the data of
    // a source that is the same file.
    if (!files.source) {
        files.error = TransferError::open_source;
    } else if (same_file(source, target)) {
        files.error = TransferError::same_file;
    } else if (files.source->size() == 0) {
        // Nothing to copy: an existing result keeps its bytes.
        files.error = TransferError::empty_source;
    } else {
        OpenedStorage created = create_storage_with_reason(target);
        files.target = std::move(created.storage);
        if (!files.target) {
            files.error = TransferError::open_target;
            files.reason = open_reason(target, created.error);
        }
    }
    return files;
}

TransferResult with_system_reason(const std::string& source, const std::string& target,
                                  const std::function<TransferResult()>& copy) {
    // Cleared first so that an older failure is not taken for this one, and saved right after the
    // copy, before building a text can change it. A reason the copy has already given is kept.
    errno = 0;
    TransferResult r = copy();
    const int error = errno;
    if (error != 0 && r.reason.empty()) {
        if (r.error == TransferError::read) r.reason = system_reason(source, error);
        if (r.error == TransferError::write || r.error == TransferError::unstored) r.reason = system_reason(target, error);
    }
    return r;
}

void remove_incomplete_result(const std::string& path, bool incomplete, TransferResult& result) {
    if (!incomplete) return;
    std::error_code ec;
    // symlink_status does not follow links, so a link or a device given as the target stays; only
    // a regular file is removed.
    if (std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::regular) return;
    if (std::filesystem::remove(path, ec)) result.removed_result = path;
}

void write_header(Storage& target, std::int32_t format, std::int32_t sectors_per_track, std::int32_t heads,
                  std::int32_t cylinders, TransferResult& result) {
    const HdfHeader header = fill_hdf_header(format, sectors_per_track, heads, cylinders);
    if (target.write_at(0, header.data(), header.size()) == header.size()) {
        result.header_bytes = hdf_header_size;
    } else {
        result.error = TransferError::write;
    }
}

void flush_target(Medium& target, TransferResult& result) {
    // The flush is made even after an earlier error, but that error is kept, as it came first.
    const bool stored = target.flush();
    if (!stored && result.error == TransferError::none) result.error = TransferError::unstored;
}

}  // namespace retrodisk::image
