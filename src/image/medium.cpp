/*
 * Turns sector numbers into byte offsets on a Storage and converts between the stored form and the
 * form callers see. The public calls are thin: read_into and write_from do the layout work, and
 * read_stored and write_stored move the bytes. The chunk calls ask for a sector-by-sector retry,
 * the plain ones do not. Halved sectors, and swapped writes that must not touch the caller's data,
 * go through the one scratch buffer, so two such calls on the same Medium must not overlap.
 */
#include "image/medium.h"

#include <algorithm>

#include "image/byte_swap.h"
#include "image/retry_by_sector.h"

namespace retrodisk::image {
namespace {
// Sectors a halved or swapped transfer passes through the scratch buffer at once.
constexpr std::uint32_t sectors_per_call = 256;
}  // namespace

// Tries one large call first and falls back to pieces of stored_size() only when it falls short
// and the caller wants that. The pieces continue in the same buffer at the same relative position.
std::size_t Medium::read_stored(std::uint64_t offset, std::uint8_t* into, std::size_t bytes, bool by_sector) {
    std::size_t got = storage_->read_at(offset, into, bytes);
    if (got < bytes && by_sector) {
        got = retry_by_sector(got, bytes, layout_.stored_size(), [&](std::size_t at, std::size_t n) {
            return storage_->read_at(offset + at, into + at, n);
        });
    }
    return got;
}

std::size_t Medium::write_stored(std::uint64_t offset, const std::uint8_t* from, std::size_t bytes, bool by_sector) {
    std::size_t put = storage_->write_at(offset, from, bytes);
    if (put < bytes && by_sector) {
        put = retry_by_sector(put, bytes, layout_.stored_size(), [&](std::size_t at, std::size_t n) {
            return storage_->write_at(offset + at, from + at, n);
        });
    }
    return put;
}

std::uint32_t Medium::read_into(std::uint64_t first, std::uint32_t count, std::uint8_t* out, bool by_sector) {
    const std::size_t stored = layout_.stored_size();
    if (!layout_.low_bytes) {
        // The division drops a sector that arrived in part: 1300 bytes count as two sectors of
        // 512, and only those two are swapped.
        const std::size_t whole = read_stored(layout_.base_offset + first * stored, out, count * stored, by_sector) / stored;
        if (layout_.swapped) swap_words_in_place(out, whole * stored);
        return static_cast<std::uint32_t>(whole);
    }
    // Halved sectors: read whole medium sectors in batches and keep the even bytes.
    std::uint32_t done = 0;
    while (done < count) {
        const std::uint32_t n = std::min(count - done, sectors_per_call);
        const std::size_t bytes = static_cast<std::size_t>(n) * 512;
        scratch_.reserve(bytes);
        // Medium and caller advance at different rates. With `first` 0, the second batch starts at
        // sector 256, which is 131072 bytes past the base offset but 65536 bytes into `out`.
        const std::uint64_t offset = layout_.base_offset + (first + done) * 512;
        const std::size_t whole = read_stored(offset, scratch_.data(), bytes, by_sector) / 512;
        if (layout_.swapped) swap_words_in_place(scratch_.data(), whole * 512);
        halve_sectors(scratch_.data(), out + static_cast<std::size_t>(done) * 256, whole * 512);
        done += static_cast<std::uint32_t>(whole);
        // Stopping at the first short batch keeps the returned count a run without gaps from
        // `first` on.
        if (whole < n) break;
    }
    return done;
}

std::size_t Medium::write_from(std::uint64_t first, std::uint32_t count, const std::uint8_t* in,
                               std::uint8_t* swap_in_place, bool by_sector) {
    const std::size_t stored = layout_.stored_size();
    std::size_t total = 0;
    for (std::uint32_t done = 0; done < count;) {
        const std::uint32_t n = std::min(count - done, sectors_per_call);
        // Positions in the caller's buffer go by sector_size, lengths on the medium by
        // stored_size(); they differ only for halved sectors.
        const std::size_t at = static_cast<std::size_t>(done) * layout_.sector_size;
        const std::size_t bytes = static_cast<std::size_t>(n) * stored;
        const std::uint8_t* block = in + at;
        if (layout_.low_bytes) {
            scratch_.reserve(bytes);
            // Expansion comes before the swap, because the swap works on the full 512-byte sectors
            // as the medium stores them.
            expand_halved(block, scratch_.data(), static_cast<std::size_t>(n) * 256);
            if (layout_.swapped) swap_words_in_place(scratch_.data(), bytes);
            block = scratch_.data();
        } else if (layout_.swapped && swap_in_place != nullptr) {
            // `block` is not redirected, so this relies on swap_in_place and `in` being the same
            // buffer, as write_chunk passes them. The caller's data stays swapped afterwards.
            swap_words_in_place(swap_in_place + at, bytes);
        } else if (layout_.swapped) {
            scratch_.reserve(bytes);
            swap_words(block, scratch_.data(), bytes);
            block = scratch_.data();
        }
        const std::size_t put = write_stored(layout_.base_offset + (first + done) * stored, block, bytes, by_sector);
        // Counts bytes rather than sectors, so a part of a sector taken before a failure is
        // included.
        total += put;
        if (put < bytes) break;
        done += n;
    }
    return total;
}

bool Medium::read_sectors(std::uint64_t first, std::uint32_t count, std::uint8_t* out) {
    return read_into(first, count, out, false) == count;
}

bool Medium::write_sectors(std::uint64_t first, std::uint32_t count, const std::uint8_t* in) {
    // Compared in stored bytes: two halved sectors must report 1024, not 512.
    return write_from(first, count, in, nullptr, false) == static_cast<std::size_t>(count) * layout_.stored_size();
}

std::uint32_t Medium::read_chunk(std::uint64_t first, std::uint32_t count, std::uint8_t* out) {
    return read_into(first, count, out, true);
}

std::size_t Medium::write_chunk(std::uint64_t first, std::uint32_t count, std::uint8_t* data) {
    return write_from(first, count, data, data, true);
}

std::uint64_t Medium::sector_count() const {
    std::int64_t size = storage_->size();
    if (size < 0 || static_cast<std::uint64_t>(size) <= layout_.base_offset) return 0;
    // A file of 1048704 bytes with a base offset of 128 holds 2048 sectors of 512 bytes. Trailing
    // bytes that do not fill a sector are ignored.
    return (static_cast<std::uint64_t>(size) - layout_.base_offset) / layout_.stored_size();
}

std::unique_ptr<Medium> open_selected_medium(const ProgramState& state, platform::Access access,
                                             const SectorLayout& layout) {
    std::string path = selected_medium_path(state);
    if (path.empty()) return nullptr;
    auto storage = open_storage(path, access);
    if (!storage) return nullptr;
    // The Medium takes ownership of the storage here, so it stays open as long as the Medium keeps
    // it.
    return std::make_unique<Medium>(std::move(storage), layout);
}

}  // namespace retrodisk::image
