/*
 * Checks that erase_files removes a file only while it is the last one of its area, and that the
 * area's first free unit then moves back over the units it held. Each test fills the fixture,
 * opens the disk and hands slot references to EraseRun, which returns the number erased and
 * gathers the messages. The result is then read back through the same ImportDisk.
 */
#include "pelmor/pelmor_erase.h"

#include <gtest/gtest.h>

#include "support/pelmor_import_disk.h"

namespace retrodisk::pelmor {
namespace {

using test::ImportDisk;
using test::padded;

constexpr int area_B = 1;

struct EraseRun {
    explicit EraseRun(ImportDisk& disk) : d(disk) {}
    int erase(std::vector<FileReference> files) {
        return erase_files(d.disk(), d.catalogue, files, [this](const MessageText& m) { messages.push_back(m); }).erased;
    }
    ImportDisk& d;
    // Messages pile up over several erase() calls, because nothing here clears them.
    std::vector<MessageText> messages;
};

// Area B holds ONE (3 units), TWO (2 units) and THREE (1 unit) of 512 bytes.
void add_three_files(ImportDisk& d) {
    d.fixture.add_file(area_B, "ONE", 3, 0, 0, std::vector<std::uint8_t>(1500, 1));
    d.fixture.add_file(area_B, "TWO", 3, 0, 0, std::vector<std::uint8_t>(1000, 2));
    d.fixture.add_file(area_B, "THREE", 3, 0, 0, std::vector<std::uint8_t>(10, 3));
}

TEST(EraseFiles, OnlyTheLastFileGoesAndTheCatalogueIsReadForEach) {
    ImportDisk d;
    add_three_files(d);
    ASSERT_TRUE(d.open());
    const std::uint16_t cat_units = d.fixture.header(area_B)[8];
    EraseRun run(d);
    // TWO is refused because THREE still follows it. THREE then goes, so 3 + 2 = 5 units stay in
    // use behind the catalogue.
    EXPECT_EQ(1, run.erase({{area_B, 1}, {area_B, 2}}));
    ASSERT_EQ(1u, run.messages.size());
    EXPECT_EQ("Not last file!", run.messages[0].text);
    EXPECT_EQ(padded("TWO"), run.messages[0].caption);
    EXPECT_EQ(2u, d.used_slots(area_B));
    EXPECT_EQ(cat_units + 5, d.first_free_unit(area_B));

    // Last first, then the one before it: both go
    EXPECT_EQ(2, run.erase({{area_B, 1}, {area_B, 0}}));
    EXPECT_EQ(0u, d.used_slots(area_B));
    EXPECT_EQ(cat_units, d.first_free_unit(area_B));
    d.entry(area_B, 0);
    // The range ends where slot 3 begins, so it covers the three erased entries: erasing zeroes
    // their bytes as well as moving the pointer.
    EXPECT_TRUE(std::all_of(d.catalogue.slot(0), d.catalogue.slot(3), [](std::uint8_t b) { return b == 0; }));
}

TEST(EraseFiles, EmptyAndOutsideSlotsAreLeftAlone) {
    ImportDisk d;
    add_three_files(d);
    ASSERT_TRUE(d.open());
    const std::uint16_t before = d.first_free_unit(area_B);
    EraseRun run(d);
    // Slot 3 is empty; slot 40 lies past a catalogue of one entry sector (16 slots)
    EXPECT_EQ(0, run.erase({{area_B, 3}, {area_B, 40}}));
    EXPECT_TRUE(run.messages.empty());
    EXPECT_EQ(before, d.first_free_unit(area_B));
    // The same file picked twice is erased once
    EXPECT_EQ(1, run.erase({{area_B, 2}, {area_B, 2}}));
}

TEST(EraseFiles, LastSlotOfAFullCatalogue) {
    ImportDisk d(test::disk_forms[2]);  // 8 slots per catalogue sector
    // Eight files fill the sector, so there is no empty slot after slot 7 to mark it as the last.
    for (char k = 0; k < 8; ++k) d.fixture.add_file(area_B, std::string{'f', static_cast<char>('0' + k)}, 3, 0, 0, {1});
    ASSERT_TRUE(d.open());
    EraseRun run(d);
    EXPECT_EQ(1, run.erase({{area_B, 7}}));
    EXPECT_EQ(7u, d.used_slots(area_B));
}

TEST(EraseFiles, UnreadableCatalogueIsNotWritten) {
    ImportDisk d;
    // Cylinder 60000 is beyond the image, so the catalogue cannot be read. The unchanged storage
    // size below shows that no write extended the image.
    d.fixture.set_area(25, 'Z', 60000, 2, 100);
    ASSERT_TRUE(d.open());
    const auto size = d.medium->storage().size();
    EraseRun run(d);
    EXPECT_EQ(0, run.erase({{25, 0}}));
    ASSERT_EQ(1u, run.messages.size());
    EXPECT_EQ(catalogue_unread_message(25).text, run.messages[0].text);
    EXPECT_EQ(size, d.medium->storage().size());
}

}  // namespace
}  // namespace retrodisk::pelmor
