/*
 * Maps drive_number to a path: 0 to 9 index the device table, image_file gives medium_path, others
 * nothing.
 */
#include "image/program_state.h"

namespace retrodisk::image {

std::string selected_medium_path(const ProgramState& state) {
    if (state.drive_selected()) return state.drive_device_paths[static_cast<std::size_t>(state.drive_number)];
    if (state.drive_number == image_file) return state.medium_path;
    return {};
}

}  // namespace retrodisk::image
