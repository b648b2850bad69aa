#include "pelmor/z80_snapshot.h"

#include <algorithm>

#include "image/byte_order.h"
#include "pelmor/zx_machine.h"

namespace retrodisk::pelmor {

namespace {

constexpr std::size_t v1_header_size = 30;
constexpr std::size_t page_size = z80_page_size;
constexpr std::size_t uncompressed_page = 0xFFFF;  // a page's length when it is stored as it is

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

// The RAM image must be whole: a file that ends before 48K are produced is a
// cut download or no snapshot at all. What follows a whole image (the end
// marker 00 ED ED 00 of compressed files) is not looked at.
ConvertError read_version1(std::span<const std::uint8_t> file, std::vector<std::uint8_t>& image) {
    std::span<std::uint8_t> ram(image.data(), snapshot_ram_size);
    std::span<const std::uint8_t> body = file.subspan(v1_header_size);
    std::size_t produced = 0;
    if (file[12] & 0x20) {
        produced = expand_z80_rle(body, ram).produced;
    } else {
        produced = std::min(body.size(), ram.size());
        std::copy_n(body.begin(), produced, ram.begin());
    }
    return produced == ram.size() ? ConvertError::none : ConvertError::z80_format;
}

// Where the first page starts, by the additional header's length (low byte at
// 30); 0 for a length no version has.
std::size_t first_page_offset(std::uint8_t additional_length) {
    switch (additional_length) {
    case 23:  // version 2
    case 54:  // version 3
    case 55:  // version 3 that also keeps port 1FFD
        return 32 + additional_length;
    default: return 0;
    }
}

// Every page the machine's RAM is made of must be there: a 48K snapshot holds
// pages 8, 4 and 5, a 16K one page 8.
ConvertError read_pages(std::span<const std::uint8_t> file, std::size_t offset, bool ram_16k,
                        std::vector<std::uint8_t>& image) {
    bool found[3] = {false, false, false};  // by RAM image offset / 16K
    while (offset < file.size()) {
        if (file.size() - offset < 3) return ConvertError::z80_format;
        const std::size_t length = le16(&file[offset]);
        const int at = page_offset(file[offset + 2]);
        offset += 3;
        const std::size_t stored = length == uncompressed_page ? page_size : length;
        if (file.size() - offset < stored) return ConvertError::z80_format;
        if (at >= 0) {
            std::span<std::uint8_t> page(image.data() + at, page_size);
            if (length == uncompressed_page) {
                std::copy_n(file.begin() + static_cast<std::ptrdiff_t>(offset), page_size, page.begin());
            } else {
                // A page must fill its 16K with exactly its own bytes.
                const RleResult r = expand_z80_rle(file.subspan(offset, length), page);
                if (r.consumed != length || r.produced != page_size) return ConvertError::z80_format;
            }
            found[at / page_size] = true;
        }
        offset += stored;
    }
    const bool whole = found[0] && (ram_16k || (found[1] && found[2]));
    return whole ? ConvertError::none : ConvertError::z80_format;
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
    if (file.size() < v1_header_size) {
        result.error = ConvertError::z80_format;
        return result;
    }
    ConvertedFile& out = result.file;
    std::uint16_t pc = le16(&file[6]);
    std::size_t first_page = 0;
    bool ram_16k = false;
    if (pc == 0) {
        // Version 2 or 3: the machine comes first, so that a 128K snapshot is
        // refused by its name whatever its size.
        if (file.size() < 32) {
            result.error = ConvertError::z80_format;
            return result;
        }
        first_page = first_page_offset(file[30]);
        if (first_page == 0) {
            result.error = ConvertError::z80_unknown_header;
            return result;
        }
        if (file.size() < first_page) {
            result.error = ConvertError::z80_format;
            return result;
        }
        const SnapshotMachine machine = z80_machine(file[30], file[34], (file[37] & 0x80) != 0);
        if (!machine.fits_48k) {
            result.error = ConvertError::not_48k_snapshot;
            result.detail = machine.name;
            return result;
        }
        ram_16k = machine.ram_16k;
    }
    if (file.size() > max_z80_size) {
        result.error = ConvertError::z80_too_long;
        return result;
    }
    if (pc != 0) {
        result.error = read_version1(file, out.data);
    } else {
        pc = le16(&file[32]);
        result.error = read_pages(file, first_page, ram_16k, out.data);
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
