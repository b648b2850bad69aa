/*
 * Finishing steps for a converted file: one writes the registers into its image, the other fills
 * its catalogue fields.
 */
#include "pelmor/zx_conversion.h"

#include <algorithm>

namespace retrodisk::pelmor {

ZxName padded_name(const std::string& text) {
    ZxName name;
    name.fill(' ');
    std::copy_n(text.begin(), std::min(text.size(), name.size()), name.begin());
    return name;
}

void place_register_block(ConvertedFile& file, std::uint32_t block, std::span<const std::uint8_t> registers) {
    // Block address 65280 becomes image offset 48896, with the marker at 48894. This overwrites
    // RAM contents, so the image must be filled beforehand, as convert_z80 does.
    const std::size_t at = block - snapshot_ram_start;
    file.data[at - 2] = 'L';
    file.data[at - 1] = ':';
    std::copy(registers.begin(), registers.end(), file.data.begin() + static_cast<std::ptrdiff_t>(at));
    file.snapshot_sp = static_cast<std::uint16_t>(block);
}

void set_code_entry(ConvertedFile& file, const ZxName& base_name, std::uint32_t length, std::uint16_t load_address) {
    file.file_type = zx_code_file;
    file.name = base_name;
    file.file_length = static_cast<std::uint16_t>(length);
    file.param1 = load_address;
    file.param2 = 0;
    file.byte_count = length;
    file.may_rename = false;
}

}  // namespace retrodisk::pelmor
