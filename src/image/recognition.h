// What sector 0 of the selected medium holds: the text of the Main window's
// "what it holds" line, medium_type, the swap flag, and the format buttons.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "image/program_state.h"

namespace retrodisk::image {

// The image-format radio buttons as the recognition leaves them; an empty
// optional keeps a button's state.
struct FormatButtons {
    std::optional<bool> raw, hdf, hdf256;
    bool any() const { return raw || hdf || hdf256; }
};

// Applies the changes to the buttons' states and gives the format that
// reading the buttons then finds (a later checked button wins).
struct ButtonStates {
    bool raw = true, hdf = false, hdf256 = false;
    void apply(const FormatButtons& change) {
        if (change.raw) raw = *change.raw;
        if (change.hdf) hdf = *change.hdf;
        if (change.hdf256) hdf256 = *change.hdf256;
    }
    ImageFormat format(ImageFormat previous) const {
        ImageFormat f = previous;
        if (raw) f = image::raw;
        if (hdf) f = image::hdf;
        if (hdf256) f = image::hdf256;
        return f;
    }
};

struct Recognition {
    std::string holds = " ";  // line text; " " when nothing matched
    FormatButtons buttons;
    bool geometry_from_table = false;  // PLUSIDEDOS geometry was taken
};

// Drive variant: sector 0 as read from the drive. Sets medium_type,
// medium_swapped and (PLUSIDEDOS) the geometry in the state.
Recognition recognize_drive_sector(ProgramState& state, const std::uint8_t* sector);

struct ImageOpen {
    bool opened = false;      // false: "File open failed."
    Recognition recognition;
    std::string path_tail;    // the last 25 characters of the full name
};

// Makes an image file the selected medium and recognises it. `image_format` of the
// state is the format chosen when the file was opened.
ImageOpen open_image_file(ProgramState& state, const std::string& path);

// The file tests on the first bytes of an image (`bytes` holds at least
// header_offset + 512 bytes, zero beyond the file's end).
Recognition recognize_image_bytes(ProgramState& state, const std::uint8_t* bytes);

// The last 25 characters of a name (all of it when shorter).
std::string name_tail(const std::string& name);

}  // namespace retrodisk::image
