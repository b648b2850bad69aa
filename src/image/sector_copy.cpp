#include "image/sector_copy.h"

#include <algorithm>
#include <filesystem>
#include <limits>
#include <memory>
#include <new>

#include "image/byte_swap.h"
#include "image/hdf_header.h"
#include "image/progress_steps.h"
#include "image/transfer_constants.h"

namespace retrodisk::image {
namespace {

// A page-aligned buffer: the kernel copies to and from whole pages noticeably faster
// than to the 16-byte offset a large heap block starts at.
class PageBuffer {
public:
    explicit PageBuffer(std::size_t size)
        : bytes_(new (page_alignment) std::uint8_t[size]()) {}
    std::uint8_t* data() { return bytes_.get(); }

private:
    static constexpr std::align_val_t page_alignment{4096};
    struct Release {
        void operator()(std::uint8_t* p) const { ::operator delete[](p, page_alignment); }
    };
    std::unique_ptr<std::uint8_t[], Release> bytes_;
};

// Polls before each of the next `count` sectors; the number of them that may move.
std::uint32_t sectors_before_abort(ui::Activity& activity, std::uint32_t count, bool& aborted) {
    for (std::uint32_t i = 0; i < count; ++i) {
        if (activity.abort_requested()) {
            aborted = true;
            return i;
        }
    }
    return count;
}

}  // namespace

void copy_sectors(Storage& source, Storage& target, const SectorCopy& copy, ui::Activity& activity,
                  TransferResult& result) {
    using Shape = SectorCopy::Shape;
    const std::size_t in_size = copy.source_size();
    const std::size_t out_size = copy.target_size();
    PageBuffer chunk(chunk_bytes);  // 512-byte sectors
    PageBuffer other(chunk_bytes);  // the halved side
    std::uint8_t* in = copy.shape == Shape::expand ? other.data() : chunk.data();
    std::uint8_t* out = copy.shape == Shape::halve ? other.data() : chunk.data();

    ProgressSteps steps;
    activity.progress_reset();
    activity.wait_cursor();
    const bool per_sector = copy.poll == SectorCopy::Poll::every_sector;
    int chunks_since_poll = 0;
    std::uint32_t done = 0;
    while (done < copy.count && !result.aborted) {
        const std::uint32_t remaining = copy.count - done;
        std::uint32_t n = remaining >= chunk_sectors ? chunk_sectors : (per_sector ? remaining : 1);
        if (per_sector) {
            n = sectors_before_abort(activity, n, result.aborted);
            if (n == 0) break;
        } else if (n == chunk_sectors) {
            if (chunks_since_poll == chunks_per_poll) {
                if (activity.abort_requested()) {
                    result.aborted = true;
                    break;
                }
                activity.wait_cursor();
                chunks_since_poll = 0;
            }
            ++chunks_since_poll;
        }

        const std::size_t wanted = n * in_size;
        const std::uint64_t read_from = copy.source_offset + std::uint64_t{done} * in_size;
        std::size_t got = source.read_at(read_from, in, wanted);
        if (got < wanted) {
            got = retry_by_sector(got, wanted, in_size,
                                  [&](std::size_t at, std::size_t size) { return source.read_at(read_from + at, in + at, size); });
        }
        const std::size_t whole = got / in_size;
        if (copy.shape == Shape::expand) expand_halved(in, chunk.data(), whole * in_size);
        if (copy.swap && copy.shape != Shape::halve) swap_words_in_place(chunk.data(), whole * sector_bytes);
        if (copy.shape == Shape::halve) halve_sectors(chunk.data(), out, whole * sector_bytes);

        const std::size_t out_bytes = whole * out_size;
        const std::uint64_t write_to = copy.target_offset + std::uint64_t{done} * out_size;
        std::size_t put = target.write_at(write_to, out, out_bytes);
        if (put < out_bytes) {
            put = retry_by_sector(put, out_bytes, out_size,
                                  [&](std::size_t at, std::size_t size) { return target.write_at(write_to + at, out + at, size); });
        }
        result.bytes_written += put;
        if (put < out_bytes) {
            result.error = TransferError::write;
            result.failed_sector = copy.target_first + done + put / out_size;
        } else if (got < wanted) {
            result.error = TransferError::read;
            result.failed_sector = copy.source_first + done + whole;
        }
        done += static_cast<std::uint32_t>(put / out_size);
        result.sectors_done += static_cast<std::uint32_t>(put / out_size);
        if (result.error != TransferError::none) break;

        if (per_sector) {
            while (steps.after(done, copy.count)) activity.progress_step();
        } else if (steps.after(done, copy.count)) {
            activity.progress_step();
        }
    }
    activity.arrow_cursor();
}

std::uint32_t sectors_after(const Storage& storage, std::uint64_t offset, std::size_t sector_size) {
    const std::int64_t size = storage.size();
    if (size < 0 || static_cast<std::uint64_t>(size) <= offset) return 0;
    const std::uint64_t sectors = (static_cast<std::uint64_t>(size) - offset) / sector_size;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(sectors, std::numeric_limits<std::uint32_t>::max()));
}

bool same_file(const std::string& a, const std::string& b) {
    std::error_code ec;
    const bool same = std::filesystem::equivalent(a, b, ec);
    return !ec && same;
}

TransferFiles open_source_create_target(const std::string& source, const std::string& target) {
    TransferFiles files;
    if (!source.empty()) files.source = open_storage(source, platform::Access::read);
    if (!files.source) {
        files.error = TransferError::open_source;
    } else if (same_file(source, target)) {
        files.error = TransferError::same_file;
    } else {
        files.target = create_storage(target);
        if (!files.target) files.error = TransferError::open_target;
    }
    return files;
}

void write_header(Storage& target, std::int32_t format, std::int32_t sectors_per_track, std::int32_t heads,
                  std::int32_t cylinders, TransferResult& result) {
    const HdfHeader header = fill_hdf_header(format, sectors_per_track, heads, cylinders);
    if (target.write_at(0, header.data(), header.size()) == header.size()) {
        result.header_bytes = hdf_header_size;
    } else {
        result.error = TransferError::write;
    }
}

void flush_target(Storage& target, TransferResult& result) {
    // Also after a failure: the sectors that were written should be kept.
    const bool stored = target.flush();
    if (!stored && result.error == TransferError::none) result.error = TransferError::unstored;
}

}  // namespace retrodisk::image
