/*
 * Builds, converts and byte-swaps image files on top of Storage and Medium. The public entry
 * points open the source, create the target, call `started` once both are ready, and hand open
 * storages to the functions that move the bytes. A single TransferResult travels through each run:
 * the header step records how many bytes precede sector 0, the copy adds progress and errors, and
 * the flush comes after the last sector. Conversion and swapping do no byte work here; they
 * describe the source and result with different SectorLayouts and let copy_sectors run between the
 * two.
 */
#include "image/image_tools.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "image/hdf_header.h"
#include "image/image_file_storage.h"
#include "image/medium_texts.h"
#include "image/progress_steps.h"
#include "image/retry_by_sector.h"
#include "image/sector_copy.h"

namespace retrodisk::image {
namespace {

// The zero sectors of a new image: the file system allocates them as zeros in
// blocks this large, or they are written in blocks of zero_block_bytes. The file is
// the same as one written sector by sector, in far fewer calls.
constexpr std::uint64_t allocate_block_bytes = std::uint64_t{16} << 20;
// Both block sizes are multiples of 256 and 512, so a block that is fully stored always ends on a
// sector boundary.
constexpr std::size_t zero_block_bytes = std::size_t{1} << 20;

bool writes_header(std::int32_t format) { return format == hdf || format == hdf256; }

// Opens the selected image file, creates the result and copies.
template <typename Copy>
TransferResult run_tool(const ProgramState& state, const std::string& result_path, ui::Activity& activity,
                        const TransferStarted& started, Copy copy) {
    // For a drive number other than image_file the source path stays empty, so a stale medium_path
    // is not opened by mistake.
    const std::string source = state.drive_number == image_file ? state.medium_path : std::string();
    TransferFiles files = open_source_create_target(source, result_path);
    if (files.error != TransferError::none) return {.error = files.error, .reason = files.reason};
    // Called only once both files are open, so a caller never sees a start for a run that could
    // not begin.
    if (started) started();
    return with_system_reason(source, result_path,
                              [&] { return copy(*files.source, *files.target, state, activity); });
}

}  // namespace

TransferResult write_empty_image(Storage& target, const ProgramState& state, ui::Activity& activity) {
    TransferResult r;
    if (writes_header(state.image_format)) {
        write_header(target, state.image_format, state.sectors_per_track, state.heads, state.cylinders, r);
        if (!r.ok()) return r;
    }
    const std::size_t sector_size = state.image_format == hdf256 ? 256 : 512;
    // 64-bit arithmetic throughout: 32 sectors x 8 heads x 1000 cylinders give 256000 sectors, or
    // 131072000 bytes at 512 each. A geometry field that is zero or negative gives 0, the loop is
    // skipped, and just the header, if there is one, remains.
    const std::uint64_t total = state.geometry().sector_count();
    const std::uint64_t total_bytes = total * sector_size;

    // One 16 MiB block can cross several progress steps, which is why they are drained in a loop
    // at the end of each round.
    ProgressSteps steps;
    activity.progress_reset();
    activity.wait_cursor();
    std::vector<std::uint8_t> zeros;  // only when the file system cannot allocate zeros itself
    std::uint64_t done_bytes = 0;
    while (done_bytes < total_bytes) {
        // Polled between blocks so that a large image can be stopped like a transfer.
        if (done_bytes != 0 && activity.abort_requested()) {
            r.aborted = true;
            break;
        }
        const std::uint64_t remaining = total_bytes - done_bytes;
        std::uint64_t put = 0;
        std::uint64_t n = std::min<std::uint64_t>(allocate_block_bytes, remaining);
        // extend_with_zeros takes the new length of the file, not the bytes to add, so header and
        // finished blocks are counted in. The 131072000 bytes above take seven blocks of 16 MiB
        // and a last one of 13 MiB.
        if (zeros.empty() && target.extend_with_zeros(r.header_bytes + done_bytes + n)) {
            put = n;
        } else {
            // The first refusal falls through to a written block in the same round. From then on
            // `zeros` is not empty, which also serves as the flag that stops further attempts to
            // extend the file.
            if (zeros.empty()) zeros.resize(zero_block_bytes);
            n = std::min<std::uint64_t>(zero_block_bytes, remaining);
            const std::uint64_t write_to = r.header_bytes + done_bytes;
            const std::size_t length = static_cast<std::size_t>(n);
            put = target.write_at(write_to, zeros.data(), length);
            if (put < n) {
                // Resumes from the bytes already taken, in sector-sized pieces, so the sectors in
                // front of a failing one still count. The offsets passed in are relative to this
                // block, hence write_to + at.
                put = retry_by_sector(static_cast<std::size_t>(put), length, sector_size, [&](std::size_t at, std::size_t size) {
                    return target.write_at(write_to + at, zeros.data(), size);
                });
            }
        }
        done_bytes += put;
        r.bytes_written = done_bytes;
        // Rounds down, so a sector stored in part is not counted as done. If 1300 bytes of
        // 512-byte sectors went out, two are done and sector 2, counting from 0, is reported as
        // the failed one.
        r.sectors_done = static_cast<std::uint32_t>(done_bytes / sector_size);
        if (put < n) {
            r.error = TransferError::write;
            r.failed_sector = r.sectors_done;
            break;
        }
        while (steps.after(r.sectors_done, total)) activity.progress_step();
    }
    // Wraps the target only because flush_target works on a Medium. It is reached after a stop or
    // a write error as well, so what was written so far is flushed too.
    Medium written(target, {.base_offset = r.header_bytes, .sector_size = sector_size});
    flush_target(written, r);
    activity.arrow_cursor();
    return r;
}

TransferResult create_image(const ProgramState& state, const std::string& path, ui::Activity& activity,
                            const TransferStarted& started) {
    TransferResult r;
    OpenedStorage created = create_storage_with_reason(path);
    if (!created.storage) {
        r.error = TransferError::open_target;
        r.reason = open_reason(path, created.error);
        return r;
    }
    if (started) started();
    // There is no source file here, so its path is passed as empty.
    return with_system_reason({}, path, [&] { return write_empty_image(*created.storage, state, activity); });
}

TransferResult copy_converted(Storage& source, Storage& result, const ProgramState& state,
                              ui::Activity& activity, Sha256Hasher* hasher, StreamStorage* stream) {
    TransferResult r;
    SectorLayout from, to;
    if (state.image_format == raw) {
        write_header(result, hdf, state.sectors_per_track, state.heads, state.cylinders, r);
        if (!r.ok()) return r;
        // The header went to the result without passing through copy_sectors, so its bytes are
        // built again from the same geometry and hashed now. It has to happen before the copy,
        // because the hash covers the result in file order.
        if (hasher) {
            const HdfHeader header = fill_hdf_header(hdf, state.sectors_per_track, state.heads, state.cylinders);
            hasher->submit_copy({header.data(), header.size()});
        }
        to.base_offset = hdf_header_size;
    } else {
        // An image opened with its header knows where its data starts; else at 128.
        from.base_offset = static_cast<std::uint64_t>(std::max(state.header_offset, static_cast<std::int32_t>(hdf_header_size)));
        // Source sectors are packed at 256 bytes, while low_bytes makes each result sector occupy
        // 512. Ten sectors read as 2560 bytes therefore become 5120 bytes in the result.
        if (state.image_format == hdf256) {
            from.sector_size = to.sector_size = 256;
            to.low_bytes = true;
        }
    }
    Medium source_medium(source, from), result_medium(result, to);
    SectorCopy copy;
    copy.poll = SectorCopy::Poll::every_sector;
    // A compressed image that does not state its size is converted to its end.
    const bool size_known = source.size() >= 0;
    // An unknown size is negative, and Medium::sector_count() answers 0 for it, so the source
    // cannot limit the count then; medium_sectors alone does, and the copy may run into the end of
    // the stream.
    copy.count = size_known ? std::min(transfer_count(source_medium), state.medium_sectors) : state.medium_sectors;
    copy.hasher = hasher;
    copy_sectors(source_medium, result_medium, copy, activity, r);
    // A read error is looked at again because it may only mean that the stream ended. An error of
    // the stream itself takes precedence and becomes file_error; a clean end with no stated size
    // turns the read error into success.
    if (stream && !r.aborted && (r.ok() || r.error == TransferError::read)) {
        // Read on past the sectors copied: the stream's own check at its end is made too.
        if (r.ok()) stream->more_after(from.base_offset + std::uint64_t{r.sectors_done} * from.sector_size);
        if (!stream->error().empty()) {
            r.error = TransferError::file_error;
            r.detail = stream->error();
        } else if (r.error == TransferError::read && !size_known && stream->at_end()) {
            r.error = TransferError::none;
        }
    }
    flush_target(result_medium, r);
    return r;
}

TransferResult convert_image(const ProgramState& state, const std::string& result_path,
                             ui::Activity& activity, const TransferStarted& started, const TransferOptions& options) {
    const std::string source = state.drive_number == image_file ? state.medium_path : std::string();
    if (source.empty()) return {.error = TransferError::open_source};
    OpenedImage image = open_image_for_reading(source);
    if (!image.storage) return {.error = TransferError::open_source, .reason = image.error};
    // All refusals up to here come before create_image_file, so they leave a file already at
    // result_path alone.
    if (same_file(source, result_path)) return {.error = TransferError::same_file};
    // Nothing to convert: an existing result keeps its bytes.
    if (image.storage->size() == 0) return {.error = TransferError::empty_source};
    const Compression kind = options.compress ? *options.compress : compression_by_name(result_path);
    std::string error;
    auto target = create_image_file(result_path, kind, error);
    if (!target) return {.error = TransferError::open_target, .reason = error};
    if (started) started();
    std::optional<Sha256Hasher> hasher;
    if (!options.sha256_file.empty()) hasher.emplace();
    // A compressed result is hashed as the file it became, after the copy.
    const bool hash_in_copy = hasher && kind == Compression::none;
    TransferResult r = with_system_reason(source, result_path, [&] {
        return copy_converted(*image.storage, *target, state, activity, hash_in_copy ? &*hasher : nullptr, image.stream);
    });
    // Destroys the storage before the file is used again by its path, either to be removed or to
    // be read back for the hash.
    target.reset();
    // A damaged image (file_error) leaves no result that could pass for a whole copy of it.
    remove_incomplete_result(result_path, r.error == TransferError::file_error, r);
    if (hasher) {
        // A stopped or failed run is not read back, as its file does not hold the whole result.
        if (!hash_in_copy && r.ok() && !r.aborted) hash_file(*hasher, result_path);
        finish_hash(*hasher, options.sha256_file, result_path, r);
    }
    return r;
}

TransferResult copy_swapped(Storage& source, Storage& result, const ProgramState& state,
                            ui::Activity& activity) {
    TransferResult r;
    // An image with a header keeps it unchanged in front of its swapped sectors.
    const bool headered = state.image_format == hdf || state.image_format == hdf256;
    const std::uint64_t header =
        headered ? static_cast<std::uint64_t>(std::max(state.header_offset, static_cast<std::int32_t>(hdf_header_size)))
                 : 0;
    if (header > 0) {
        // The header is copied as raw bytes, outside the Medium layer, so the swap does not reach
        // it. Its length may exceed 128 when header_offset says so.
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(header));
        if (source.read_at(0, bytes.data(), bytes.size()) != bytes.size()) {
            r.error = TransferError::read;
            return r;
        }
        if (result.write_at(0, bytes.data(), bytes.size()) != bytes.size()) {
            r.error = TransferError::write;
            return r;
        }
        r.header_bytes = static_cast<std::uint32_t>(header);
    }
    const std::size_t sector_size = state.image_format == hdf256 ? 256 : 512;
    // Only the source is marked swapped, so each word is exchanged once, on reading. Marking the
    // result as well would exchange it back and give an unchanged copy.
    Medium source_medium(source, {.base_offset = header, .sector_size = sector_size, .swapped = true});
    Medium result_medium(result, {.base_offset = header, .sector_size = sector_size});
    SectorCopy copy;
    copy.poll = SectorCopy::Poll::every_sector;
    copy.source_first = state.start_sector;
    const std::uint64_t available = source_medium.sector_count();
    // The comparison keeps the unsigned subtraction from wrapping when the start lies past the
    // end. With 1000 sectors available and medium_sectors 500, a start at 900 copies 100 and a
    // start at 1200 copies none. The result fits 32 bits because medium_sectors bounds it.
    copy.count = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(available > copy.source_first ? available - copy.source_first : 0, state.medium_sectors));
    copy_sectors(source_medium, result_medium, copy, activity, r);
    flush_target(result_medium, r);
    return r;
}

TransferResult swap_image(const ProgramState& state, const std::string& result_path,
                          ui::Activity& activity, const TransferStarted& started) {
    // copy_swapped already has the signature run_tool calls, so it is passed without a wrapper.
    return run_tool(state, result_path, activity, started, copy_swapped);
}

}  // namespace retrodisk::image
