/*
 * Builds a disk image in one zeroed byte array and wraps or spreads it into the stored forms on
 * request. Sector 0 holds the area entries, and each area starts with a header sector followed by
 * its catalogue slots and file data. set_area must come before add_file, which finds the area
 * through its entry and takes the next free unit from its header. The output methods return
 * copies, so later edits do not reach them.
 */
#include "support/pelmor_fixture.h"

#include <algorithm>
#include <cstring>

namespace retrodisk::test {

namespace {
void le16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
std::uint32_t get16(const std::uint8_t* p) { return p[0] | (p[1] << 8); }

std::vector<std::uint8_t> with_hdf_header(const std::vector<std::uint8_t>& sectors, bool halved) {
    std::vector<std::uint8_t> file(128 + sectors.size(), 0);
    std::memcpy(file.data(), "RS-IDE\x1A\x10", 8);
    file[8] = halved ? 1 : 0;
    // The header's own length, which is where the sectors start in the file.
    file[9] = 128;
    std::copy(sectors.begin(), sectors.end(), file.begin() + 128);
    return file;
}
}  // namespace

PelmorFixture::PelmorFixture(bool eight_bit, bool big_sectors, std::uint32_t cylinder_sectors,
                             std::uint32_t medium_sectors)
    : eight_bit_(eight_bit), big_(big_sectors), cylinder_sectors_(cylinder_sectors),
      bytes_(medium_sectors * (eight_bit ? 256u : 512u), 0) {
    // The marks lie beyond the area entries: 36 entries of 6 bytes end at byte 216, before 0xDE
    // (222), and 36 of 12 bytes end at 432, before 0x1C0 (448).
    std::uint8_t* s0 = sector(0);
    if (eight_bit_) {
        s0[0xDE] = 'J';
        s0[0xDF] = 'R';
        if (big_) s0[0xE0] = 'B', s0[0xE1] = 'S';
    } else if (big_) {
        s0[0x1C0] = 'B';
        s0[0x1C2] = 'S';
    }
}

std::uint8_t* PelmorFixture::entry(int area) { return sector(0) + area * (eight_bit_ ? 6 : 12); }

// Reads the start cylinder back from the stored entry: cylinder 33 with 8 sectors per cylinder
// gives sector 264.
std::uint32_t PelmorFixture::area_start(int area) { return get16(entry(area) + 1) * cylinder_sectors_; }

std::uint8_t* PelmorFixture::header(int area) { return sector(area_start(area)); }

// Slots run on without gaps from the sector after the header, so with 512-byte sectors slot 16
// opens the second catalogue sector.
std::uint8_t* PelmorFixture::slot(int area, int k) { return header(area) + sector_size() + 32 * k; }

void PelmorFixture::set_area(int area, char letter, std::uint16_t start_cylinder, std::uint8_t cat_sectors,
                             std::uint16_t area_units) {
    std::uint8_t* e = entry(area);
    e[0] = static_cast<std::uint8_t>(letter);
    le16(e + 1, start_cylinder);
    e[3] = cat_sectors;
    le16(e + 4, area_units);
    if ((area_start(area) + 1) * sector_size() > bytes_.size()) return;  // an area past the disk has no header
    std::uint8_t* h = header(area);
    // Rounded up to whole units, so 3 sectors at 2 per unit take 2 units. The same number becomes
    // the first free unit, which puts file data right after the catalogue.
    std::uint32_t cat_units = (cat_sectors + sector_factor() - 1) / sector_factor();
    le16(h + 0, cat_units);
    le16(h + 2, area_units);
    h[4] = cat_sectors;
    h[5] = static_cast<std::uint8_t>(letter);
    le16(h + 6, start_cylinder);
    h[8] = static_cast<std::uint8_t>(cat_units);
}

int PelmorFixture::add_file(int area, const std::string& name, std::uint8_t type, std::uint16_t param1,
                            std::uint16_t param2, const std::vector<std::uint8_t>& data, std::uint16_t snapshot_sp,
                            std::uint16_t length) {
    std::uint8_t* h = header(area);
    int k = 0;
    while (slot(area, k)[1] != 0) ++k;
    std::uint32_t first = get16(h);
    // 600 bytes in 512-byte units take 2; if the first free unit was 2, the pointer ends at 4.
    std::uint32_t units = static_cast<std::uint32_t>((data.size() + unit_size() - 1) / unit_size());
    std::memcpy(sector(area_start(area) + first * sector_factor()), data.data(), data.size());
    std::uint8_t* e = slot(area, k);
    e[0] = type;
    std::string padded = name;
    // Pads or cuts to exactly 15 characters. Even an empty name becomes spaces, so its slot counts
    // as used.
    padded.resize(15, ' ');
    std::memcpy(e + 1, padded.data(), 15);
    // 0xFFFF means the real data size; another value lets a test record a length that disagrees
    // with the data.
    le16(e + 16, length == 0xFFFF ? static_cast<std::uint32_t>(data.size()) : length);
    le16(e + 18, param1);
    le16(e + 20, param2);
    le16(e + 22, first);
    e[24] = static_cast<std::uint8_t>(units);
    le16(e + 25, snapshot_sp);
    le16(h, first + units);
    return k;
}

std::vector<std::uint8_t> PelmorFixture::raw() const { return bytes_; }
std::vector<std::uint8_t> PelmorFixture::hdf() const { return with_hdf_header(bytes_, false); }
std::vector<std::uint8_t> PelmorFixture::hdf256() const { return with_hdf_header(bytes_, true); }

std::vector<std::uint8_t> PelmorFixture::drive() const {
    if (!eight_bit_) return bytes_;
    std::vector<std::uint8_t> out(bytes_.size() * 2, 0);
    // Byte 5 goes to byte 10 and the odd bytes stay zero, so a 256-byte sector fills 512.
    for (std::size_t i = 0; i < bytes_.size(); ++i) out[2 * i] = bytes_[i];
    return out;
}

}  // namespace retrodisk::test
