#include "image/drive_to_image.h"

#include "image/hdf_header.h"
#include "image/sector_copy.h"

namespace retrodisk::image {

TransferResult copy_drive_to_image(Storage& drive, Storage& image, const ProgramState& state,
                                   ui::Activity& activity) {
    TransferResult r;
    const bool halved = state.image_format == hdf256;
    if (state.image_format == hdf || halved) {
        const HdfHeader header = fill_hdf_header(state);
        if (image.write_at(0, header.data(), header.size()) != header.size()) {
            r.error = TransferError::write;
            return r;
        }
        r.header_bytes = hdf_header_size;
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
    return r;
}

TransferResult read_drive_to_image(const ProgramState& state, const std::string& source,
                                   const std::string& image_path, ui::Activity& activity,
                                   const TransferStarted& started) {
    TransferResult r;
    auto drive = source.empty() ? nullptr : open_storage(source, platform::Access::read);
    if (!drive) {
        r.error = TransferError::open_source;
        return r;
    }
    if (same_file(source, image_path)) {
        r.error = TransferError::same_file;
        return r;
    }
    auto image = create_storage(image_path);
    if (!image) {
        r.error = TransferError::open_target;
        return r;
    }
    if (started) started();
    return copy_drive_to_image(*drive, *image, state, activity);
}

}  // namespace retrodisk::image
