// A Pelmor disk with all 36 areas, stored in one of the forms the program
// reads and opened as the browser opens it, for the import and erase tests.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/program_state.h"
#include "pelmor/pelmor_disk.h"
#include "pelmor/pelmor_import.h"
#include "support/faulty_storage.h"
#include "support/pelmor_fixture.h"
#include "support/temp_dir.h"

namespace retrodisk::test {

struct DiskForm {
    const char* name;
    bool eight_bit;
    bool big_sectors;
    image::ImageFormat format;
    bool drive;  // reached as drive 3 (the 8-bit layout then in the low bytes)
};

inline constexpr DiskForm disk_forms[] = {
    {"RAW", false, false, image::raw, false},
    {"HDF big sectors", false, true, image::hdf, false},
    {"HDF 256", true, false, image::hdf256, false},
    {"HDF 256 big sectors", true, true, image::hdf256, false},
    {"8-bit drive", true, false, image::hdf256, true},
};

constexpr std::uint32_t area_cylinders = 32;  // 256 medium sectors per area

class ImportDisk {
public:
    explicit ImportDisk(const DiskForm& form = disk_forms[0]);

    // Area i lies at cylinder 1 + 32 i, 8 sectors per cylinder.
    PelmorFixture fixture;

    // Writes the fixture in its form and opens it; false when it cannot be opened.
    bool open();
    pelmor::Disk disk() { return {*medium, state, table}; }

    // Swaps the medium for one with the given faults over the same bytes (the
    // file's, or the faulty medium's before it).
    FaultyStorage& arm(const Faults& faults);

    // Writes a PC file into the scratch folder and imports it.
    int import(const std::string& file_name, const std::vector<std::uint8_t>& bytes);

    pelmor::CatalogueEntry entry(int area, std::size_t slot);
    std::size_t used_slots(int area);
    std::uint16_t first_free_unit(int area);
    std::vector<std::uint8_t> data(int area, std::size_t slot);
    std::string name(int area, std::size_t slot) { return entry(area, slot).name(); }

    DiskForm form;
    TempDir dir;
    image::ProgramState state;
    std::unique_ptr<image::Medium> medium;
    pelmor::AreaTable table;
    pelmor::Catalogue catalogue;
    std::uint8_t headerless_counter = 0;
    std::uint8_t rename_counter = 0;
    pelmor::ImportNaming naming{"hl", "re", headerless_counter, rename_counter};
    std::vector<pelmor::MessageText> messages;
    std::vector<std::string> lines;
    std::vector<std::string> stored;
    pelmor::ImportEvents events;
};

// A name padded to 15 characters.
std::string padded(const std::string& name);

}  // namespace retrodisk::test
