// The page cache over a range of a drive: dropped before a read-back, so that the
// read comes from the device and not from the pages the write just left behind.
#pragma once

#include <cstdint>

namespace retrodisk::platform {

// Stores what is written in the range, then drops its cached pages (fdatasync,
// then POSIX_FADV_DONTNEED). Works on any descriptor of the drive: a block device
// has one cache for all of them. false when the data could not be stored or the
// kernel refused the advice (the caller reports a failed verify, not the reason).
bool drop_cached_range(int fd, std::uint64_t offset, std::uint64_t length);

}  // namespace retrodisk::platform
