#include "image/image_to_medium.h"

#include <algorithm>

#include "image/drive_use_texts.h"
#include "image/hdf_header.h"
#include "image/image_file_storage.h"
#include "image/medium_texts.h"
#include "image/sector_copy.h"
#include "image/transfer_texts.h"

namespace retrodisk::image {
namespace {

// The bytes of the image file in front of its first sector, for its hash.
void hash_front(Sha256Hasher& hasher, Storage& image, std::uint64_t bytes) {
    std::vector<std::uint8_t> front(bytes);
    if (bytes != 0 && image.read_at(0, front.data(), front.size()) == front.size()) hasher.submit_copy(front);
}

// The bytes of the image file behind the sectors written (a --count shorter than
// the image), so that the hash is the whole file's.
void hash_rest(Sha256Hasher& hasher, Storage& image, std::uint64_t from) {
    platform::AlignedBuffer chunk = hasher.take_empty();
    for (;;) {
        const std::size_t got = image.read_at(from, chunk.data(), chunk.capacity());
        if (got == 0) break;
        from += got;
        chunk.set_length(got);
        chunk = hasher.exchange(std::move(chunk));
    }
}

// Where sector 0 of the image starts: at once in a RAW image, behind the header in
// an HDF one, which in revision 1.1 may place it past its 128 bytes.
std::uint64_t sectors_start(Storage& image, std::int32_t format) {
    if (format == raw) return 0;
    HdfHeader header{};
    if (image.read_at(0, header.data(), header.size()) != header.size()) return hdf_header_size;
    return static_cast<std::uint64_t>(read_hdf_header(header.data(), 0).data_offset);
}

}  // namespace

TransferResult copy_image_to_medium(Storage& image, Storage& target, const ProgramState& state,
                                    ui::Activity& activity, const ImageWriteSides& sides) {
    TransferResult r;
    const bool halved = state.image_format == hdf256;
    const std::size_t sector_size = halved ? 256 : 512;
    const std::uint64_t front = sectors_start(image, state.image_format);
    Medium image_medium(image, {.base_offset = front, .sector_size = sector_size});
    Medium target_medium(target, {.sector_size = sector_size, .low_bytes = halved, .swapped = state.swap_bytes});
    std::optional<Sha256Hasher> hasher;
    if (sides.options && !sides.options->sha256_file.empty()) {
        hasher.emplace();
        if (!sides.stream) hash_front(*hasher, image, front);
    }
    SectorCopy copy;
    copy.target_first = state.start_sector;
    // An image whose size is not known before it is read (a gzip or bzip2 stream)
    // goes on to the end of the medium at most.
    const bool size_known = image.size() >= 0;
    copy.count = size_known ? std::min(transfer_count(image_medium), state.medium_sectors) : state.medium_sectors;
    // The hash of a compressed image is the compressed file's: taken after the copy.
    copy.hasher = hasher && !sides.stream ? &*hasher : nullptr;
    copy.hash_source = true;
    copy_sectors(image_medium, target_medium, copy, activity, r);
    if (sides.stream && !r.aborted && (r.ok() || r.error == TransferError::read)) {
        // Read on past the sectors written: the stream's own check at its end is made too.
        const bool more = r.ok() && sides.stream->more_after(front + std::uint64_t{r.sectors_done} * sector_size);
        if (!sides.stream->error().empty()) {
            // What the medium now holds comes first: part of it was overwritten.
            r.error = TransferError::file_error;
            const std::string target_name =
                state.drive_selected() ? "drive " + std::to_string(state.drive_number) : state.medium_path;
            r.detail = damaged_image_text(sides.stream->ended_early(), target_name, state.start_sector, r.sectors_done);
            r.reason = sides.stream->error();
        } else if (r.error == TransferError::read && !size_known && sides.stream->at_end()) {
            r.error = TransferError::none;  // the stream's end: the whole image is written
        } else if (more && !size_known) {
            r.stopped_at_medium_end = true;
        }
    }
    flush_target(target_medium, r);
    if (hasher) {
        if (r.ok() && !r.aborted) {
            if (sides.stream) hash_file(*hasher, sides.image_name);
            else hash_rest(*hasher, image, front + std::uint64_t{r.sectors_done} * sector_size);
        }
        finish_hash(*hasher, sides.options->sha256_file, sides.image_name, r);
    }
    if (sides.options && sides.options->verify && r.ok() && !r.aborted) verify_copy(image_medium, target_medium, copy, activity, r);
    return r;
}

TransferResult write_image_to_medium(ProgramState& state, const std::string& image_path,
                                     ui::Activity& activity, const TransferStarted& started,
                                     const TransferOptions& options) {
    TransferResult r;
    if (state.drive_selected()) state.medium_path = selected_medium_path(state);
    const std::string target_path = selected_medium_path(state);
    // Verify reads the written range back through the same descriptor.
    auto opened = open_storage_with_reason(target_path, options.verify ? platform::Access::read_write : platform::Access::write);
    auto& target = opened.storage;
    if (!target) {
        r.error = TransferError::open_target;
        r.refusal = open_refusal_text(target_path, opened.error);
        if (r.refusal.empty() || opened.error == platform::OpenError::read_only)
            r.reason = open_reason(target_path, opened.error);
        return r;
    }
    if (same_file(image_path, target_path)) {
        r.error = TransferError::same_file;
        return r;
    }
    OpenedImage image = open_image_for_reading(image_path);
    if (!image.storage) {
        r.error = TransferError::open_source;
        r.reason = image.error;
        return r;
    }
    if (started) started();
    return with_system_reason(image_path, target_path, [&] {
        return copy_image_to_medium(*image.storage, *target, state, activity,
                                    {.options = &options, .image_name = image_path, .stream = image.stream});
    });
}

}  // namespace retrodisk::image
