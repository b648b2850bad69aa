#include "pelmor/sna_snapshot.h"

#include <algorithm>

#include "image/byte_order.h"

namespace retrodisk::pelmor {

namespace {

// Register block byte k comes from .sna header byte sna_source[k]; byte 18 (the
// interrupt state) is made from the IFF2 byte instead. Bytes 22 and 23, the PC,
// are the two bytes already at SP.
constexpr std::array<std::size_t, 22> sna_source = {15, 16, 17, 18, 1,  2,  3, 4, 5, 6,  9,
                                                    10, 11, 12, 13, 14, 7, 8, 0, 0, 21, 22};
constexpr std::size_t sna_iff2 = 19;
constexpr std::size_t sna_sp = 23;

}  // namespace

Conversion convert_sna(std::span<const std::uint8_t> file, const ZxName& base_name) {
    Conversion result;
    if (file.size() == sna_128k_size || file.size() == sna_128k_long_size) {
        result.error = ConvertError::not_48k_snapshot;
        result.detail = "ZX Spectrum 128K";
        return result;
    }
    if (file.size() != sna_size) {
        result.error = ConvertError::sna_size;
        return result;
    }
    ConvertedFile& out = result.file;
    std::copy(file.begin() + sna_header_size, file.end(), out.data.begin());

    // The block (22 bytes below SP) and its marker must lie in RAM.
    const std::int32_t sp = le16(&file[sna_sp]);
    if (sp - static_cast<std::int32_t>(snapshot_ram_start) <= 23) {
        result.error = ConvertError::sna_stack;
        return result;
    }
    std::array<std::uint8_t, 22> registers{};
    for (std::size_t k = 0; k < registers.size(); ++k) registers[k] = file[sna_source[k]];
    registers[18] = file[sna_iff2] != 0 ? 0xFF : 0x00;
    place_register_block(out, static_cast<std::uint32_t>(sp - 22), registers);
    set_code_entry(out, base_name, snapshot_ram_size, static_cast<std::uint16_t>(snapshot_ram_start));
    return result;
}

}  // namespace retrodisk::pelmor
