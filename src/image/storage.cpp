/*
 * Moves bytes by offset in memory or in an open file, and wraps files opened or created by name as
 * a Storage. A file's writes go straight to its MediumFile until write_sparse() puts a
 * SparseWriter between them; end_ then records how far the accepted writes reach, and flush() is
 * needed to give the file that length.
 */
#include "image/storage.h"

#include <algorithm>
#include <cstring>

#include "platform/page_cache.h"

namespace retrodisk::image {

std::size_t MemoryStorage::read_at(std::uint64_t offset, void* buffer, std::size_t length) {
    // This also keeps the subtraction below from wrapping. With 1000 bytes held, 512 asked for at
    // offset 900 give 100.
    if (offset >= bytes_.size()) return 0;
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(length, bytes_.size() - offset));
    std::memcpy(buffer, bytes_.data() + offset, n);
    return n;
}

std::size_t MemoryStorage::write_at(std::uint64_t offset, const void* buffer, std::size_t length) {
    std::uint64_t end = offset + length;
    // With fixed_size 1024, 100 bytes at offset 1000 are cut to 24 and reported as a short write.
    if (fixed_size != 0 && end > fixed_size) {
        if (offset >= fixed_size) return 0;
        length = static_cast<std::size_t>(fixed_size - offset);
        end = fixed_size;
    }
    if (end > bytes_.size()) bytes_.resize(static_cast<std::size_t>(end));
    std::memcpy(bytes_.data() + offset, buffer, length);
    return length;
}

std::size_t FileStorage::write_at(std::uint64_t offset, const void* buffer, std::size_t length) {
    if (!sparse_) return file_.write_at(offset, buffer, length);
    const std::size_t put = sparse_->write_at(offset, buffer, length);
    end_ = std::max(end_, offset + put);
    return put;
}

bool FileStorage::flush() {
    // In a new file, 4096 bytes of data followed by 4096 skipped zeros leave the size at 4096 but
    // end_ at 8192. Taking the larger of the two also keeps a longer file from being cut.
    if (sparse_ && !sparse_->finish(std::max<std::uint64_t>(end_, static_cast<std::uint64_t>(std::max<std::int64_t>(file_.size(), 0)))))
        return false;
    return file_.flush();
}

bool FileStorage::drop_cache(std::uint64_t offset, std::uint64_t length) {
    return platform::drop_cached_range(file_.descriptor(), offset, length);
}

void FileStorage::write_sparse() {
    sparse_ = std::make_unique<SparseWriter>(file_.descriptor());
    end_ = static_cast<std::uint64_t>(std::max<std::int64_t>(file_.size(), 0));
}

std::unique_ptr<Storage> open_storage(const std::string& path, platform::Access access) {
    return open_storage_with_reason(path, access).storage;
}

OpenedStorage open_storage_with_reason(const std::string& path, platform::Access access) {
    auto file = platform::MediumFile::open_existing(path, access);
    if (!file) return {nullptr, file.open_error()};
    return {std::make_unique<FileStorage>(std::move(file), access == platform::Access::read),
            platform::OpenError::none};
}

std::unique_ptr<Storage> create_storage(const std::string& path) { return create_storage_with_reason(path).storage; }

OpenedStorage create_storage_with_reason(const std::string& path) {
    auto file = platform::MediumFile::create(path);
    if (!file) return {nullptr, file.open_error()};
    return {std::make_unique<FileStorage>(std::move(file)), platform::OpenError::none};
}

}  // namespace retrodisk::image
