// The sector layer every filesystem stands on: numbered sectors of a drive or image
// file, with the image header, the byte-swapped store and the 8-bit interface's
// halved sectors folded in for the layers above.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "image/program_state.h"
#include "image/storage.h"

namespace retrodisk::image {

struct SectorLayout {
    std::uint64_t base_offset = 0;  // bytes in front of sector 0 (an image's header)
    std::size_t sector_size = 512;  // bytes of one sector as the caller sees it: 512 or 256
    // 256-byte sectors carried in the even bytes of 512-byte medium sectors (an
    // 8-bit interface's disk on a drive); odd bytes are written as zero.
    bool low_bytes = false;
    bool swapped = false;  // the medium stores every 16-bit word byte-swapped

    // Bytes one sector occupies on the medium.
    std::size_t stored_size() const { return low_bytes ? 512 : sector_size; }
};

class Medium {
public:
    Medium(std::unique_ptr<Storage> storage, SectorLayout layout)
        : storage_(std::move(storage)), layout_(layout) {}

    const SectorLayout& layout() const { return layout_; }
    void set_layout(const SectorLayout& layout) { layout_ = layout; }
    Storage& storage() { return *storage_; }

    // Whole sectors only: false when any byte was not transferred.
    bool read_sectors(std::uint64_t first, std::uint32_t count, std::uint8_t* out);
    bool write_sectors(std::uint64_t first, std::uint32_t count, const std::uint8_t* in);

    // Sectors that the medium holds after its base offset (rounded down).
    std::uint64_t sector_count() const;

    // Waits until every write is stored on the device; false when the device
    // reports that some of it could not be (a late write error of a card).
    bool flush() { return storage_->flush(); }

private:
    std::unique_ptr<Storage> storage_;
    SectorLayout layout_;
    std::vector<std::uint8_t> scratch_;
};

// Opens the selected medium of the state (drive, image file, or nothing) with
// the given layout; nullptr when nothing is selected or it cannot be opened.
std::unique_ptr<Medium> open_selected_medium(const ProgramState& state, platform::Access access,
                                             const SectorLayout& layout = {});

}  // namespace retrodisk::image
