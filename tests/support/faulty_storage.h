// Storage in memory that fails where a test says: reads or writes that reach a
// chosen byte move nothing (or only the bytes before it), and a "full disk" that
// refuses everything after a number of bytes written. It records every write,
// so a test can tell whether an operation wrote a region it should have left alone.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "image/medium.h"
#include "image/storage.h"

namespace retrodisk::test {

constexpr std::uint64_t no_fault = std::numeric_limits<std::uint64_t>::max();

struct Faults {
    std::uint64_t read_fails_at = no_fault;   // a read reaching this byte moves nothing
    std::uint64_t read_short_at = no_fault;   // ... moves only the bytes before it
    std::uint64_t write_fails_at = no_fault;  // a write reaching this byte moves nothing
    std::uint64_t write_short_at = no_fault;  // ... moves only the bytes before it
    std::uint64_t full_after = no_fault;      // bytes written in all before the disk is full
    bool flush_fails = false;                 // the device cannot store what it took
    std::uint64_t stores_wrong_at = no_fault; // a write covering this byte takes it but stores it inverted
    // A pulled card: this many 512-byte sectors are stored, in the order written;
    // every later write still reports success but stores nothing.
    std::uint64_t power_cut_after_sectors = no_fault;
};

// Byte offset of sector s of a medium with the given sector size and base offset.
constexpr std::uint64_t sector_byte(std::uint64_t s, std::uint64_t sector_size = 512,
                                    std::uint64_t base = 0) {
    return base + s * sector_size;
}

struct ReadRecord {
    std::uint64_t offset;
    std::size_t requested;
    std::size_t writes_before;  // writes done when the read failed
};

struct WriteRecord {
    std::uint64_t offset;
    std::size_t requested;
    std::size_t written;
};

class FaultyStorage final : public image::Storage {
public:
    explicit FaultyStorage(std::vector<std::uint8_t> bytes, Faults armed = {})
        : faults(armed), memory_(std::move(bytes)) {
        memory_.fixed_size = memory_.bytes().size();  // a drive or image does not grow
    }

    std::size_t read_at(std::uint64_t offset, void* buffer, std::size_t length) override;
    std::size_t write_at(std::uint64_t offset, const void* buffer, std::size_t length) override;
    std::int64_t size() const override { return memory_.size(); }
    bool flush() override {
        ++flushes;
        return !faults.flush_fails;
    }

    std::vector<std::uint8_t>& bytes() { return memory_.bytes(); }
    // Lets the storage grow as a PC file does (writes past the end extend it).
    void allow_growth() { memory_.fixed_size = 0; }

    // True when a write moved at least one byte of [begin, end).
    bool wrote_within(std::uint64_t begin, std::uint64_t end) const;
    std::uint64_t bytes_written() const { return bytes_written_; }
    // 512-byte sectors handed to write_at so far (what a power-cut table counts through).
    std::uint64_t sectors_written() const { return sectors_written_; }

    Faults faults;  // may be changed between calls, e.g. armed after a setup step
    std::vector<WriteRecord> writes;
    std::vector<ReadRecord> failed_read_log;
    int failed_reads = 0;
    int failed_writes = 0;
    int flushes = 0;

private:
    image::MemoryStorage memory_;
    std::uint64_t bytes_written_ = 0;
    std::uint64_t sectors_written_ = 0;
};

// A medium over faulty storage, and a handle to that storage that stays valid
// as long as the medium lives.
struct FaultyMedium {
    std::unique_ptr<image::Medium> medium;
    FaultyStorage* storage = nullptr;
};
FaultyMedium make_faulty_medium(std::vector<std::uint8_t> bytes, Faults faults = {},
                                image::SectorLayout layout = {});

// One named fault of the tables that run each writing operation against each
// fault: `at` is the byte where it strikes (the full disk takes `at` as the bytes
// it accepts; a failed flush ignores it).
enum class FaultKind { read_fails, read_short, write_fails, write_short, disk_full, flush_fails };
std::string fault_name(FaultKind kind);
Faults fault_at(FaultKind kind, std::uint64_t at);
// The faults of single reads and writes (a flush is no transfer).
inline constexpr FaultKind all_fault_kinds[] = {FaultKind::read_fails, FaultKind::read_short,
                                                FaultKind::write_fails, FaultKind::write_short,
                                                FaultKind::disk_full};

}  // namespace retrodisk::test
