#include "pelmor/disk_initializer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "image/byte_order.h"

namespace retrodisk::pelmor {
namespace {

AreaLayout make_layout(std::uint64_t heads, std::uint64_t spt, std::uint64_t cylinders, bool eight_bit = false,
                       std::uint32_t sector_factor = 1) {
    AreaLayout layout;
    layout.cylinder_sectors = heads * spt;
    layout.cylinders = cylinders;
    layout.eight_bit = eight_bit;
    layout.sector_factor = sector_factor;
    layout_areas(layout);
    return layout;
}

// A tiny disk: 4 sectors per cylinder, 40 cylinders; every area 1 cylinder
// except A (3) and B (0), catalogues of 2 sectors (1 entry sector).
AreaLayout tiny_layout(bool eight_bit) {
    AreaLayout layout = make_layout(1, 4, 40, eight_bit);
    layout.area_cylinders.fill(1);
    layout.area_cylinders[0] = 3;
    layout.area_cylinders[1] = 0;
    layout.cat_entry_sectors.fill(1);
    return layout;
}

TEST(InitDisk, AreaTableOfTheSixteenBitLayout) {
    const AreaLayout layout = make_layout(16, 63, 1000);
    const auto table = build_area_table(layout);
    // A: start 1, 244 catalogue sectors, 59472 units; B right after A's 59 cylinders
    EXPECT_EQ('A', table[0]);
    EXPECT_EQ(1, le16(&table[1]));
    EXPECT_EQ(244, table[3]);
    EXPECT_EQ(59472, le16(&table[4]));
    EXPECT_EQ('B', table[12]);
    EXPECT_EQ(60, le16(&table[13]));
    EXPECT_TRUE(std::all_of(&table[6], &table[12], [](std::uint8_t b) { return b == 0; }));
    EXPECT_EQ('9', table[35 * 12]);
    // No markers without big sectors, and nothing after the entries.
    EXPECT_TRUE(std::all_of(table.begin() + 432, table.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(InitDisk, MarkersFollowLayoutAndSectorFactor) {
    const struct {
        bool eight_bit;
        std::uint32_t factor;
        std::vector<std::pair<std::size_t, char>> marks;
    } cases[] = {
        {false, 1, {}},
        {false, 2, {{0x1C0, 'B'}, {0x1C2, 'S'}}},
        {true, 1, {{0xDE, 'J'}, {0xDF, 'R'}}},
        {true, 4, {{0xDE, 'J'}, {0xDF, 'R'}, {0xE0, 'B'}, {0xE1, 'S'}}},
    };
    for (const auto& c : cases) {
        const auto table = build_area_table(make_layout(8, 32, 100, c.eight_bit, c.factor));
        const std::size_t end = c.eight_bit ? 216 : 432;
        EXPECT_EQ('9', table[end - (c.eight_bit ? 6 : 12)]);
        std::vector<std::pair<std::size_t, char>> found;
        for (std::size_t i = end; i < table.size(); ++i)
            if (table[i] != 0) found.emplace_back(i, static_cast<char>(table[i]));
        EXPECT_EQ(c.marks, found) << "eight_bit " << c.eight_bit << " factor " << c.factor;
    }
}

TEST(InitDisk, EntryValuesAtTheLimits) {
    // 8-bit, big sectors: 512 cylinders of 256 sectors store 131072 / 4 units,
    // and a catalogue of 255 sectors takes 64 units.
    AreaLayout big = make_layout(8, 32, 20000, true, 4);
    big.area_cylinders[0] = 512;
    big.cat_entry_sectors[0] = 254;
    NewAreaEntry entry = new_area_entry(big, 0);
    EXPECT_EQ(32768, entry.area_units);
    EXPECT_EQ(255, entry.cat_sectors);
    EXPECT_EQ(64, entry.cat_units);

    // 65536 sectors with sector_factor 1 keep 65535 units.
    AreaLayout plain = make_layout(8, 32, 1000);
    plain.area_cylinders[0] = 256;
    EXPECT_EQ(65535, new_area_entry(plain, 0).area_units);

    // The 16-bit layout with big sectors: 3 catalogue sectors take 2 units.
    AreaLayout sixteen = make_layout(8, 32, 1000, false, 2);
    sixteen.cat_entry_sectors[0] = 2;
    EXPECT_EQ(2, new_area_entry(sixteen, 0).cat_units);
}

TEST(InitDisk, CatalogueHeaderCopiesTheEntry) {
    AreaLayout layout = make_layout(8, 32, 1000, false, 2);
    const auto header = build_catalogue_header(layout, 2);  // C
    const NewAreaEntry entry = new_area_entry(layout, 2);
    EXPECT_EQ(entry.cat_units, le16(&header[0]));  // first free unit: right after the catalogue
    EXPECT_EQ(entry.area_units, le16(&header[2]));
    EXPECT_EQ(entry.cat_sectors, header[4]);
    EXPECT_EQ('C', header[5]);
    EXPECT_EQ(entry.start_cylinder, le16(&header[6]));
    EXPECT_EQ(entry.cat_units, header[8]);
    EXPECT_TRUE(std::all_of(header.begin() + 9, header.end(), [](std::uint8_t b) { return b == 0; }));
}

// Writes the tiny layout over a medium full of 0xEE and returns its bytes.
std::vector<std::uint8_t> write_tiny(const AreaLayout& layout, image::SectorLayout placement, std::size_t bytes) {
    auto storage = std::make_unique<image::MemoryStorage>(std::vector<std::uint8_t>(bytes, 0xEE));
    auto* memory = storage.get();
    image::Medium medium(std::move(storage), placement);
    EXPECT_TRUE(write_new_disk(medium, layout).ok);
    return memory->bytes();
}

struct Placement {
    const char* name;
    bool eight_bit;
    image::SectorLayout layout;
    std::uint64_t base;
    std::size_t stride;   // bytes from one medium sector to the next
    std::size_t step;     // bytes from one medium byte to the next
};

TEST(InitDisk, WritesTableCopyAndCataloguesInEveryPlacement) {
    const Placement placements[] = {
        {"raw", false, {0, 512, false, false}, 0, 512, 1},
        {"hdf", false, {128, 512, false, false}, 128, 512, 1},
        {"hdf 256", true, {128, 256, false, false}, 128, 256, 1},
        {"drive 8-bit", true, {0, 256, true, false}, 0, 512, 2},
    };
    for (const auto& p : placements) {
        SCOPED_TRACE(p.name);
        const AreaLayout layout = tiny_layout(p.eight_bit);
        const std::size_t sector = p.eight_bit ? 256 : 512;
        const auto disk = write_tiny(layout, p.layout, p.base + 160 * p.stride);
        auto medium_byte = [&](std::uint64_t n, std::size_t i) { return disk[p.base + n * p.stride + i * p.step]; };

        const auto table = build_area_table(layout);
        for (std::size_t i = 0; i < sector; ++i) {
            ASSERT_EQ(table[i], medium_byte(0, i)) << i;
            ASSERT_EQ(table[i], medium_byte(2, i)) << i;
        }
        EXPECT_EQ(0xEE, medium_byte(1, 0));  // between the copies nothing is written
        if (p.step == 2) {
            EXPECT_EQ(0, disk[p.base + 1]);  // odd bytes of a drive sector carry nothing
        }

        // A at cylinder 1 (sector 4): header, one zero entry sector, data untouched.
        EXPECT_EQ('A', medium_byte(4, 5));
        EXPECT_EQ(2, medium_byte(4, 0));
        EXPECT_EQ(0, medium_byte(5, 0));
        EXPECT_EQ(0, medium_byte(5, sector - 1));
        EXPECT_EQ(0xEE, medium_byte(6, 0));
        // B has no cylinders and starts where C does (cylinder 4); C's header, written later, wins.
        EXPECT_EQ(4, le16(&table[(p.eight_bit ? 6 : 12) + 1]));
        EXPECT_EQ('C', medium_byte(16, 5));
        // 9 at cylinder 37 (sector 148)
        EXPECT_EQ('9', medium_byte(148, 5));
        EXPECT_EQ(37, medium_byte(148, 6));
    }
}

TEST(InitDisk, StopsAtTheFirstFailedWrite) {
    const AreaLayout layout = tiny_layout(false);
    auto storage = std::make_unique<image::MemoryStorage>(std::vector<std::uint8_t>(100 * 512, 0));
    storage->fixed_size = 100 * 512;  // a drive of 100 sectors: area 9 lies past its end
    image::Medium medium(std::move(storage), {});
    const InitResult result = write_new_disk(medium, layout);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(100u, result.failed_sector);  // the first header past the end (area X at cylinder 25)
    EXPECT_NE(std::string::npos, init_failed_text(result).find("incomplete"));
}

TEST(InitDisk, RefusesLayoutsThatDoNotFit) {
    AreaLayout layout = make_layout(16, 63, 1000);
    EXPECT_EQ(InitCheck::Refusal::none, check_init_layout(layout).refusal);

    // Two more cylinders than the free one: 1008 sectors = 504 KB over.
    layout.area_cylinders[0] += 2;
    InitCheck check = check_init_layout(layout);
    EXPECT_EQ(InitCheck::Refusal::areas_over_place, check.refusal);
    EXPECT_EQ(504, check.over_kb);
    EXPECT_NE(std::string::npos, init_refusal_text(layout, check).find("504 KB over"));

    layout = make_layout(16, 63, 1000);
    layout.data_start_cylinder = 1;
    layout.cylinders = 1;  // data at the end of the disk
    EXPECT_EQ(InitCheck::Refusal::data_start_past_end, check_init_layout(layout).refusal);

    AreaLayout empty = make_layout(0, 63, 1000);  // no sectors per cylinder: no place
    EXPECT_EQ(InitCheck::Refusal::data_start_past_end, check_init_layout(empty).refusal);

    // Cylinders of one sector: the starts outgrow the table's 16 bits.
    AreaLayout thin = make_layout(1, 1, 200000);
    check = check_init_layout(thin);
    EXPECT_EQ(InitCheck::Refusal::start_past_field, check.refusal);
    EXPECT_GT(check.start_cylinder, 65535u);

    // The areas fill the disk to its last cylinder and 9, of no cylinders, would
    // put its header (and 3 entry sectors) past the end: 4 sectors = 2 KB.
    AreaLayout full = tiny_layout(false);
    full.area_cylinders[0] = 6;
    full.area_cylinders[35] = 0;
    full.cat_entry_sectors[35] = 3;
    EXPECT_EQ(full.cylinders * full.cylinder_sectors, full.data_start_cylinder * full.cylinder_sectors + used_sectors(full));
    check = check_init_layout(full);
    EXPECT_EQ(InitCheck::Refusal::catalogue_past_end, check.refusal);
    EXPECT_EQ(35, check.area);
    EXPECT_NE(std::string::npos, init_refusal_text(full, check).find("area 9 would reach 2 KB past the end"));
}

}  // namespace
}  // namespace retrodisk::pelmor
