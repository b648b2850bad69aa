#include "cli/command_context.h"

#include <cstdio>

#include "image/drive_list.h"
#include "image/medium_texts.h"

namespace retrodisk::cli {

void add_format_option(CLI::App* command, MediumOptions& options) {
    command->add_option("--format", options.format, "Image format: raw, hdf or hdf256")
        ->check(CLI::IsMember({"raw", "hdf", "hdf256"}));
}

void add_chs_option(CLI::App* command, MediumOptions& options) {
    command->add_option("--chs", options.chs, "Geometry as sectors per track, heads, cylinders (S,H,C)");
}

void add_range_options(CLI::App* command, MediumOptions& options) {
    command->add_option("--start", options.start, "First sector (Sectors from start)");
    command->add_option("--count", options.count, "Sector count");
}

image::ImageFormat format_from_name(const std::string& name) {
    if (name == "hdf") return image::hdf;
    if (name == "hdf256") return image::hdf256;
    return image::raw;
}

const char* format_name(image::ImageFormat format) {
    switch (format) {
        case image::hdf: return "hdf";
        case image::hdf256: return "hdf256";
        default: return "raw";
    }
}

bool parse_chs(const std::string& text, std::int32_t& spt, std::int32_t& heads, std::int32_t& cylinders) {
    int s = 0, h = 0, c = 0;
    char tail = 0;
    if (std::sscanf(text.c_str(), "%d,%d,%d%c", &s, &h, &c, &tail) != 3) return false;
    if (s < 0 || h < 0 || c < 0) return false;
    spt = s;
    heads = h;
    cylinders = c;
    return true;
}

SelectedMedium select_medium(CommandContext& context, const MediumOptions& options) {
    SelectedMedium result;
    auto& state = context.state;
    image::ButtonStates buttons;
    state.image_format = format_from_name(options.format);
    buttons.raw = state.image_format == image::raw;
    buttons.hdf = state.image_format == image::hdf;
    buttons.hdf256 = state.image_format == image::hdf256;

    const std::string& medium = options.medium;
    if (medium.rfind("drive:", 0) == 0) {
        std::string digits = medium.substr(6);
        if (digits.size() != 1 || digits[0] < '0' || digits[0] > '9') {
            result.error = "drive number must be 0..9: " + medium;
            return result;
        }
        image::list_drives(state);
        std::array<std::uint8_t, 512> sector0{};
        image::select_drive(state, digits[0] - '0', sector0);
        result.recognition = image::recognize_drive_sector(state, sector0.data());
    } else {
        image::ImageOpen opened = image::open_image_file(state, medium);
        if (!opened.opened) {
            context.prompts.message_box(image::file_open_failed_message());
            result.error = "cannot open " + medium;
            return result;
        }
        result.recognition = opened.recognition;
    }
    buttons.apply(result.recognition.buttons);
    state.image_format = buttons.format(state.image_format);

    if (!options.chs.empty() &&
        !parse_chs(options.chs, state.sectors_per_track, state.heads, state.cylinders)) {
        result.error = "--chs takes S,H,C: " + options.chs;
        return result;
    }
    if (options.start) state.start_sector = *options.start;
    if (options.count) state.medium_sectors = *options.count;
    state.swap_bytes = options.swap;
    result.ok = true;
    return result;
}

}  // namespace retrodisk::cli
