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
    SectorCopy copy;
    copy.source_first = state.start_sector;
    copy.source_offset = copy.source_first * 512;
    copy.target_offset = r.header_bytes;
    copy.count = state.medium_sectors;
    copy.shape = halved ? SectorCopy::Shape::halve : SectorCopy::Shape::same;
    // Halved sectors keep the low bytes as the drive delivers them: no swap.
    copy.swap = state.swap_bytes && !halved;
    copy_sectors(drive, image, copy, activity, r);
    flush_target(image, r);
    return r;
}

TransferResult read_drive_to_image(const ProgramState& state, const std::string& source,
                                   const std::string& image_path, ui::Activity& activity,
                                   const TransferStarted& started) {
    TransferFiles files = open_source_create_target(source, image_path);
    if (files.error != TransferError::none) return {.error = files.error};
    if (started) started();
    return copy_drive_to_image(*files.source, *files.target, state, activity);
}

}  // namespace retrodisk::image
