// Byte storage under a medium: a drive, an image file, or memory (tests, fuzzing).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "image/sparse_write.h"
#include "platform/medium_file.h"

namespace retrodisk::image {

class Storage {
public:
    virtual ~Storage() = default;
    // Bytes transferred; fewer than asked is a short or failed transfer.
    virtual std::size_t read_at(std::uint64_t offset, void* buffer, std::size_t length) = 0;
    virtual std::size_t write_at(std::uint64_t offset, const void* buffer, std::size_t length) = 0;
    virtual std::int64_t size() const = 0;  // -1 when unknown
    // Grows the storage to `new_size` bytes, the new ones zero, without writing them;
    // false when it cannot (the caller writes zeros instead).
    virtual bool extend_with_zeros(std::uint64_t /*new_size*/) { return false; }
    // Waits until what was written is stored on the device; false when the device
    // reports that some of it could not be (a write error the writes did not show).
    virtual bool flush() { return true; }
    // Stores what was written in the range and forgets its cached copy, so that
    // the next read of it comes from the device; false when it could not.
    virtual bool drop_cache(std::uint64_t /*offset*/, std::uint64_t /*length*/) { return true; }
    // Opened for reading only: a write needs the drive or file opened anew.
    virtual bool read_only() const { return false; }
};

class FileStorage final : public Storage {
public:
    explicit FileStorage(platform::MediumFile file, bool read_only = false)
        : file_(std::move(file)), read_only_(read_only) {}
    std::size_t read_at(std::uint64_t offset, void* buffer, std::size_t length) override {
        return file_.read_at(offset, buffer, length);
    }
    std::size_t write_at(std::uint64_t offset, const void* buffer, std::size_t length) override;
    std::int64_t size() const override { return file_.size(); }
    bool extend_with_zeros(std::uint64_t new_size) override { return file_.extend_with_zeros(new_size); }
    bool flush() override;
    bool drop_cache(std::uint64_t offset, std::uint64_t length) override;
    bool is_block_device() const { return file_.is_block_device(); }
    bool read_only() const override { return read_only_; }

    // From now on all-zero writes past the file's present end leave holes; the
    // file gets its full size at flush().
    void write_sparse();

private:
    platform::MediumFile file_;
    bool read_only_ = false;
    std::unique_ptr<SparseWriter> sparse_;
    std::uint64_t end_ = 0;  // one past the last byte written sparsely
};

// A growable byte array; reads past the end fall short like a file's.
class MemoryStorage final : public Storage {
public:
    MemoryStorage() = default;
    explicit MemoryStorage(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {}
    std::size_t read_at(std::uint64_t offset, void* buffer, std::size_t length) override;
    std::size_t write_at(std::uint64_t offset, const void* buffer, std::size_t length) override;
    std::int64_t size() const override { return static_cast<std::int64_t>(bytes_.size()); }
    std::vector<std::uint8_t>& bytes() { return bytes_; }
    // Writes beyond this size fail, as on a drive (0 = may grow without limit).
    std::uint64_t fixed_size = 0;

private:
    std::vector<std::uint8_t> bytes_;
};

// Opens an existing drive or file; nullptr when it cannot be opened.
std::unique_ptr<Storage> open_storage(const std::string& path, platform::Access access);
// The same, with the reason when it cannot.
struct OpenedStorage {
    std::unique_ptr<Storage> storage;
    platform::OpenError error = platform::OpenError::none;
};
OpenedStorage open_storage_with_reason(const std::string& path, platform::Access access);
// Creates (or replaces) a file for writing; nullptr when it cannot be created.
std::unique_ptr<Storage> create_storage(const std::string& path);
OpenedStorage create_storage_with_reason(const std::string& path);

}  // namespace retrodisk::image
