#include "pelmor/z80_snapshot.h"

#include <algorithm>

#include "image/byte_order.h"

namespace retrodisk::pelmor {

namespace {

constexpr std::size_t v1_header_size = 30;
constexpr std::size_t page_size = 16384;

// Register block byte k comes from .z80 header byte z80_source[k]; byte 18 (the
// interrupt state) is made from IFF1, bytes 22 and 23 are the PC.
constexpr std::array<std::size_t, 22> z80_source = {23, 24, 25, 26, 19, 20, 17, 18, 15, 16, 4,
                                                    5,  13, 14, 2,  3,  22, 21, 27, 10, 1,  0};
constexpr std::size_t z80_iff1 = 27;

// RAM image offset of a 16K page, or -1 for a page the 48K image does not hold.
int page_offset(std::uint8_t page) {
    switch (page) {
    case 8: return 0;
    case 4: return 16384;
    case 5: return 32768;
    default: return -1;
    }
}

ConvertError read_version1(std::span<const std::uint8_t> file, std::vector<std::uint8_t>& image) {
    std::span<std::uint8_t> ram(image.data(), snapshot_ram_size);
    std::span<const std::uint8_t> body = file.subspan(v1_header_size);
    // A file that ends early leaves the rest of the image zero.
    if (file[12] & 0x20) {
        expand_z80_rle(body, ram);
    } else {
        std::copy_n(body.begin(), std::min(body.size(), ram.size()), ram.begin());
    }
    return ConvertError::none;
}

ConvertError read_pages(std::span<const std::uint8_t> file, std::vector<std::uint8_t>& image) {
    std::size_t offset;
    switch (file[30]) {  // low byte of the additional header's length
    case 23: offset = 55; break;
    case 54: offset = 86; break;
    default: return ConvertError::z80_unknown_header;
    }
    while (offset < file.size()) {
        if (file.size() - offset < 3) return ConvertError::z80_format;
        const std::size_t length = le16(&file[offset]);
        const int at = page_offset(file[offset + 2]);
        offset += 3;
        if (at >= 0) {
            std::span<std::uint8_t> page(image.data() + at, page_size);
            // A page must fill its 16K with exactly its own bytes; one cut off
            // by the end of the file fails too.
            const RleResult r = expand_z80_rle(file.subspan(offset), page);
            if (r.consumed != length || r.produced != page_size) return ConvertError::z80_format;
        }
        offset += length;
    }
    return ConvertError::none;
}

}  // namespace

RleResult expand_z80_rle(std::span<const std::uint8_t> in, std::span<std::uint8_t> out) {
    std::size_t i = 0;
    std::size_t o = 0;
    while (o < out.size() && i < in.size()) {
        const std::uint8_t b = in[i];
        if (b == 0xED && i + 1 < in.size() && in[i + 1] == 0xED) {
            if (in.size() - i < 4) break;  // a run cut off by the end of the data
            const std::size_t count = std::min<std::size_t>(in[i + 2], out.size() - o);
            std::fill_n(out.begin() + static_cast<std::ptrdiff_t>(o), count, in[i + 3]);
            o += count;
            i += 4;
        } else if (b == 0xED && i + 1 < in.size()) {
            out[o++] = b;
            if (o < out.size()) out[o++] = in[i + 1];
            i += 2;
        } else {
            out[o++] = b;
            i += 1;
        }
    }
    return {i, o};
}

Conversion convert_z80(std::span<const std::uint8_t> file, const ZxName& base_name) {
    Conversion result;
    if (file.size() > max_z80_size) {
        result.error = ConvertError::z80_too_long;
        return result;
    }
    if (file.size() < v1_header_size) {
        result.error = ConvertError::z80_format;
        return result;
    }
    ConvertedFile& out = result.file;
    std::uint16_t pc = le16(&file[6]);
    if (pc != 0) {
        result.error = read_version1(file, out.data);
    } else if (file.size() < 34) {  // the additional header's length and PC are missing
        result.error = ConvertError::z80_format;
    } else {
        pc = le16(&file[32]);
        result.error = read_pages(file, out.data);
    }
    if (!result.ok()) return result;

    // The block (24 bytes below SP, PC included) and its marker must lie in RAM.
    const std::int32_t sp = le16(&file[8]);
    if (sp - static_cast<std::int32_t>(snapshot_ram_start) <= 25) {
        result.error = ConvertError::z80_stack;
        return result;
    }
    std::array<std::uint8_t, register_block_size> registers{};
    for (std::size_t k = 0; k < z80_source.size(); ++k) registers[k] = file[z80_source[k]];
    registers[18] = file[z80_iff1] != 0 ? 0xFF : 0x00;
    put_le16(&registers[22], pc);
    place_register_block(out, static_cast<std::uint32_t>(sp - 24), registers);
    set_code_entry(out, base_name, snapshot_ram_size, static_cast<std::uint16_t>(snapshot_ram_start));
    return result;
}

}  // namespace retrodisk::pelmor
