#include "image/medium.h"

#include <algorithm>
#include <cstring>

#include "image/byte_swap.h"

namespace retrodisk::image {
namespace {
constexpr std::uint32_t sectors_per_call = 256;
}

bool Medium::read_sectors(std::uint64_t first, std::uint32_t count, std::uint8_t* out) {
    const std::size_t stored = layout_.stored_size();
    if (!layout_.low_bytes) {
        std::size_t bytes = static_cast<std::size_t>(count) * stored;
        std::uint64_t offset = layout_.base_offset + first * stored;
        if (storage_->read_at(offset, out, bytes) != bytes) return false;
        if (layout_.swapped) swap_words_in_place(out, bytes);
        return true;
    }
    // Halved sectors: read whole medium sectors in batches and keep the even bytes.
    for (std::uint32_t done = 0; done < count;) {
        std::uint32_t n = std::min(count - done, sectors_per_call);
        scratch_.resize(static_cast<std::size_t>(n) * 512);
        std::uint64_t offset = layout_.base_offset + (first + done) * 512;
        if (storage_->read_at(offset, scratch_.data(), scratch_.size()) != scratch_.size()) return false;
        if (layout_.swapped) swap_words_in_place(scratch_.data(), scratch_.size());
        halve_sectors(scratch_.data(), out + static_cast<std::size_t>(done) * 256, scratch_.size());
        done += n;
    }
    return true;
}

bool Medium::write_sectors(std::uint64_t first, std::uint32_t count, const std::uint8_t* in) {
    const std::size_t stored = layout_.stored_size();
    for (std::uint32_t done = 0; done < count;) {
        std::uint32_t n = std::min(count - done, sectors_per_call);
        const std::uint8_t* block = in + static_cast<std::size_t>(done) * layout_.sector_size;
        std::size_t bytes = static_cast<std::size_t>(n) * stored;
        if (layout_.low_bytes) {
            scratch_.resize(bytes);
            expand_halved(block, scratch_.data(), static_cast<std::size_t>(n) * 256);
            if (layout_.swapped) swap_words_in_place(scratch_.data(), bytes);
            block = scratch_.data();
        } else if (layout_.swapped) {
            scratch_.resize(bytes);
            swap_words(block, scratch_.data(), bytes);
            block = scratch_.data();
        }
        std::uint64_t offset = layout_.base_offset + (first + done) * stored;
        if (storage_->write_at(offset, block, bytes) != bytes) return false;
        done += n;
    }
    return true;
}

std::uint64_t Medium::sector_count() const {
    std::int64_t size = storage_->size();
    if (size < 0 || static_cast<std::uint64_t>(size) <= layout_.base_offset) return 0;
    return (static_cast<std::uint64_t>(size) - layout_.base_offset) / layout_.stored_size();
}

std::unique_ptr<Medium> open_selected_medium(const ProgramState& state, platform::Access access,
                                             const SectorLayout& layout) {
    std::string path = selected_medium_path(state);
    if (path.empty()) return nullptr;
    auto storage = open_storage(path, access);
    if (!storage) return nullptr;
    return std::make_unique<Medium>(std::move(storage), layout);
}

}  // namespace retrodisk::image
