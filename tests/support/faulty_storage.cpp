/*
 * Serves transfers from memory after cutting them down to what the armed faults allow. When
 * several limits apply to one call, the smallest wins. A power cut differs from the rest: it
 * lowers what is stored, not what is reported. Running totals of bytes and sectors set the room
 * left for later writes, so the order of writes matters.
 */
#include "support/faulty_storage.h"

#include <algorithm>

namespace retrodisk::test {
namespace {

// How many of `length` bytes from `offset` lie before `at`.
std::size_t before(std::uint64_t offset, std::size_t length, std::uint64_t at) {
    if (at <= offset) return 0;
    return static_cast<std::size_t>(std::min<std::uint64_t>(length, at - offset));
}

// Comparing at with offset first keeps the unsigned subtraction from wrapping, and no end offset
// is formed that could overflow. A transfer of length 0 reaches nothing.
bool reaches(std::uint64_t offset, std::size_t length, std::uint64_t at) {
    return at != no_fault && at >= offset && at - offset < length;
}

}  // namespace

std::size_t FaultyStorage::read_at(std::uint64_t offset, void* buffer, std::size_t length) {
    std::size_t allowed = length;
    if (reaches(offset, length, faults.read_fails_at)) allowed = 0;
    if (reaches(offset, length, faults.read_short_at)) allowed = std::min(allowed, before(offset, length, faults.read_short_at));
    std::size_t n = allowed == 0 ? 0 : memory_.read_at(offset, buffer, allowed);
    // Any shortfall counts, whether a fault or the memory storage itself caused it.
    if (n < length) {
        ++failed_reads;
        failed_read_log.push_back({offset, length, writes.size()});
    }
    return n;
}

std::size_t FaultyStorage::write_at(std::uint64_t offset, const void* buffer, std::size_t length) {
    std::size_t allowed = length;
    if (reaches(offset, length, faults.write_fails_at)) allowed = 0;
    if (reaches(offset, length, faults.write_short_at)) allowed = std::min(allowed, before(offset, length, faults.write_short_at));
    if (faults.full_after != no_fault) {
        // With full_after 1000 and 600 bytes already written, a 512-byte write has room for 400
        // and returns 400.
        const std::uint64_t room = faults.full_after > bytes_written_ ? faults.full_after - bytes_written_ : 0;
        allowed = static_cast<std::size_t>(std::min<std::uint64_t>(allowed, room));
    }
    // Counted from the requested length and rounded up, so 600 bytes use up 2 sectors even when
    // the write is cut short.
    const std::uint64_t sectors = (length + 511) / 512;
    std::size_t stored = allowed;
    if (faults.power_cut_after_sectors != no_fault) {
        // With a cut after 3 sectors and 2 already counted, a 1024-byte write stores 512 bytes and
        // still reports 1024.
        const std::uint64_t left = faults.power_cut_after_sectors > sectors_written_
                                       ? faults.power_cut_after_sectors - sectors_written_ : 0;
        stored = static_cast<std::size_t>(std::min<std::uint64_t>(allowed, left * 512));
    }
    sectors_written_ += sectors;
    std::size_t n = stored == 0 ? 0 : memory_.write_at(offset, buffer, stored);
    // After the power cut the caller is told everything was written.
    if (faults.power_cut_after_sectors != no_fault && n == stored) n = allowed;
    if (faults.stores_wrong_at >= offset && faults.stores_wrong_at < offset + n)
        memory_.bytes()[faults.stores_wrong_at] ^= 0xFF;
    // n is the count reported to the caller, so after a power cut the totals and the log include
    // bytes that were not stored.
    bytes_written_ += n;
    writes.push_back({offset, length, n});
    if (n < length) ++failed_writes;
    return n;
}

bool FaultyStorage::wrote_within(std::uint64_t begin, std::uint64_t end) const {
    return std::any_of(writes.begin(), writes.end(), [&](const WriteRecord& w) {
        // Both ranges are half-open: a write of 512 bytes at 512 does not touch a region that
        // begins at 1024.
        return w.written > 0 && w.offset < end && w.offset + w.written > begin;
    });
}

FaultyMedium make_faulty_medium(std::vector<std::uint8_t> bytes, Faults faults, image::SectorLayout layout) {
    auto storage = std::make_unique<FaultyStorage>(std::move(bytes), faults);
    FaultyMedium result;
    // The plain pointer must be taken before the move below, which leaves storage empty.
    result.storage = storage.get();
    result.medium = std::make_unique<image::Medium>(std::move(storage), layout);
    return result;
}

std::string fault_name(FaultKind kind) {
    switch (kind) {
        case FaultKind::read_fails: return "read fails";
        case FaultKind::read_short: return "read falls short";
        case FaultKind::write_fails: return "write fails";
        case FaultKind::write_short: return "write falls short";
        case FaultKind::disk_full: return "disk full";
        case FaultKind::flush_fails: return "flush fails";
    }
    return "?";
}

Faults fault_at(FaultKind kind, std::uint64_t at) {
    Faults f;
    switch (kind) {
        case FaultKind::read_fails: f.read_fails_at = at; break;
        case FaultKind::read_short: f.read_short_at = at; break;
        case FaultKind::write_fails: f.write_fails_at = at; break;
        case FaultKind::write_short: f.write_short_at = at; break;
        case FaultKind::disk_full: f.full_after = at; break;
        case FaultKind::flush_fails: f.flush_fails = true; break;
    }
    return f;
}

}  // namespace retrodisk::test
