// What the import makes of one ZX Spectrum PC file: the data image to store and
// the fields of its new catalogue entry, or the reason the file was refused.
// The converters work on the whole file as read; every file is outside input.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace retrodisk::pelmor {

constexpr std::size_t zx_name_length = 15;
using ZxName = std::array<std::uint8_t, zx_name_length>;

// Large enough for any file a catalogue entry can describe (file_length is 16-bit)
// rounded up to whole units of 256, 512 or 1024 bytes.
constexpr std::size_t data_image_size = 65536;

// The RAM image of a snapshot: addresses 16384..65535.
constexpr std::uint32_t snapshot_ram_start = 16384;
constexpr std::uint32_t snapshot_ram_size = 49152;

constexpr std::uint8_t zx_code_file = 3;  // file_type of everything not from a tape header

struct ConvertedFile {
    std::vector<std::uint8_t> data = std::vector<std::uint8_t>(data_image_size);
    std::uint8_t file_type = zx_code_file;
    ZxName name{};
    std::uint16_t file_length = 0;
    std::uint16_t param1 = 0;
    std::uint16_t param2 = 0;
    std::uint16_t snapshot_sp = 0;
    std::uint32_t byte_count = 0;  // bytes the allocation units must hold
    bool from_tape = false;        // its area follows its own name, not the PC file's
    bool may_rename = false;       // tape blocks get one automatic rename
};

enum class ConvertError {
    none,
    scr_size,            // "Incorrect SCR file!" / "File format error"
    sna_size,            // "Incorrect SNA file!" / "File format error"
    sna_stack,           // "Incorrect SNA file!" / "Stack in ROM..."
    z80_too_long,        // "Too long Z80 file!" / "Error"
    z80_unknown_header,  // "Incorrect/unknown Z80 file!" / "Error"
    z80_format,          // "Incorrect Z80 file!" / "File format error"
    z80_stack,           // "Incorrect Z80 file!" / "Stack in ROM..."
    bin_too_long,        // "Too long file!" / "Error"
    tap_faulty,          // "Faulty TAP file" / "Problem"
    tap_too_long,        // "Invalid tape file!" / "Save error"
    not_48k_snapshot,    // a snapshot of another machine; detail names it
    tzx_faulty,          // "Faulty TZX file" / "Problem"
    tzx_block,           // a tape block a .tap cannot carry; detail says which
    szx_format,          // "Incorrect SZX file!" / "File format error"
    not_in_build,        // a .tzx or .szx in a build without libspectrum
};

struct Conversion {
    ConvertError error = ConvertError::none;
    ConvertedFile file;
    std::string detail;  // the machine or the tape block a refusal names
    bool ok() const { return error == ConvertError::none; }
};

// The first 15 characters of text, padded with spaces.
ZxName padded_name(const std::string& text);

// The snapshot register block: 24 bytes at snapshot_sp, in the order the
// Spectrum pops them when it resumes (IY, IX, HL', DE', BC', HL, DE, BC, AF',
// interrupt state, I, AF, PC).
constexpr std::size_t register_block_size = 24;

// Puts the first registers.size() bytes of the register block at RAM address
// block, with the stack marker 'L' ':' just below it, into a snapshot's RAM
// image and sets snapshot_sp. The caller has checked that block - 2 up to the
// last byte placed lie inside the image.
void place_register_block(ConvertedFile& file, std::uint32_t block, std::span<const std::uint8_t> registers);

// The fields every screen, snapshot and raw binary entry shares.
void set_code_entry(ConvertedFile& file, const ZxName& base_name, std::uint32_t length, std::uint16_t load_address);

}  // namespace retrodisk::pelmor
