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
#include "platform/aligned_buffer.h"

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
        : owned_(std::move(storage)), storage_(owned_.get()), layout_(layout) {}
    // Over storage the caller keeps; it must outlive the medium.
    Medium(Storage& storage, SectorLayout layout) : storage_(&storage), layout_(layout) {}

    const SectorLayout& layout() const { return layout_; }
    void set_layout(const SectorLayout& layout) { layout_ = layout; }
    Storage& storage() { return *storage_; }
    // Puts another storage under the medium (the same drive or file opened anew);
    // the old one is closed first.
    void replace_storage(std::unique_ptr<Storage> storage) {
        owned_ = std::move(storage);
        storage_ = owned_.get();
    }

    // Whole sectors only: false when any byte was not transferred.
    bool read_sectors(std::uint64_t first, std::uint32_t count, std::uint8_t* out);
    bool write_sectors(std::uint64_t first, std::uint32_t count, const std::uint8_t* in);

    // The bulk transfers of a copy, chunk by chunk into and out of the caller's
    // buffer (page-aligned for speed). A transfer that falls short is retried one
    // sector at a time, so that the sectors in front of a bad one still move.
    // read_chunk returns the whole sectors now in `out`, from the first on.
    std::uint32_t read_chunk(std::uint64_t first, std::uint32_t count, std::uint8_t* out);
    // write_chunk returns the bytes the storage took from the first sector on (a
    // write that fell short may have taken part of a sector). On a byte-swapped
    // medium `data` is swapped in place on the way out, which saves a copy.
    std::size_t write_chunk(std::uint64_t first, std::uint32_t count, std::uint8_t* data);

    // Sectors that the medium holds after its base offset (rounded down).
    std::uint64_t sector_count() const;

    // Waits until every write is stored on the device; false when the device
    // reports that some of it could not be (a late write error of a card).
    bool flush() { return storage_->flush(); }

private:
    std::uint32_t read_into(std::uint64_t first, std::uint32_t count, std::uint8_t* out, bool by_sector);
    std::size_t write_from(std::uint64_t first, std::uint32_t count, const std::uint8_t* in,
                           std::uint8_t* swap_in_place, bool by_sector);
    std::size_t read_stored(std::uint64_t offset, std::uint8_t* into, std::size_t bytes, bool by_sector);
    std::size_t write_stored(std::uint64_t offset, const std::uint8_t* from, std::size_t bytes, bool by_sector);

    std::unique_ptr<Storage> owned_;
    Storage* storage_;
    SectorLayout layout_;
    platform::AlignedBuffer scratch_;  // whole medium sectors of a halved or swapped transfer
};

// Opens the selected medium of the state (drive, image file, or nothing) with
// the given layout; nullptr when nothing is selected or it cannot be opened.
std::unique_ptr<Medium> open_selected_medium(const ProgramState& state, platform::Access access,
                                             const SectorLayout& layout = {});

}  // namespace retrodisk::image
