// Media for the transfer tests: recognisable sector contents, and storage that
// fails from a given byte on as a bad sector or a full disk does.
#pragma once

#include <cstdint>
#include <vector>

#include "image/program_state.h"
#include "image/storage.h"

namespace retrodisk::image::test {

// Every byte differs from its word neighbour and sectors differ from each other.
inline std::vector<std::uint8_t> pattern(std::size_t bytes) {
    std::vector<std::uint8_t> v(bytes);
    for (std::size_t i = 0; i < bytes; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + i / 512 * 3 + 1);
    return v;
}

// Reads stop short at `fail_from`, like a drive with a bad sector there.
class BadSectorStorage final : public Storage {
public:
    BadSectorStorage(std::vector<std::uint8_t> bytes, std::uint64_t fail_from)
        : inner_(std::move(bytes)), fail_from_(fail_from) {}
    std::size_t read_at(std::uint64_t offset, void* buffer, std::size_t length) override {
        if (offset >= fail_from_) return 0;
        if (offset + length > fail_from_) length = static_cast<std::size_t>(fail_from_ - offset);
        return inner_.read_at(offset, buffer, length);
    }
    std::size_t write_at(std::uint64_t offset, const void* buffer, std::size_t length) override {
        return inner_.write_at(offset, buffer, length);
    }
    std::int64_t size() const override { return inner_.size(); }

private:
    MemoryStorage inner_;
    std::uint64_t fail_from_;
};

// A target that takes at most `capacity` bytes.
inline MemoryStorage full_at(std::uint64_t capacity) {
    MemoryStorage storage;
    storage.fixed_size = capacity;
    return storage;
}

inline ProgramState range_state(image::ImageFormat format, std::uint32_t start, std::uint32_t count, bool swap = false) {
    ProgramState state;
    state.image_format = format;
    state.start_sector = start;
    state.medium_sectors = count;
    state.swap_bytes = swap;
    return state;
}

}  // namespace retrodisk::image::test
