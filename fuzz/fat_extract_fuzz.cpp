// Extracting files and folders of the FAT volume of an arbitrary image to the PC:
// whatever the names and chains, nothing may appear outside the destination.
// Input: a flags byte (bit 0: the medium stores words swapped; bits 1-2: the
// partition's first sector), then the image.
#include <filesystem>

#include "fat_input.h"
#include "gemdos/directory.h"
#include "gemdos/extract.h"
#include "platform/pc_files.h"

using namespace retrodisk;
namespace fs = std::filesystem;

namespace {

class QuietReport final : public gemdos::ExtractReport {
public:
    void entry_started(const std::string&) override {}
    void open_failed(const std::string&) override {}
    void entry_failed(const std::string&) override {}
    void folder_refused(const std::string&, gemdos::FolderRefusal) override {}
    void folder_shown(const std::string&, bool) override {}
    void folder_row(const std::string& row) override { fuzz::check(row.size() < 64); }
    void walk_finished() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FatImageInput input = fuzz::read_fat_image_input(data, size);
    gemdos::FatVolume volume;
    if (!fuzz::open_checked_volume(*input.medium, input.first_sector, volume)) return 0;
    const auto& g = volume.geometry;

    gemdos::Directory root;
    if (!gemdos::load_root_directory(volume, root)) return 0;

    // Extract every row of the root; nothing may appear outside the destination.
    const fs::path& scratch = fuzz::scratch_folder();
    const fs::path out = scratch / "out";
    fs::create_directory(out);
    {
        platform::PcFolder destination = platform::PcFolder::open(out.string());
        fuzz::check(static_cast<bool>(destination));
        gemdos::Listing listing = gemdos::list_entries(root, g, gemdos::ListingRule::root);
        // A few rows are enough to reach every path; each one is a PC file written.
        if (listing.offsets.size() > 8) listing.offsets.resize(8);
        QuietReport report;
        (void)gemdos::extract_entries(volume, root, listing.offsets, destination, gemdos::ExtractOptions{}, report);
    }
    for (const auto& entry : fs::directory_iterator(scratch)) fuzz::check(entry.path() == out);
    fs::remove_all(out);
    return 0;
}
