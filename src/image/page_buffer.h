// A page-aligned byte buffer for bulk transfers: the kernel copies to and from
// whole pages noticeably faster than to the 16-byte offset a large heap block
// starts at.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

namespace retrodisk::image {

class PageBuffer {
public:
    PageBuffer() = default;
    explicit PageBuffer(std::size_t size) { reserve(size); }

    // At least `size` bytes from now on; a buffer that grows loses its contents.
    void reserve(std::size_t size) {
        if (size <= size_) return;
        bytes_.reset(new (page_alignment) std::uint8_t[size]());
        size_ = size;
    }
    std::uint8_t* data() { return bytes_.get(); }
    std::size_t size() const { return size_; }

private:
    static constexpr std::align_val_t page_alignment{4096};
    struct Release {
        void operator()(std::uint8_t* p) const { ::operator delete[](p, page_alignment); }
    };
    std::unique_ptr<std::uint8_t[], Release> bytes_;
    std::size_t size_ = 0;
};

}  // namespace retrodisk::image
