#include "image/image_to_medium.h"

#include <algorithm>

#include "image/drive_use_texts.h"
#include "image/hdf_header.h"
#include "image/sector_copy.h"

namespace retrodisk::image {

TransferResult copy_image_to_medium(Storage& image, Storage& target, const ProgramState& state,
                                    ui::Activity& activity) {
    TransferResult r;
    SectorCopy copy;
    copy.shape = state.image_format == hdf256 ? SectorCopy::Shape::expand : SectorCopy::Shape::same;
    copy.source_offset = state.image_format == raw ? 0 : hdf_header_size;
    copy.target_first = state.start_sector;
    copy.target_offset = copy.target_first * 512;
    copy.count = std::min(sectors_after(image, copy.source_offset, copy.source_size()), state.medium_sectors);
    copy.swap = state.swap_bytes;
    copy_sectors(image, target, copy, activity, r);
    flush_target(target, r);
    return r;
}

TransferResult write_image_to_medium(ProgramState& state, const std::string& image_path,
                                     ui::Activity& activity, const TransferStarted& started) {
    TransferResult r;
    if (state.drive_selected()) state.medium_path = selected_medium_path(state);
    const std::string target_path = selected_medium_path(state);
    auto opened = open_storage_with_reason(target_path, platform::Access::write);
    auto& target = opened.storage;
    if (!target) {
        r.error = TransferError::open_target;
        r.refusal = open_refusal_text(target_path, opened.error);
        return r;
    }
    if (same_file(image_path, target_path)) {
        r.error = TransferError::same_file;
        return r;
    }
    auto image = open_storage(image_path, platform::Access::read);
    if (!image) {
        r.error = TransferError::open_source;
        return r;
    }
    if (started) started();
    return copy_image_to_medium(*image, *target, state, activity);
}

}  // namespace retrodisk::image
