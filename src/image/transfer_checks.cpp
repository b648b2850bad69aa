/*
 * Answers the questions asked before a transfer: whether the checksum file would overwrite
 * something in use, what format an image has, how many sectors fit, and whether the disk has room.
 * read_image_format() supplies the size and data offset that plan_write() turns into sector
 * counts, and target_range() can supply its limit. Nothing here writes to a file or drive.
 */
#include "image/transfer_checks.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>

#include "image/hdf_header.h"
#include "image/image_source.h"
#include "platform/drive_table.h"
#include "platform/file_identity.h"

namespace retrodisk::image {
namespace {

// Reads up to byte 7, so the caller must have checked that the whole header arrived.
bool starts_with_hdf_header(const std::uint8_t* bytes) {
    constexpr std::uint8_t revision_1_0 = 0x10, revision_1_1 = 0x11;
    return std::memcmp(bytes, "RS-IDE", 6) == 0 && (bytes[7] == revision_1_0 || bytes[7] == revision_1_1);
}

// Two names of one file, also when it does not exist yet (an OUT still to be made).
bool same_name(const std::string& a, const std::string& b) {
    std::error_code ec_a, ec_b;
    // Absolute first: a relative name of a file still to be made is otherwise left as typed,
    // so "out.img" and "./out.img" would not compare equal.
    const auto x = std::filesystem::weakly_canonical(std::filesystem::absolute(a, ec_a), ec_a);
    const auto y = std::filesystem::weakly_canonical(std::filesystem::absolute(b, ec_b), ec_b);
    return !ec_a && !ec_b && x == y;
}

}  // namespace

// Returns the role of the first side that clashes, or null when the path is free to use.
// same_name() covers files that do not exist yet; the device test comes last, so a clash with a
// side is reported by its role.
const char* checksum_file_clash(const std::string& checksum_path, std::initializer_list<TransferSide> sides) {
    for (const TransferSide& side : sides) {
        if (!side.path.empty() && (same_name(checksum_path, side.path) || platform::same_data(checksum_path, side.path)))
            return side.role;
    }
    return platform::is_device(checksum_path) ? "a device" : nullptr;
}

ImageFileFormat read_image_format(const std::string& path) {
    ImageFileFormat found;
    OpenedSource opened = open_image_source(path);
    if (!opened.source) {
        found.reason = opened.error;
        return found;
    }
    found.opened = true;
    found.size = opened.source->uncompressed_size();
    std::array<std::uint8_t, hdf_header_size> bytes{};
    const std::size_t got = opened.source->read(bytes.data(), bytes.size());
    // A short read without an error is just a file smaller than a header: it stays opened, with
    // the format left as it was initialised.
    if (got < bytes.size() && !opened.source->error().empty()) {
        found.opened = false;
        found.reason = opened.source->error();
        return found;
    }
    if (got == bytes.size() && starts_with_hdf_header(bytes.data())) {
        const HdfInfo info = read_hdf_header(bytes.data(), found.size ? static_cast<std::int64_t>(*found.size) : 0);
        found.format = info.halved ? hdf256 : hdf;
        found.data_offset = static_cast<std::uint32_t>(info.data_offset);
    }
    return found;
}

// For hdf with data_offset 528 and a size of 10000, 9472 bytes remain: 18 sectors and a tail of
// 256 bytes. A range of 10 then gives 10 written and 8 left out. An unknown size counts as 0, so
// the caller must look at image.size to tell it from an empty image.
WritePlan plan_write(const ImageFileFormat& image, ImageFormat format, std::uint64_t range) {
    WritePlan plan;
    plan.range = range;
    const std::uint64_t offset = format == raw ? 0 : std::max<std::uint64_t>(image.data_offset, hdf_header_size);
    const std::uint64_t sector_size = format == hdf256 ? 256 : 512;
    const std::uint64_t size = image.size.value_or(0);
    const std::uint64_t data = size > offset ? size - offset : 0;
    plan.image_sectors = data / sector_size;
    plan.tail_bytes = data % sector_size;
    plan.written = std::min(plan.image_sectors, range);
    plan.left_out = plan.image_sectors - plan.written;
    return plan;
}

std::uint64_t target_range(const ProgramState& state) {
    std::uint64_t range = state.medium_sectors;
    if (state.drive_selected()) {
        // Asked of the system afresh (a card may have been changed since the list
        // was made), without opening the drive for writing or asking for rights.
        const platform::DeviceQuery device = platform::query_device(selected_medium_path(state));
        if (device.ok) {
            const std::uint64_t sectors = device.size_bytes / 512;
            // The fresh size can only lower the range: a device of 1000000 sectors with
            // start_sector 999000 leaves at most 1000. A start past the end gives 0 instead of
            // wrapping.
            range = std::min<std::uint64_t>(range, sectors > state.start_sector ? sectors - state.start_sector : 0);
        }
    }
    return range;
}

std::uint64_t created_image_bytes(const ProgramState& state) {
    // Negative values become 0 before the cast, which would make them huge, and the product is
    // taken in 64 bits. 63 x 16 x 1000 gives 1008000 sectors, or 516096000 bytes before any
    // header.
    const std::uint64_t sectors = static_cast<std::uint64_t>(std::max(state.sectors_per_track, 0)) *
                                  static_cast<std::uint64_t>(std::max(state.heads, 0)) *
                                  static_cast<std::uint64_t>(std::max(state.cylinders, 0));
    const bool header = state.image_format == hdf || state.image_format == hdf256;
    return sectors * (state.image_format == hdf256 ? 256 : 512) + (header ? hdf_header_size : 0);
}

Room room_for_image(const ProgramState& state, const std::string& path) {
    Room room;
    room.needed = created_image_bytes(state);
    const long long free = platform::free_bytes_for(path);
    // When the free space is unknown, only needed is filled in.
    if (free < 0) return room;
    room.free = static_cast<std::uint64_t>(free);
    std::error_code ec;
    const std::uintmax_t replaced = std::filesystem::is_regular_file(path, ec) ? std::filesystem::file_size(path, ec) : 0;
    // A regular file at this path will be replaced, so its size counts as free: 500 bytes fit into
    // 300 free plus an old file of 300. If its size cannot be read, nothing is added.
    room.fits = room.needed <= room.free + (ec ? 0 : replaced);
    return room;
}

}  // namespace retrodisk::image
