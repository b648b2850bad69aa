// A heap buffer whose start sits on a 4096-byte boundary, as reads with O_DIRECT
// need, and the kernel copies whole pages noticeably faster than to the 16-byte
// offset a large heap block starts at. The hashing ring uses the same buffers so
// a direct read can land in them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>

namespace retrodisk::platform {

constexpr std::size_t direct_alignment = 4096;

class AlignedBuffer {
public:
    AlignedBuffer() = default;
    // `capacity` is rounded up to whole 4096-byte pages.
    explicit AlignedBuffer(std::size_t capacity)
        : capacity_((capacity + direct_alignment - 1) / direct_alignment * direct_alignment),
          bytes_(capacity_ == 0 ? nullptr
                                : static_cast<std::uint8_t*>(
                                      ::operator new(capacity_, std::align_val_t{direct_alignment}))) {}

    std::uint8_t* data() { return bytes_.get(); }
    const std::uint8_t* data() const { return bytes_.get(); }
    std::size_t capacity() const { return capacity_; }
    // At least `capacity` bytes from now on; a buffer that grows loses its contents.
    void reserve(std::size_t capacity) {
        if (capacity > capacity_) *this = AlignedBuffer(capacity);
    }

    // The filled part: what a reader put in, what a consumer takes out.
    std::size_t length() const { return length_; }
    void set_length(std::size_t length) { length_ = length < capacity_ ? length : capacity_; }
    std::span<const std::uint8_t> filled() const { return {bytes_.get(), length_}; }

    explicit operator bool() const { return bytes_ != nullptr; }

private:
    struct Release {
        void operator()(std::uint8_t* p) const { ::operator delete(p, std::align_val_t{direct_alignment}); }
    };
    std::size_t capacity_ = 0;
    std::size_t length_ = 0;
    std::unique_ptr<std::uint8_t, Release> bytes_;
};

}  // namespace retrodisk::platform
