#include "image/sector_copy.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>

#include "image/hdf_header.h"
#include "image/medium_texts.h"
#include "image/page_buffer.h"
#include "image/progress_steps.h"
#include "image/transfer_constants.h"
#include "platform/file_identity.h"

namespace retrodisk::image {
namespace {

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

void copy_sectors(Medium& source, Medium& target, const SectorCopy& copy, ui::Activity& activity,
                  TransferResult& result) {
    const std::size_t stored = target.layout().stored_size();
    PageBuffer chunk(chunk_bytes);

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

        const std::uint32_t got = source.read_chunk(copy.source_first + done, n, chunk.data());
        const std::size_t put = target.write_chunk(copy.target_first + done, got, chunk.data());
        const auto written = static_cast<std::uint32_t>(put / stored);
        result.bytes_written += put;
        if (written < got) {
            result.error = TransferError::write;
            result.failed_sector = copy.target_first + done + written;
        } else if (got < n) {
            result.error = TransferError::read;
            result.failed_sector = copy.source_first + done + got;
        }
        done += written;
        result.sectors_done += written;
        if (result.error != TransferError::none) break;

        if (per_sector) {
            while (steps.after(done, copy.count)) activity.progress_step();
        } else if (steps.after(done, copy.count)) {
            activity.progress_step();
        }
    }
    activity.arrow_cursor();
}

std::uint32_t transfer_count(const Medium& medium) {
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(medium.sector_count(), std::numeric_limits<std::uint32_t>::max()));
}

bool same_file(const std::string& a, const std::string& b) {
    return platform::same_data(a, b);
}

TransferFiles open_source_create_target(const std::string& source, const std::string& target) {
    TransferFiles files;
    if (!source.empty()) {
        OpenedStorage opened = open_storage_with_reason(source, platform::Access::read);
        files.source = std::move(opened.storage);
        files.reason = open_reason(source, opened.error);
    }
    if (!files.source) {
        files.error = TransferError::open_source;
    } else if (same_file(source, target)) {
        files.error = TransferError::same_file;
    } else if (files.source->size() == 0) {
        // Nothing to copy: an existing result keeps its bytes.
        files.error = TransferError::empty_source;
    } else {
        OpenedStorage created = create_storage_with_reason(target);
        files.target = std::move(created.storage);
        if (!files.target) {
            files.error = TransferError::open_target;
            files.reason = open_reason(target, created.error);
        }
    }
    return files;
}

TransferResult with_system_reason(const std::string& source, const std::string& target,
                                  const std::function<TransferResult()>& copy) {
    errno = 0;
    TransferResult r = copy();
    const int error = errno;
    if (error != 0 && r.reason.empty()) {
        if (r.error == TransferError::read) r.reason = system_reason(source, error);
        if (r.error == TransferError::write || r.error == TransferError::unstored) r.reason = system_reason(target, error);
    }
    return r;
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

void flush_target(Medium& target, TransferResult& result) {
    const bool stored = target.flush();
    if (!stored && result.error == TransferError::none) result.error = TransferError::unstored;
}

}  // namespace retrodisk::image
