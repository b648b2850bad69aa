#include "image/drive_to_image.h"

#include "image/sector_copy.h"

namespace retrodisk::image {

TransferResult copy_drive_to_image(Storage& drive, Storage& image, const ProgramState& state,
                                   ui::Activity& activity) {
    TransferResult r;
    const bool halved = state.image_format == hdf256;
    if (state.image_format == hdf || halved) {
        write_header(image, state.image_format, state.sectors_per_track, state.heads, state.cylinders, r);
        if (!r.ok()) return r;
    }
    // Halved sectors are the low bytes as the drive delivers them: never swapped.
    const std::size_t sector_size = halved ? 256 : 512;
    Medium drive_medium(drive, {.sector_size = sector_size, .low_bytes = halved, .swapped = state.swap_bytes && !halved});
    Medium image_medium(image, {.base_offset = r.header_bytes, .sector_size = sector_size});
    SectorCopy copy;
    copy.source_first = state.start_sector;
    copy.count = state.medium_sectors;
    copy_sectors(drive_medium, image_medium, copy, activity, r);
    flush_target(image_medium, r);
    return r;
}

TransferResult read_drive_to_image(const ProgramState& state, const std::string& source,
                                   const std::string& image_path, ui::Activity& activity,
                                   const TransferStarted& started) {
    TransferFiles files = open_source_create_target(source, image_path);
    if (files.error != TransferError::none) return {.error = files.error, .reason = files.reason};
    if (started) started();
    return with_system_reason(source, image_path,
                              [&] { return copy_drive_to_image(*files.source, *files.target, state, activity); });
}

}  // namespace retrodisk::image
