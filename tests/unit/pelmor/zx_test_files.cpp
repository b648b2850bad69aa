/*
 * Supplies the tests with input files. One part builds .sna images and .tap blocks byte by byte,
 * with contents chosen so that a misplaced or badly packed page shows up. The other writes such an
 * image to a temporary directory, runs an external converter on it and hands back the bytes of its
 * output, or nothing if the command failed.
 */
#include "unit/pelmor/zx_test_files.h"

#include <algorithm>
#include <cstdlib>

#include "support/temp_dir.h"

namespace retrodisk::test {

namespace {
void put16(Bytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
}  // namespace

Bytes make_sna(const SnaRegisters& r) {
    Bytes sna(27 + 49152);
    sna[0] = r.i;
    put16(sna, 1, r.hl_alt);
    put16(sna, 3, r.de_alt);
    put16(sna, 5, r.bc_alt);
    put16(sna, 7, r.af_alt);
    put16(sna, 9, r.hl);
    put16(sna, 11, r.de);
    put16(sna, 13, r.bc);
    put16(sna, 15, r.iy);
    put16(sna, 17, r.ix);
    sna[19] = r.iff2;
    sna[20] = 0x55;  // R
    put16(sna, 21, r.af);
    put16(sna, 23, r.sp);
    sna[25] = 1;  // interrupt mode
    sna[26] = 7;  // border
    // Six equal bytes, then a step of 7; the a / 256 term shifts the pattern from one 256-byte
    // stretch to the next. For a = 1542 this gives 257 * 7 + 6 = 1805, stored as 13.
    for (std::size_t a = 0; a < 49152; ++a) sna[27 + a] = static_cast<std::uint8_t>((a / 6 * 7 + a / 256) & 0xFF);
    // Runs of six (so that .z80 pages compress), long runs of zeros and one of
    // 0xED, as real memory has them
    for (std::size_t a = 20000; a < 30000; ++a) sna[27 + a] = 0;
    // 0xED is the byte that marks runs in .z80 compression, so a run of it tests the packing.
    for (std::size_t a = 40000; a < 40010; ++a) sna[27 + a] = 0xED;
    // A 48K .sna has no field for PC and keeps it on the stack. This must come after the fills,
    // which could overwrite it. SP 65535 is left out because the high byte would land past the end
    // of the image.
    if (r.sp >= 16384 && r.sp < 65535) put16(sna, 27 + r.sp - 16384u, r.pc);
    return sna;
}

Bytes make_128k_sna() {
    Bytes sna = make_sna({});
    auto fill = [&](std::size_t at, std::uint8_t v) {
        std::fill_n(sna.begin() + static_cast<std::ptrdiff_t>(at), 16384, v);
    };
    // Each bank is filled with its number times 17: bank 5 at 16384, bank 2 at 32768 and bank 0 on
    // top. The fills wipe the PC on the stack, but a 128K .sna stores it behind the 48K. The loop
    // below adds the five other banks.
    fill(27, 0x55);
    fill(27 + 16384, 0x22);
    fill(27 + 32768, 0x00);
    sna.insert(sna.end(), {0x00, 0x80, 0x10, 0x00});  // PC 0x8000, 7FFD: bank 0, ROM 1
    for (int bank : {1, 3, 4, 6, 7}) sna.insert(sna.end(), 16384, static_cast<std::uint8_t>(bank * 17));
    return sna;
}

Bytes tape_block(std::uint8_t flag, const Bytes& body) {
    Bytes out;
    // Flag and checksum count in the length. Flag 0xFF with body 1, 2 gives 4, 0, 0xFF, 1, 2,
    // 0xFC.
    const std::size_t length = body.size() + 2;
    out.push_back(static_cast<std::uint8_t>(length));
    out.push_back(static_cast<std::uint8_t>(length >> 8));
    out.push_back(flag);
    std::uint8_t sum = flag;
    for (auto b : body) {
        out.push_back(b);
        sum ^= b;
    }
    out.push_back(sum);
    return out;
}

Bytes tape_header(std::uint8_t type, const std::string& name, std::uint16_t length, std::uint16_t param1,
                  std::uint16_t param2) {
    // Filling with spaces pads short names to 10 characters; longer ones are cut.
    Bytes body(17, ' ');
    body[0] = type;
    for (std::size_t k = 0; k < 10 && k < name.size(); ++k) body[1 + k] = static_cast<std::uint8_t>(name[k]);
    put16(body, 11, length);
    put16(body, 13, param1);
    put16(body, 15, param2);
    return tape_block(0, body);
}

std::optional<Bytes> snapconv(const Bytes& input, const std::string& from_ext, const std::string& to_ext) {
    return convert_with("snapconv", "", input, from_ext, to_ext);
}

std::optional<Bytes> convert_with(const std::string& tool, const std::string& options, const Bytes& input,
                                  const std::string& from_ext, const std::string& to_ext) {
    TempDir dir;
    const std::string in = dir.file("in." + from_ext);
    const std::string out = dir.file("out." + to_ext);
    write_file(in, input);
    const std::string command = tool + " " + options + " '" + in + "' '" + out + "' >/dev/null 2>&1";
    // A tool that isn't installed makes the shell return nonzero, so callers can't tell it from a
    // failed conversion.
    if (std::system(command.c_str()) != 0) return std::nullopt;
    return read_file(out);
}

}  // namespace retrodisk::test
