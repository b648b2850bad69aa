// Small ZX Spectrum files built for the converter tests, and snapconv (from
// fuse-emulator-utils) to turn them into other snapshot formats.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace retrodisk::test {

using Bytes = std::vector<std::uint8_t>;

// Joins byte strings: the tests build files from blocks.
inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

struct SnaRegisters {
    std::uint8_t i = 0x3F;
    std::uint16_t hl_alt = 0x1122, de_alt = 0x3344, bc_alt = 0x5566, af_alt = 0x7788;
    std::uint16_t hl = 0x99AA, de = 0xBBCC, bc = 0xDDEE, iy = 0x5C3A, ix = 0xFEDC;
    std::uint8_t iff2 = 4;
    std::uint16_t af = 0x0142;
    std::uint16_t sp = 0x8000;
    std::uint16_t pc = 0x1234;  // pushed at sp
};

// A 48K .sna with a RAM pattern that differs from byte to byte and the PC on
// the stack at SP.
Bytes make_sna(const SnaRegisters& r);

// A 128K .sna: the 48K part holds banks 5, 2 and the paged bank 0 (filled
// with 0x55, 0x22 and 0x00), then PC 0x8000, port 7FFD and the banks 1, 3, 4,
// 6 and 7, each filled with 17 times its number.
Bytes make_128k_sna();

// The bytes of a 2-byte length and a block made of flag, body and checksum.
Bytes tape_block(std::uint8_t flag, const Bytes& body);
// A standard header block (type, 10-character name, length, param1, param2).
Bytes tape_header(std::uint8_t type, const std::string& name, std::uint16_t length, std::uint16_t param1,
                  std::uint16_t param2);

// Converts with snapconv; nothing when the tool is missing or fails.
std::optional<Bytes> snapconv(const Bytes& input, const std::string& from_ext, const std::string& to_ext);

// Runs a converter of the form `tool [options] infile outfile` (snapconv,
// tapeconv); nothing when the tool is missing or fails.
std::optional<Bytes> convert_with(const std::string& tool, const std::string& options, const Bytes& input,
                                  const std::string& from_ext, const std::string& to_ext);

}  // namespace retrodisk::test
