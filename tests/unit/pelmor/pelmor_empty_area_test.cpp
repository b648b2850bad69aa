// An area too small for its catalogue (an area of no cylinders starts where the
// next one does) lists empty with its own size, and nothing reads or writes
// the catalogue of the area whose sectors it shares.
#include <gtest/gtest.h>

#include <filesystem>

#include "pelmor/pelmor_erase.h"
#include "pelmor/pelmor_export.h"
#include "support/pelmor_import_disk.h"

namespace retrodisk::pelmor {
namespace {

using test::ImportDisk;

constexpr int area_X = 23, area_Y = 24;

TEST(PelmorAreaWithoutPlace, ListsEmptyAndLeavesTheNextAreaAlone) {
    // X starts where Y does, with a catalogue of 5 sectors that would cover Y's
    // header and its first entries.
    for (const std::uint16_t x_units : {std::uint16_t{0}, std::uint16_t{1}}) {
        for (const auto& form : test::disk_forms) {
            SCOPED_TRACE(std::string(form.name) + ", X of " + std::to_string(x_units) + " units");
            ImportDisk d(form);
            const auto y_start = static_cast<std::uint16_t>(1 + test::area_cylinders * area_Y);
            d.fixture.set_area(area_X, 'X', y_start, 5, x_units);
            d.fixture.set_area(area_Y, 'Y', y_start, 5, 200);
            d.fixture.add_file(area_Y, "YFILE", 3, 0, 0, std::vector<std::uint8_t>(600, 7));
            ASSERT_TRUE(d.open());
            const auto before = test::read_file(d.dir.file("disk.img"));

            Catalogue catalogue;
            ASSERT_TRUE(read_catalogue(d.disk(), area_X, catalogue));
            EXPECT_TRUE(catalogue.complete);
            EXPECT_EQ(0u, catalogue.used_slots());
            EXPECT_EQ('X', catalogue.header()[header_letter_at]);
            const AreaSpace space = area_space(catalogue.header(), d.state);
            EXPECT_EQ(0u, space.used_kb);
            EXPECT_EQ(0u, space.free_kb);
            for (std::uint32_t k = 0; k < 5; ++k) EXPECT_FALSE(write_catalogue_sector(d.disk(), catalogue, k)) << k;

            // Import, erase and export of X touch nothing.
            EXPECT_EQ(0, d.import("xfile.bin", std::vector<std::uint8_t>(100, 1)));
            ASSERT_EQ(1u, d.messages.size());
            EXPECT_EQ("No place in pelmor!", d.messages[0].text);
            EXPECT_EQ(EraseResult::outside, erase_file(d.disk(), catalogue, area_X, 0).result);
            const std::string out = d.dir.file("out");
            std::filesystem::create_directory(out);
            const ExportItem item{area_X, 0};
            const ExportCounts counts = export_files(d.disk(), {&item, 1}, true, out, [](const MessageText&) {});
            EXPECT_EQ(0, counts.other_files);
            EXPECT_TRUE(std::filesystem::is_empty(out));
            d.medium->flush();
            EXPECT_EQ(before, test::read_file(d.dir.file("disk.img")));

            // Y keeps its file and its own space.
            EXPECT_EQ(1u, d.used_slots(area_Y));
            EXPECT_EQ("YFILE          ", d.name(area_Y, 0));
        }
    }
}

}  // namespace
}  // namespace retrodisk::pelmor
