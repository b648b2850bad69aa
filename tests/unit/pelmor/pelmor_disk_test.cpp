/*
 * Exercises opening a disk, reading and writing catalogues and units, and the refusals that
 * protect a disk from bad writes. A fixture builds the disk, stored() picks the byte form, and the
 * test class writes it to a file and opens it the way the selected state describes. Reads are
 * compared with the fixture's contents; writes are checked by reading the file's bytes at offsets
 * that stored_offset() computes independently of the code under test. The later tests work on
 * memory media or on files that cannot be opened or read.
 */
#include "pelmor/pelmor_disk.h"

#include <gtest/gtest.h>

#include "image/drive_list.h"
#include "support/pelmor_fixture.h"
#include "support/temp_dir.h"

namespace retrodisk::pelmor {
namespace {

using test::PelmorFixture;

// The forms a Pelmor disk is reached in.
struct Form {
    const char* name;
    bool eight_bit;
    image::ImageFormat format;
    bool drive;
};
constexpr Form forms[] = {
    {"RAW", false, image::raw, false},         {"HDF", false, image::hdf, false},
    {"HDF 256", true, image::hdf256, false},   {"8-bit drive", true, image::hdf256, true},
    {"16-bit drive", false, image::raw, true},
};

// i * 7 alone repeats after 256 bytes, so i >> 8 shifts the following blocks: with seed 1, byte 0
// is 1 and byte 256 is 2. Exchanged or repeated sectors therefore show up in a comparison.
std::vector<std::uint8_t> pattern(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * 7 + seed + (i >> 8));
    return data;
}

// Geometry 4 sectors x 2 heads: area A at cylinder 1, area B at cylinder 40.
PelmorFixture sample_disk(bool eight_bit, bool big) {
    PelmorFixture disk(eight_bit, big, 8, 512);
    disk.set_area(0, 'A', 1, 2, 30);
    disk.set_area(1, 'B', 40, 3, 20);
    // The two files differ in length and seed, so reading the wrong slot or the wrong units cannot
    // match.
    disk.add_file(1, "FIRST", 3, 32768, 0, pattern(700, 1));
    disk.add_file(1, "SECOND", 0, 10, 500, pattern(3000, 2));
    return disk;
}

std::vector<std::uint8_t> stored(const PelmorFixture& disk, const Form& form) {
    if (form.drive) return disk.drive();
    if (form.format == image::hdf) return disk.hdf();
    if (form.format == image::hdf256) return disk.hdf256();
    return disk.raw();
}

// Byte offset of medium byte i of medium sector n in the stored form.
std::size_t stored_offset(const Form& form, std::uint64_t n, std::size_t i) {
    // An 8-bit drive keeps 256 data bytes in the even positions of a 512-byte sector. Byte 1 of
    // sector 320 is at 320 * 512 + 2 = 163842 there, but at 128 + 320 * 256 + 1 = 82049 in an HDF
    // 256 image.
    if (form.drive && form.eight_bit) return n * 512 + 2 * i;
    std::size_t header = form.format == image::raw || form.drive ? 0 : 128;
    return header + n * (form.eight_bit ? 256 : 512) + i;
}

class PelmorDiskForms : public ::testing::Test {
protected:
    // The drive list starts empty, so the image forms do not depend on the machine's settings.
    PelmorDiskForms() : drives_("RETRODISK_DRIVES", "") {}

    // Selects the stored disk as the program would and opens it.
    OpenedDisk open(const Form& form, const std::vector<std::uint8_t>& bytes) {
        path_ = dir_.file("disk.img");
        test::write_file(path_, bytes);
        // One test opens many disks in turn; without this reset the sector factor or drive of the
        // previous form would carry over and could hide a failed detection.
        state_ = {};
        state_.image_format = form.format;
        state_.sectors_per_track = 4;
        state_.heads = 2;
        if (form.drive) {
            // list_drives() has to run while this setting is in scope; the open below comes after
            // the block and relies on what the call left in state_.
            test::ScopedEnv drives("RETRODISK_DRIVES", path_);
            image::list_drives(state_);
            state_.drive_number = 0;
        } else {
            state_.drive_number = image::image_file;
            state_.medium_path = path_;
            state_.header_offset = form.format == image::raw ? 0 : 128;
        }
        return open_pelmor_disk(state_, platform::Access::read_write);
    }

    test::TempDir dir_;
    test::ScopedEnv drives_;
    std::string path_;
    image::ProgramState state_;
};

TEST_F(PelmorDiskForms, ReadsTableCatalogueAndFilesInEveryForm) {
    for (const Form& form : forms) {
        for (bool big : {false, true}) {
            SCOPED_TRACE(std::string(form.name) + (big ? " big sectors" : ""));
            PelmorFixture disk = sample_disk(form.eight_bit, big);
            OpenedDisk opened = open(form, stored(disk, form));
            ASSERT_EQ(OpenedDisk::Error::none, opened.error);
            EXPECT_EQ(static_cast<std::int32_t>(disk.sector_factor()), state_.sector_factor);
            EXPECT_EQ('B', area_entry(opened.table, 1).letter);
            EXPECT_EQ(40, area_entry(opened.table, 1).start_cylinder);
            // Cylinder 40 times 8 sectors per cylinder. Area starts count medium sectors, so the
            // sector factor does not change this.
            EXPECT_EQ(320u, area_first_sector(opened.table, state_, 1));

            Disk d{*opened.medium, state_, opened.table};
            Catalogue catalogue;
            ASSERT_TRUE(read_catalogue(d, 1, catalogue));
            EXPECT_TRUE(catalogue.complete);
            EXPECT_EQ(2u, catalogue.used_slots());
            EXPECT_EQ('B', catalogue.header()[header_letter_at]);
            CatalogueEntry second = catalogue_entry(catalogue.slot(1));
            EXPECT_EQ("SECOND         ", second.name());

            // read_units() works in whole units. With units of 1024 bytes the 3000-byte file takes
            // three, 3072 bytes, so only the first 3000 are compared.
            std::vector<std::uint8_t> file(file_buffer_size);
            ASSERT_TRUE(read_units(d, 1, second.first_unit, second.file_units, file));
            EXPECT_EQ(pattern(3000, 2), std::vector<std::uint8_t>(file.begin(), file.begin() + 3000));
        }
    }
}

TEST_F(PelmorDiskForms, WritesLandWhereTheDiskKeepsThem) {
    for (const Form& form : forms) {
        for (bool big : {false, true}) {
            SCOPED_TRACE(std::string(form.name) + (big ? " big sectors" : ""));
            PelmorFixture disk = sample_disk(form.eight_bit, big);
            const std::size_t s = disk.sector_size();
            {
                // The inner block destroys the opened disk before the file is read back, so the
                // checks see what reached the file.
                OpenedDisk opened = open(form, stored(disk, form));
                ASSERT_EQ(OpenedDisk::Error::none, opened.error);
                Disk d{*opened.medium, state_, opened.table};
                Catalogue catalogue;
                ASSERT_TRUE(read_catalogue(d, 1, catalogue));
                catalogue.slot(0)[1] = 'X';  // slot 0 lies in catalogue sector 1
                catalogue.header()[0] = 0x77;
                ASSERT_TRUE(write_catalogue_sector(d, catalogue, 1));
                ASSERT_TRUE(write_catalogue_sector(d, catalogue, 0));
                // The catalogue has sectors 0 to 2; sector 3 would already be area data, so the
                // write must be refused.
                EXPECT_FALSE(write_catalogue_sector(d, catalogue, 3));  // past the catalogue's 3 sectors
                std::vector<std::uint8_t> data = pattern(units_bytes(state_, 2), 9);
                ASSERT_TRUE(write_units(d, 1, 5, 2, data));
            }
            std::vector<std::uint8_t> bytes = test::read_file(path_);
            const std::uint64_t area_b = 320;
            EXPECT_EQ(0x77, bytes[stored_offset(form, area_b, 0)]);
            EXPECT_EQ('X', bytes[stored_offset(form, area_b + 1, 1)]);
            // Unit numbers count from the start of the area, catalogue included, and are scaled by
            // the factor: unit 5 is sector 325 with factor 1, 330 with 2 and 340 with 4.
            const std::uint64_t unit5 = area_b + 5 * disk.sector_factor();
            std::vector<std::uint8_t> data = pattern(units_bytes(state_, 2), 9);
            // The first and last bytes and both sides of the first sector border catch a wrong
            // start, a wrong step between sectors and a short write.
            for (std::size_t i : {std::size_t{0}, s - 1, s, data.size() - 1}) {
                EXPECT_EQ(data[i], bytes[stored_offset(form, unit5 + i / s, i % s)]) << i;
            }
            if (form.drive && form.eight_bit) {
                EXPECT_EQ(0, bytes[stored_offset(form, unit5, 0) + 1]);  // odd bytes carry nothing
            }
        }
    }
}

TEST(PelmorDisk, UnreadCatalogueIsNeverWrittenBack) {
    PelmorFixture disk(false, false, 8, 512);
    disk.set_area(0, 'A', 1, 2, 30);
    disk.set_area(1, 'B', 63, 4, 20);  // its catalogue runs past the end of the image below
    std::vector<std::uint8_t> bytes = disk.raw();
    // The image ends at sector 506 while B's catalogue covers 504 to 507, so the read succeeds for
    // two sectors and then fails.
    bytes.resize((63 * 8 + 2) * 512);
    auto storage = std::make_unique<image::MemoryStorage>(bytes);
    // The medium takes the storage over; this pointer is kept to compare the bytes later and is
    // valid only as long as the medium holds it.
    auto* memory = storage.get();
    image::Medium medium(std::move(storage), {});
    image::ProgramState state;
    state.sectors_per_track = 4;
    state.heads = 2;
    AreaTable table;
    ASSERT_TRUE(read_area_table(medium, state, table));
    Disk d{medium, state, table};

    Catalogue catalogue;
    EXPECT_FALSE(read_catalogue(d, 1, catalogue));
    EXPECT_FALSE(catalogue.complete);
    EXPECT_EQ(0, catalogue.header()[header_letter_at]);  // what was read before the error is not kept
    // Writing back the cleared catalogue would wipe the header still on the disk, so an incomplete
    // one is refused.
    EXPECT_FALSE(write_catalogue_sector(d, catalogue, 0));
    EXPECT_EQ(bytes, memory->bytes());

    // A good read after a failed one is complete again; a bad area index is refused.
    ASSERT_TRUE(read_catalogue(d, 0, catalogue));
    EXPECT_EQ('A', catalogue.header()[header_letter_at]);
    EXPECT_FALSE(read_catalogue(d, 36, catalogue));
}

TEST(PelmorDisk, UnitsNeedRoomInTheBuffer) {
    PelmorFixture disk(true, true, 8, 512);
    disk.set_area(0, 'A', 1, 2, 30);
    image::Medium medium(std::make_unique<image::MemoryStorage>(disk.hdf256()), {128, 256, false, false});
    image::ProgramState state;
    state.image_format = image::hdf256;
    state.sectors_per_track = 4;
    state.heads = 2;
    // The medium is built by hand here instead of by open_pelmor_disk(), so the factor has to be
    // set by hand too.
    state.sector_factor = 4;
    AreaTable table;
    ASSERT_TRUE(read_area_table(medium, state, table));
    Disk d{medium, state, table};
    // Two units of 4 x 256 bytes need 2048 bytes. One byte less must be refused for reading and
    // writing alike, and 2048 is just enough.
    std::vector<std::uint8_t> buffer(2 * 1024 - 1);
    EXPECT_FALSE(read_units(d, 0, 1, 2, buffer));
    EXPECT_FALSE(write_units(d, 0, 1, 2, buffer));
    buffer.resize(2048);
    EXPECT_TRUE(read_units(d, 0, 1, 2, buffer));
    // Area A starts at sector 8, so unit 200 begins at sector 8 + 200 * 4 = 808.
    EXPECT_FALSE(read_units(d, 0, 200, 2, buffer));  // past the end of the image
}

TEST(PelmorDisk, OpeningNothingOrAMissingFileFails) {
    image::ProgramState state;
    // A fresh state selects neither a drive nor an image, which gives the same error as a missing
    // file.
    EXPECT_EQ(OpenedDisk::Error::cannot_open, open_pelmor_disk(state, platform::Access::read).error);
    state.drive_number = image::image_file;
    state.medium_path = "/nonexistent/disk.img";
    EXPECT_EQ(OpenedDisk::Error::cannot_open, open_pelmor_disk(state, platform::Access::read).error);
    test::TempDir dir;
    // An empty file can be opened but holds no table, so the error differs from that of a missing
    // one.
    test::write_file(dir.file("empty.img"), {});
    state.medium_path = dir.file("empty.img");
    EXPECT_EQ(OpenedDisk::Error::table_unreadable, open_pelmor_disk(state, platform::Access::read).error);
}

}  // namespace
}  // namespace retrodisk::pelmor
