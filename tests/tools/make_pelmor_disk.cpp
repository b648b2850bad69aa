// Writes small Pelmor disks with the tests' own disk builder, for the tests
// of the command line and the fuzz seeds.
//
//   make_pelmor_disk cli DIR
//     DIR/FORM.img and DIR/FORM-big.img (big sectors) for FORM raw (16-bit
//     layout, plain sectors), hdf (16-bit, 128-byte header), hdf256 (8-bit,
//     header and 256-byte sectors) and drive8 (8-bit layout in the even bytes
//     of 512-byte sectors, as on a drive), and DIR/screen.bin, the data of the
//     first file. Geometry 4 sectors x 2 heads, 400 medium sectors. Area A
//     (cylinder 1, 230 units, or 60 with big sectors) holds two code files and
//     a snapshot whose register block lies at 0x5B00 and holds the bytes
//     0x10..0x27 (interrupts 0xFF, I 0x3F); areas B (cylinder 40) and C
//     (cylinder 45) are empty, 10 units each.
//
//   make_pelmor_disk seed LAYOUT [snapshot]
//     One disk on standard output. LAYOUT: 16 (RAW), 8 (256-byte sectors),
//     8drive (those in the even bytes of 512-byte sectors), 16big (big
//     sectors). Geometry 4 sectors x 1 head. Area A at cylinder 1 with a
//     program, a code file and (with "snapshot") a 48K snapshot; area B after
//     it, empty.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "support/pelmor_fixture.h"

using retrodisk::test::PelmorFixture;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes series(std::size_t size, unsigned step, unsigned start) {
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * step + start);
    return data;
}

bool write(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) std::cerr << "cannot write " << path << "\n";
    return static_cast<bool>(out);
}

PelmorFixture cli_disk(bool eight_bit, bool big) {
    PelmorFixture disk(eight_bit, big, 8, 400);
    disk.set_area(0, 'A', 1, 2, big ? 60 : 230);
    disk.set_area(1, 'B', 40, 2, 10);
    disk.set_area(2, 'C', 45, 2, 10);
    disk.add_file(0, "SCREEN", 3, 16384, 32768, series(6912, 7, 1));
    disk.add_file(0, "run me", 0, 10, 300, series(300, 5, 3));
    Bytes ram = series(49152, 3, 0);
    const std::size_t block = 0x5B00 - 0x4000;
    ram[block - 2] = 'L';
    ram[block - 1] = ':';
    for (std::size_t i = 0; i < 24; ++i) ram[block + i] = static_cast<std::uint8_t>(0x10 + i);
    ram[block + 18] = 0xFF;
    ram[block + 19] = 0x3F;
    disk.add_file(0, "SNAP", 3, 16384, 0, ram, 0x5B00);
    return disk;
}

int write_cli_disks(const std::string& folder) {
    for (bool big : {false, true}) {
        const std::string tail = big ? "-big.img" : ".img";
        const PelmorFixture wide = cli_disk(false, big);
        const PelmorFixture narrow = cli_disk(true, big);
        if (!write(folder + "/raw" + tail, wide.raw()) || !write(folder + "/hdf" + tail, wide.hdf()) ||
            !write(folder + "/hdf256" + tail, narrow.hdf256()) || !write(folder + "/drive8" + tail, narrow.drive()))
            return 1;
    }
    return write(folder + "/screen.bin", series(6912, 7, 1)) ? 0 : 1;
}

int write_seed(const std::string& layout, bool with_snapshot) {
    const bool eight_bit = layout.rfind('8', 0) == 0;
    const std::uint16_t a_units = with_snapshot ? 100 : 40;
    PelmorFixture disk(eight_bit, layout == "16big", 4, with_snapshot ? 112 : 60);
    disk.set_area(0, 'A', 1, 2, a_units);
    disk.set_area(1, 'B', with_snapshot ? 27 : 12, 1, 8);
    disk.add_file(0, "hello code", 3, 32768, 0, series(300, 13, 0));
    disk.add_file(0, "prog", 0, 10, 100, series(100, 1, 0));
    if (with_snapshot) {
        Bytes ram(49152, 0);
        const std::size_t sp = 0xFE00 - 0x4000;
        ram[sp - 2] = 'L';
        ram[sp - 1] = ':';
        ram[sp + 23] = 0x80;  // the return address 0x8000 at the top of the register block
        disk.add_file(0, "snap", 3, 16384, 0, ram, 0xFE00);
    }
    const Bytes bytes = layout == "8drive" ? disk.drive() : disk.raw();
    std::fwrite(bytes.data(), 1, bytes.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "cli") return write_cli_disks(args[1]);
    if ((args.size() == 2 || args.size() == 3) && args[0] == "seed")
        return write_seed(args[1], args.size() == 3 && args[2] == "snapshot");
    std::cerr << "usage: make_pelmor_disk cli DIR | make_pelmor_disk seed LAYOUT [snapshot]\n";
    return 2;
}
