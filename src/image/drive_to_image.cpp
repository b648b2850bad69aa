#include "image/drive_to_image.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

#include "image/ddrescue_map.h"
#include "image/direct_storage.h"
#include "image/hdf_header.h"
#include "image/image_file_storage.h"
#include "image/medium_texts.h"
#include "image/sector_copy.h"
#include "image/transfer_texts.h"
#include "image/transfer_constants.h"

namespace retrodisk::image {
namespace {

// The ddrescue command that retries the unreadable sectors into the same image.
// Map positions are bytes of the medium; the image holds them from `image_at` on
// (behind its header), so ddrescue gets the input domain (-i, -s) and where it
// starts in the image (-o): no retried byte lands on the header.
std::string ddrescue_hint(const std::string& device, const std::string& image_path, const std::string& map_path,
                          std::uint64_t medium_at, std::uint64_t bytes, std::uint64_t image_at,
                          std::uint64_t medium_bytes) {
    std::string command = "ddrescue -r3";
    if (medium_at != 0) command += " -i " + std::to_string(medium_at);
    if (image_at != medium_at) command += " -o " + std::to_string(image_at);
    if (medium_at + bytes != medium_bytes) command += " -s " + std::to_string(bytes);
    return "Map of the unreadable sectors: " + map_path + " (retry them with: " + command + " " + device + " " +
           image_path + " " + map_path + ")";
}

// A compressed file that ended early or failed its check: the part of it that
// was copied has no use (the file itself is still there), so it is reported
// as a damaged image, not as the read error of a medium.
void check_stream(StreamStorage& stream, const ProgramState& state, TransferResult& r) {
    if (r.aborted || !(r.ok() || r.error == TransferError::read)) return;
    // Read on past the sectors copied: the stream's own check at its end is made too.
    if (r.ok()) stream.more_after((state.start_sector + r.sectors_done) * std::uint64_t{512});
    if (stream.error().empty()) return;
    r.error = TransferError::file_error;
    r.detail = damaged_stream_text(stream.ended_early());
    r.reason = stream.error();
}

}  // namespace

TransferResult copy_drive_to_image(Storage& drive, Storage& image, const ProgramState& state,
                                   ui::Activity& activity, const DriveReadSides& sides) {
    TransferResult r;
    const bool halved = state.image_format == hdf256;
    std::optional<Sha256Hasher> hasher;
    if (!sides.checksum_path.empty()) hasher.emplace();
    if (state.image_format == hdf || halved) {
        write_header(image, state.image_format, state.sectors_per_track, state.heads, state.cylinders, r);
        if (!r.ok()) return r;
        if (hasher) {
            const HdfHeader header = fill_hdf_header(state.image_format, state.sectors_per_track, state.heads, state.cylinders);
            hasher->submit_copy({header.data(), header.size()});
        }
    }
    // Halved sectors are the low bytes as the drive delivers them: never swapped.
    const std::size_t sector_size = halved ? 256 : 512;
    const SectorLayout drive_layout{.sector_size = sector_size, .low_bytes = halved, .swapped = state.swap_bytes && !halved};
    Medium drive_medium(drive, drive_layout);
    Medium image_medium(image, {.base_offset = r.header_bytes, .sector_size = sector_size});
    SectorCopy copy;
    copy.source_first = state.start_sector;
    copy.count = state.medium_sectors;
    copy.hasher = hasher ? &*hasher : nullptr;
    const bool rescue = sides.options && sides.options->rescue;
    if (rescue) copy.rescue = &r.bad;
    copy_sectors(drive_medium, image_medium, copy, activity, r);
    flush_target(image_medium, r);
    if (hasher) finish_hash(*hasher, sides.checksum_path, sides.image_name, r);

    if (rescue && !r.bad.empty() && r.error == TransferError::none) {
        const std::string map_path = sides.image_name + ".map";
        RescueMap map;
        map.medium_bytes = static_cast<std::uint64_t>(std::max<std::int64_t>(drive.size(), 0));
        map.rescued = {state.start_sector * 512, std::uint64_t{r.sectors_done} * 512};
        map.medium_bytes = std::max(map.medium_bytes, map.rescued.end());  // sectors past a short drive
        map.bad = r.bad;
        if (std::string reason; !write_ddrescue_mapfile(map_path, map, &reason)) {
            r.error = TransferError::file_error;
            r.detail = reason;
        } else if (halved || state.swap_bytes || sides.compressed) {
            // ddrescue copies bytes as they are, to the same place of a plain file.
            const char* why = sides.compressed ? "it is compressed"
                              : halved         ? "it holds the sectors halved"
                                               : "it holds the sectors byte-swapped";
            r.rescue_hint = "Map of the unreadable sectors: " + map_path +
                            " (ddrescue cannot retry into this image: " + why + ")";
        } else {
            r.rescue_hint = ddrescue_hint(sides.device_name, sides.image_name, map_path, map.rescued.pos,
                                          map.rescued.size, r.header_bytes, map.medium_bytes);
        }
    }

    if (sides.options && sides.options->verify && r.ok() && !r.aborted) {
        Medium drive_again(drive, drive_layout);
        Medium image_again(image, {.base_offset = r.header_bytes, .sector_size = sector_size});
        SectorCopy again = copy;
        again.hasher = nullptr;
        verify_copy(drive_again, image_again, again, activity, r);
    }
    return r;
}

TransferResult read_drive_to_image(const ProgramState& state, const std::string& source,
                                   const std::string& image_path, ui::Activity& activity,
                                   const TransferStarted& started, const TransferOptions& options) {
    if (source.empty()) return {.error = TransferError::open_source};
    // A file is read as it was measured: a compressed one through its decompressor.
    // Drives and devices are opened as they are (no probe read to upset their read-ahead).
    OpenedImage opened;
    std::error_code ec;
    if (state.drive_number == image_file && std::filesystem::is_regular_file(source, ec)) {
        opened = open_image_for_reading(source);
    } else {
        OpenedStorage plain = open_storage_with_reason(source, platform::Access::read);
        opened.storage = std::move(plain.storage);
        if (!opened.storage) opened.error = open_reason(source, plain.error);
    }
    if (!opened.storage) return {.error = TransferError::open_source, .reason = opened.error};
    if (same_file(source, image_path)) return {.error = TransferError::same_file};
    // Nothing to copy: an existing image keeps its bytes.
    if (opened.storage->size() == 0) return {.error = TransferError::empty_source};
    StreamStorage* const stream = opened.stream;
    std::unique_ptr<Storage> drive = std::move(opened.storage);
    if (options.rescue && !stream) {
        // Direct reads name the failing sector itself, not its cached page.
        auto reader = platform::DirectReader::open(source);
        if (reader && reader.direct()) drive = std::make_unique<DirectStorage>(std::move(reader), drive->size());
    }
    // The first chunk is read before the image is created: a range that starts
    // where nothing can be read leaves an existing file as it was. A rescue
    // read goes on past unreadable sectors, the first ones too.
    if (!options.rescue && state.medium_sectors > 0) {
        const std::uint64_t at = state.start_sector * std::uint64_t{512};
        std::vector<std::uint8_t> first(std::size_t{512} * std::min<std::uint32_t>(state.medium_sectors, chunk_sectors));
        errno = 0;
        if (drive->read_at(at, first.data(), first.size()) < 512) {
            const int error = errno;
            return {.error = TransferError::unread_start, .failed_sector = state.start_sector,
                    .reason = stream                ? stream->error()
                              : error != 0 ? system_reason(source, error)
                                           : std::string()};
        }
    }
    const Compression kind = options.compress ? *options.compress : compression_by_name(image_path);
    std::string error;
    auto image = create_image_file(image_path, kind, error);
    if (!image) return {.error = TransferError::open_target, .reason = error};
    if (started) started();

    DriveReadSides sides{.options = &options, .image_name = image_path, .device_name = source,
                         .checksum_path = options.sha256_file, .compressed = kind != Compression::none};
    const auto run_copy = [&] {
        TransferResult copied = copy_drive_to_image(*drive, *image, state, activity, sides);
        if (stream) check_stream(*stream, state, copied);
        return copied;
    };
    if (kind == Compression::none) {
        TransferResult r = with_system_reason(source, image_path, run_copy);
        image.reset();
        remove_incomplete_result(image_path, r.error == TransferError::file_error && stream, r);
        return r;
    }

    // A compressed image is read back through a fresh stream once it is
    // complete, and its hash is that of the compressed file.
    TransferOptions copy_only = options;
    copy_only.verify = false;
    sides.options = &copy_only;
    sides.checksum_path.clear();
    TransferResult r = with_system_reason(source, image_path, run_copy);
    image.reset();
    remove_incomplete_result(image_path, r.error == TransferError::file_error && stream, r);
    if (!r.ok() || r.aborted) return r;
    if (options.verify) {
        OpenedImage written = open_image_for_reading(image_path);
        if (!written.storage) {
            r.error = TransferError::file_error;
            r.detail = written.error;
            return r;
        }
        const bool halved = state.image_format == hdf256;
        const std::size_t sector_size = halved ? 256 : 512;
        Medium drive_again(*drive, {.sector_size = sector_size, .low_bytes = halved, .swapped = state.swap_bytes && !halved});
        Medium image_again(*written.storage, {.base_offset = r.header_bytes, .sector_size = sector_size});
        SectorCopy copy;
        copy.source_first = state.start_sector;
        copy.count = state.medium_sectors;
        if (options.rescue) copy.rescue = &r.bad;
        verify_copy(drive_again, image_again, copy, activity, r);
        if (!r.ok() || r.aborted) return r;
    }
    if (!options.sha256_file.empty()) {
        Sha256Hasher hasher;
        hash_file(hasher, image_path);
        finish_hash(hasher, options.sha256_file, image_path, r);
    }
    return r;
}

}  // namespace retrodisk::image
