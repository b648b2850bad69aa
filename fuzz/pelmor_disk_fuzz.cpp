// A Pelmor disk in an arbitrary image: the area table, every area's catalogue and
// its rows, and the export of some of its files to the PC (nothing may appear
// outside the destination). Input: flags byte (bits 0-1 the image format RAW, HDF
// or HDF 256; bit 2 a drive, which carries 8-bit disks in low bytes; bit 3 save
// everything as .bin), heads, sectors per track, then the image.
#include <filesystem>

#include "fuzz_input.h"
#include "pelmor/pelmor_disk.h"
#include "pelmor/pelmor_export.h"
#include "pelmor/pelmor_medium.h"
#include "pelmor/pelmor_texts.h"

using namespace retrodisk;
namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const std::uint8_t flags = in.byte();
    image::ProgramState state;
    state.image_format = static_cast<image::ImageFormat>((flags & 3) % 3);
    state.drive_number = (flags & 4) != 0 ? 0 : image::image_file;
    state.header_offset = state.image_format == image::raw ? 0 : 128;
    state.heads = in.byte();
    state.sectors_per_track = in.byte();
    const bool save_bin = (flags & 8) != 0;
    image::Medium medium(std::make_unique<image::MemoryStorage>(in.rest()), pelmor::pelmor_layout(state));

    pelmor::AreaTable table;
    if (!pelmor::read_area_table(medium, state, table)) return 0;
    state.sector_factor = pelmor::sector_factor_of(table, state);
    fuzz::check(state.sector_factor == 1 || state.sector_factor == 2 || state.sector_factor == 4);
    const pelmor::Disk disk{medium, state, table};

    std::vector<pelmor::ExportItem> items;
    // One catalogue for every input (each read zeroes it first): its buffer is
    // large enough that a fresh one per input costs more than the rest.
    static pelmor::Catalogue catalogue;
    for (int area = 0; area < pelmor::area_count; ++area) {
        (void)pelmor::area_row(pelmor::area_entry(table, area), state);
        if (!pelmor::read_catalogue(disk, area, catalogue)) continue;
        fuzz::check(catalogue.end() <= catalogue.bytes.size());
        (void)pelmor::space_line(pelmor::area_space(catalogue.header(), state));
        const std::size_t used = catalogue.used_slots();
        for (std::size_t k = 0; k < used; ++k) {
            fuzz::check(pelmor::slot_offset(catalogue.sector_size, k) + pelmor::entry_size <= catalogue.bytes.size());
            (void)pelmor::catalogue_row(catalogue.slot(k));
            if (items.size() < 6) items.push_back({area, k});
        }
    }

    const fs::path& scratch = fuzz::scratch_folder();
    const fs::path out = scratch / "out";
    fs::create_directory(out);
    (void)pelmor::export_files(disk, items, save_bin, out, [](const pelmor::MessageText&) {});
    for (const auto& entry : fs::directory_iterator(scratch)) fuzz::check(entry.path() == out);
    fs::remove_all(out);
    return 0;
}
