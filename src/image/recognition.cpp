/*
 * Works out what a medium holds from its sector 0, stores the type, geometry and swap flag in
 * ProgramState and returns the text and button changes. One path takes a sector read from a drive;
 * the other opens an image file, takes offset and geometry from its header or its size, and then
 * tests the sector at that offset. Both try the PLUSIDEDOS name, then classify_sector0, then the
 * Pelmor letters. On the drive path a later match can replace an earlier one, while the image path
 * returns at a match unless it is an Atari one.
 */
#include "image/recognition.h"

#include <cstdint>

#include "image/image_file_storage.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <vector>

#include "image/hdf_header.h"
#include "image/sector0.h"
#include "image/storage.h"

namespace retrodisk::image {
namespace {

constexpr char plusidedos_name[] = "PLUSIDEDOS      ";  // 16 bytes

bool plusidedos_plain(const std::uint8_t* s) { return std::memcmp(s, plusidedos_name, 16) == 0; }

// Compares the name with the even offsets only, 'P' at 0, 'L' at 2 and so on; the odd bytes may
// hold anything. A sector cannot pass both this and the plain test, since offset 2 would have to
// be 'L' and 'U'.
bool plusidedos_spread(const std::uint8_t* s) {
    for (int i = 0; i < 16; ++i) {
        if (s[2 * i] != static_cast<std::uint8_t>(plusidedos_name[i])) return false;
    }
    return true;
}

const FormatButtons only_hdf256{false, false, true};

// The "what it holds" text of a classified sector 0.
std::string sector0_text(const Sector0Class& sector0) {
    switch (sector0.medium_type) {
        case medium_fat_boot: return "FAT16 part.";
        case medium_pc_mbr: return "DOS mbr";
        case medium_atari: return sector0.swapped ? "GemDos SW" : "GemDos";
        default: return " ";
    }
}

}  // namespace

Recognition recognize_drive_sector(ProgramState& state, const std::uint8_t* s) {
    Recognition r;
    if (plusidedos_plain(s)) {
        r.holds = "PLUSIDEDOS      ";
        state.heads = s[34];
        state.sectors_per_track = s[35];
        // The low byte comes first: 0xD4 at 32 and 0x03 at 33 give 212 + 768 = 980 cylinders.
        state.cylinders = s[32] + 256 * s[33];
        r.geometry_from_table = true;
    }
    if (plusidedos_spread(s)) {
        r.holds = "PLUSIDEDOS 256 byte sect";
        // The same fields as in the plain form at twice the offset: 34, 35, 32 and 33 become 68,
        // 70, 64 and 66.
        state.heads = s[68];
        state.sectors_per_track = s[70];
        state.cylinders = s[64] + 256 * s[66];
        r.geometry_from_table = true;
        r.buttons = only_hdf256;
    }
    // This runs after a PLUSIDEDOS match too. A known type then replaces the text, but the
    // geometry already taken and its flag stay.
    const Sector0Class sector0 = classify_sector0(s);
    if (sector0.swapped) state.medium_swapped = true;
    if (sector0.medium_type != medium_unknown) {
        r.holds = sector0_text(sector0);
        state.medium_type = sector0.medium_type;
        if (sector0.medium_type == medium_fat_boot) return r;
    }
    if (s[0] == 'A' && s[12] == 'B' && s[24] == 'C') {
        std::string text = "Pelmor DoS";
        state.medium_type = medium_pelmor;
        if (s[0x1BC] == 'J' && s[0x1BE] == 'R') {
            text += " 8-bit";
            r.buttons = only_hdf256;
        }
        if (s[0x1C0] == 'B' && s[0x1C2] == 'S') text += " BigSect.";
        r.holds = text;
    }
    return r;
}

Recognition recognize_image_bytes(ProgramState& state, const std::uint8_t* bytes) {
    Recognition r;
    const bool header_chosen = state.image_format == hdf || state.image_format == hdf256;
    const std::uint8_t* s = bytes + state.header_offset;
    // Read from the start of the file, not from sector 0. The value counts only where
    // header_chosen is true, as a RAW image has no header there.
    const bool halved_flag = hdf_halved(bytes);
    if (plusidedos_plain(s)) {
        state.medium_type = medium_unknown;
        if (header_chosen && halved_flag) {
            r.holds = "PLUSIDEDOS 256 byte sect";
            r.buttons.hdf256 = true;
            r.buttons.hdf = false;
        } else {
            r.holds = "PLUSIDEDOS      ";
            if (header_chosen) {
                r.buttons.hdf = true;
                r.buttons.hdf256 = false;
            }
        }
        return r;
    }
    // Images with a header are recognised on their first sector after it, so
    // that an HDF image of an Atari disk reads as GemDos like its RAW form.
    const Sector0Class sector0 = classify_sector0(s);
    if (sector0.swapped) state.medium_swapped = true;
    // An Atari verdict is held back here because the Pelmor tests below may still overrule it;
    // only when they fail does it reach the state.
    MediumType pending = medium_unknown;
    if (sector0.medium_type != medium_unknown) {
        r.holds = sector0_text(sector0);
        if (sector0.medium_type != medium_atari) {
            state.medium_type = sector0.medium_type;
            return r;
        }
        pending = medium_atari;
    }
    if (s[0] == 'A' && s[12] == 'B' && s[24] == 'C') {
        r.holds = "Pelmor DoS 16-bit";
        if (s[0x1C0] == 'B' && s[0x1C2] == 'S') r.holds += " BigSect.";
        state.medium_type = medium_pelmor;
        if (header_chosen) {
            r.buttons.hdf = true;
            r.buttons.hdf256 = false;
        }
        return r;
    }
    // The 16-bit letters at half their offsets: 0, 12, 24 become 0, 6, 12, and 0x1C0, 0x1C2 become
    // 0xE0, 0xE1.
    if (s[0] == 'A' && s[6] == 'B' && s[12] == 'C') {
        r.holds = "Pelmor DoS 8-bit";
        if (s[0xE0] == 'B' && s[0xE1] == 'S') r.holds += " BigSect.";
        state.medium_type = medium_pelmor;
        r.buttons.hdf256 = true;
        r.buttons.hdf = false;
        return r;
    }
    // Also clears a type left from an earlier medium, since pending is still medium_unknown when
    // nothing matched.
    state.medium_type = pending;
    if (header_chosen) {
        r.buttons.hdf256 = halved_flag;
        r.buttons.hdf = !halved_flag;
    }
    return r;
}

std::string name_tail(const std::string& name) {
    return name.size() <= 25 ? name : name.substr(name.size() - 25);
}

ImageOpen open_image_file(ProgramState& state, const std::string& path) {
    ImageOpen result;
    // A compressed image is read through its decompressor, as a write or convert reads it.
    auto storage = open_image_for_reading(path).storage;
    // Nothing in the state has changed yet, so a failed open leaves the former medium selected.
    if (!storage) return result;
    // Enough for a revision 1.1 header and the sector after it; zero past the end.
    std::vector<std::uint8_t> bytes(1536, 0);
    storage->read_at(0, bytes.data(), 640);
    // A stream that does not state its size (gzip, bzip2) is measured: its
    // sector count and header geometry come from what it holds.
    std::int64_t size = storage->size();
    if (size < 0) size = static_cast<std::int64_t>(size_read_through(path));

    std::error_code ec;
    auto full = std::filesystem::absolute(path, ec);
    state.medium_path = ec ? path : full.lexically_normal().string();
    state.drive_number = image_file;
    const bool header_chosen = state.image_format == hdf || state.image_format == hdf256;
    if (header_chosen) {
        HdfInfo info = read_hdf_header(bytes.data(), size);
        state.header_offset = info.data_offset;
        state.cylinders = info.cylinders;
        state.heads = info.heads;
        state.sectors_per_track = info.sectors_per_track;
        state.medium_sectors = info.sectors;
        // The 640 bytes read so far cover a sector 0 that starts at 128 or below. With an offset
        // of 534, for example, 1046 bytes are needed, so the start of the file is read again.
        if (info.data_offset > 128) {
            // The header places sector 0 anywhere up to 64 KiB into the file.
            const std::size_t needed = static_cast<std::size_t>(info.data_offset) + 512;
            bytes.assign(std::max(bytes.size(), needed), 0);
            storage->read_at(0, bytes.data(), needed);
        }
    } else {
        state.header_offset = 0;
        state.medium_sectors = static_cast<std::uint32_t>(std::min<std::int64_t>(size / 512, UINT32_MAX));
        Geometry lba{32, 8, 0};
        lba.cylinders = lba.cylinders_of(state.medium_sectors);
        state.set_geometry(lba);
    }
    state.start_sector = 0;
    // Recognition only ever sets this flag, so it must be cleared first. The header offset must be
    // in place by now as well, because recognition looks for sector 0 there.
    state.medium_swapped = false;
    result.recognition = recognize_image_bytes(state, bytes.data());
    result.path_tail = name_tail(state.medium_path);
    result.opened = true;
    return result;
}

}  // namespace retrodisk::image
