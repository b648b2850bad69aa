// A plain image file read front to back.
#include <cerrno>
#include <cstring>

#include "image/source_openers.h"
#include "platform/pc_files.h"

namespace retrodisk::image {

namespace {

class PlainSource final : public ImageSource {
public:
    PlainSource(std::string path, platform::PcFile file)
        : path_(std::move(path)), file_(std::move(file)), size_(file_.size()) {}

    std::size_t read(void* buffer, std::size_t length) override {
        if (!error().empty()) return 0;
        errno = 0;
        const std::size_t got = file_.read(buffer, length);
        done_ += got;
        // The size was taken at the start: falling short of it is a failed read.
        if (got < length && done_ < size_) fail(path_, errno != 0 ? std::strerror(errno) : "the file became shorter");
        return got;
    }
    std::optional<std::uint64_t> uncompressed_size() const override { return size_; }
    Compression compression() const override { return Compression::none; }

private:
    std::string path_;
    platform::PcFile file_;
    std::uint64_t size_;
    std::uint64_t done_ = 0;
};

}  // namespace

OpenedSource open_plain_source(const std::string& path) {
    errno = 0;
    platform::PcFile file = platform::PcFile::open_read(path);
    if (!file) return {nullptr, open_failure(path, errno)};
    return {std::make_unique<PlainSource>(path, std::move(file)), {}};
}

}  // namespace retrodisk::image
