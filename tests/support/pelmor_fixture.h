// Small Pelmor disks for tests, built byte by byte from the format's offsets
// (independently of the code under test) and stored in any of the forms the
// program reads: RAW, HDF, HDF 256 files and the low-byte form of a drive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace retrodisk::test {

class PelmorFixture {
public:
    // cylinder_sectors = sectors per track x heads of the geometry the disk was laid out with.
    PelmorFixture(bool eight_bit, bool big_sectors, std::uint32_t cylinder_sectors, std::uint32_t medium_sectors);

    std::size_t sector_size() const { return eight_bit_ ? 256 : 512; }
    std::uint32_t sector_factor() const { return big_ ? (eight_bit_ ? 4 : 2) : 1; }
    std::size_t unit_size() const { return sector_size() * sector_factor(); }

    // Writes the area entry of area i and an empty catalogue header for it (when
    // the area starts inside the disk).
    void set_area(int area, char letter, std::uint16_t start_cylinder, std::uint8_t cat_sectors,
                  std::uint16_t area_units);
    // Appends a file to the area: its data in units from first_free_unit on, its
    // entry in the next slot, the header's pointer moved on. Returns the slot.
    int add_file(int area, const std::string& name, std::uint8_t type, std::uint16_t param1,
                 std::uint16_t param2, const std::vector<std::uint8_t>& data, std::uint16_t snapshot_sp = 0,
                 std::uint16_t length = 0xFFFF);
    // Raw bytes of a catalogue slot (for corrupting it in a test).
    std::uint8_t* slot(int area, int k);
    std::uint8_t* header(int area);
    std::uint8_t* sector(std::uint32_t n) { return bytes_.data() + n * sector_size(); }

    std::vector<std::uint8_t> raw() const;     // 16-bit layout: sectors from byte 0
    std::vector<std::uint8_t> hdf() const;     // 128-byte header, then the sectors
    std::vector<std::uint8_t> hdf256() const;  // 8-bit layout: header, 256-byte sectors
    std::vector<std::uint8_t> drive() const;   // 8-bit: each medium sector in the even bytes of 512; 16-bit: raw

private:
    std::uint32_t area_start(int area);
    std::uint8_t* entry(int area);
    bool eight_bit_;
    bool big_;
    std::uint32_t cylinder_sectors_;
    std::vector<std::uint8_t> bytes_;  // medium sectors back to back
};

}  // namespace retrodisk::test
