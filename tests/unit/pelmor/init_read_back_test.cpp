// A disk written by the initializer, read back by the browser's reader.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/pelmor_initializer.h"
#include "pelmor/disk_initializer.h"
#include "pelmor/pelmor_disk.h"
#include "support/temp_dir.h"
#include "support/memory_ui.h"

namespace retrodisk::pelmor {
namespace {

// One way to store the disk: behind a drive number or as an image file, in the given format, with
// or without big sectors.
struct Case {
    const char* name;
    bool drive;
    image::ImageFormat format;
    bool big_sectors;
};

TEST(InitReadBack, BrowserFindsTheWrittenAreas) {
    const Case cases[] = {
        {"raw", false, image::raw, false},
        {"hdf big sectors", false, image::hdf, true},
        {"hdf 256", false, image::hdf256, false},
        {"hdf 256 big sectors", false, image::hdf256, true},
        {"drive 16-bit", true, image::raw, false},
        {"drive 8-bit big sectors", true, image::hdf256, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        const std::string path = dir.file("disk");
        // The first megabyte holds 0xEE, so bytes the initializer fails to clear there do not pass
        // for zeros; the part added by the resize reads as zeros.
        test::write_file(path, std::vector<std::uint8_t>(1024 * 1024, 0xEE));
        // Room for the whole layout: init never grows the medium.
        std::filesystem::resize_file(path, 40u * 1024 * 1024);
        image::ProgramState state;
        state.image_format = c.format;
        if (c.drive) {
            // A drive is reached through the path stored under its own number, and no header
            // offset is set for it.
            state.drive_number = 3;
            state.drive_device_paths[3] = path;
        } else {
            state.drive_number = image::image_file;
            state.medium_path = path;
            state.header_offset = c.format == image::raw ? 0 : 128;
        }
        // 60 cylinders of 16 x 63 sectors are 60480 sectors, or 30240 KB at 512 bytes each, which
        // fits in the 40 MB file.
        state.heads = 16;
        state.sectors_per_track = 63;
        state.cylinders = 60;
        AreaLayout layout = proposed_layout(state);
        if (c.big_sectors) set_big_sectors(layout, state, true);
        ui::MemoryUi ui;
        ASSERT_EQ(app::InitOutcome::written, app::perform_init(ui.prompts, ui.activity, state, layout));

        state.sector_factor = 1;  // found again from the marker
        OpenedDisk disk = open_pelmor_disk(state, platform::Access::read);
        ASSERT_EQ(OpenedDisk::Error::none, disk.error);
        // The state was reset to 1 before opening, so a larger factor here can only have come from
        // the disk.
        EXPECT_EQ(static_cast<std::int32_t>(layout.sector_factor), state.sector_factor);
        for (int i = 0; i < area_count; ++i) {
            const NewAreaEntry written = new_area_entry(layout, i);
            const AreaEntry entry = area_entry(disk.table, i);
            EXPECT_EQ(area_letter(i), static_cast<char>(entry.letter));
            EXPECT_EQ(written.start_cylinder, entry.start_cylinder);
            EXPECT_EQ(written.cat_sectors, entry.cat_sectors);
            EXPECT_EQ(written.area_units, entry.area_units);
            // The layout's own sector count must equal the one the reader works out from the
            // stored table and the recovered factor.
            EXPECT_EQ(area_sectors(layout, i), area_sector_count(disk.table, state, i));
        }
        // Area 9's catalogue, written last: empty, nothing used
        Catalogue catalogue;
        const Disk access{*disk.medium, state, disk.table};
        ASSERT_TRUE(read_catalogue(access, 35, catalogue));
        const CatalogueHeader header = catalogue_header(catalogue.header());
        EXPECT_EQ('9', header.letter);
        // The first free unit lies right after the catalogue's own units, and those units do not
        // count as used space below.
        EXPECT_EQ(header.cat_units, header.first_free_unit);
        EXPECT_EQ(0u, catalogue.used_slots());
        const AreaSpace space = area_space(catalogue.header(), state);
        EXPECT_EQ(0u, space.used_kb);
    }
}

}  // namespace
}  // namespace retrodisk::pelmor
