// A drive read around the page cache (O_DIRECT), as storage for the copy loop:
// a read error then names the sector that failed, not one of its 4 KiB page.
#pragma once

#include <cstring>
#include <memory>
#include <string>

#include "image/storage.h"
#include "platform/aligned_buffer.h"
#include "platform/direct_reader.h"

namespace retrodisk::image {

class DirectStorage final : public Storage {
public:
    DirectStorage(platform::DirectReader reader, std::int64_t size) : reader_(std::move(reader)), size_(size) {}
    std::size_t read_at(std::uint64_t offset, void* buffer, std::size_t length) override {
        // Direct reads land in aligned memory; a caller's buffer that is not
        // aligned goes through a bounce buffer.
        if (reinterpret_cast<std::uintptr_t>(buffer) % platform::direct_alignment == 0)
            return reader_.read_at(offset, buffer, length);
        if (bounce_.capacity() < length) bounce_ = platform::AlignedBuffer(length);
        const std::size_t got = reader_.read_at(offset, bounce_.data(), length);
        std::memcpy(buffer, bounce_.data(), got);
        return got;
    }
    std::size_t write_at(std::uint64_t, const void*, std::size_t) override { return 0; }
    std::int64_t size() const override { return size_; }
    std::size_t block_size() const { return reader_.block_size(); }

private:
    platform::DirectReader reader_;
    std::int64_t size_;
    platform::AlignedBuffer bounce_;
};

}  // namespace retrodisk::image
