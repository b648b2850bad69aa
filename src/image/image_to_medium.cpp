#include "image/image_to_medium.h"

#include <algorithm>

#include "image/drive_use_texts.h"
#include "image/hdf_header.h"
#include "image/medium_texts.h"
#include "image/sector_copy.h"

namespace retrodisk::image {

TransferResult copy_image_to_medium(Storage& image, Storage& target, const ProgramState& state,
                                    ui::Activity& activity) {
    TransferResult r;
    const bool halved = state.image_format == hdf256;
    const std::size_t sector_size = halved ? 256 : 512;
    Medium image_medium(image, {.base_offset = state.image_format == raw ? 0u : hdf_header_size,
                                .sector_size = sector_size});
    Medium target_medium(target, {.sector_size = sector_size, .low_bytes = halved, .swapped = state.swap_bytes});
    SectorCopy copy;
    copy.target_first = state.start_sector;
    copy.count = std::min(transfer_count(image_medium), state.medium_sectors);
    copy_sectors(image_medium, target_medium, copy, activity, r);
    flush_target(target_medium, r);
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
        if (r.refusal.empty()) r.reason = open_reason(target_path, opened.error);
        return r;
    }
    if (same_file(image_path, target_path)) {
        r.error = TransferError::same_file;
        return r;
    }
    auto image = open_storage_with_reason(image_path, platform::Access::read);
    if (!image.storage) {
        r.error = TransferError::open_source;
        r.reason = open_reason(image_path, image.error);
        return r;
    }
    if (started) started();
    return with_system_reason(image_path, target_path,
                              [&] { return copy_image_to_medium(*image.storage, *target, state, activity); });
}

}  // namespace retrodisk::image
