// xz, zstd and bzip2 streams, and the one image inside a zip, through libarchive.
#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cctype>
#include <vector>

#include "image/container_size.h"
#include "image/source_openers.h"

namespace retrodisk::image {

namespace {

// Block size handed to libarchive for reading the file: 1 << 20 bytes, or 1 MiB at a time.
constexpr std::size_t read_block_bytes = 1u << 20;

// Lets ArchivePtr free the handle on every early return, so the functions below need no cleanup
// code of their own.
struct ArchiveDeleter {
    void operator()(archive* a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<archive, ArchiveDeleter>;

// Libarchive may have no message for a failure, hence the fallback. The text belongs to the
// handle, so it is copied into a string before the handle goes.
std::string reason_of(archive* a, const char* fallback) {
    const char* text = archive_error_string(a);
    return text != nullptr ? text : fallback;
}

// Hands back a handle that stands before the first entry: the caller must read a header before it
// can read data. Only the decoder for `kind` is switched on. On failure the result is null and
// `error` holds the path and the reason.
ArchivePtr open_archive(const std::string& path, Compression kind, std::string& error) {
    ArchivePtr a(archive_read_new());
    switch (kind) {
        case Compression::xz: archive_read_support_filter_xz(a.get()); break;
        case Compression::zstd: archive_read_support_filter_zstd(a.get()); break;
        case Compression::bzip2: archive_read_support_filter_bzip2(a.get()); break;
        default: break;
    }
    if (kind == Compression::zip) {
        // The seekable reader goes by the central directory: every entry with its size.
        archive_read_support_format_zip_seekable(a.get());
    } else {
        // The raw format takes the whole decoded stream as the data of one entry, since these
        // files have no entries of their own.
        archive_read_support_format_raw(a.get());
    }
    if (archive_read_open_filename(a.get(), path.c_str(), read_block_bytes) != ARCHIVE_OK) {
        error = path + ": " + reason_of(a.get(), "cannot be opened");
        return nullptr;
    }
    return a;
}

// Only the name is turned to lower case, so the endings must be given in lower case: "README.TXT"
// matches ".txt". The cast to unsigned char is needed because tolower is undefined for negative
// char values.
bool ends_with_any(const std::string& name, std::initializer_list<const char*> endings) {
    std::string lower(name.size(), ' ');
    std::transform(name.begin(), name.end(), lower.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return std::any_of(endings.begin(), endings.end(), [&](const char* ending) {
        const std::string e(ending);
        return lower.size() >= e.size() && lower.compare(lower.size() - e.size(), e.size(), e) == 0;
    });
}

// A zip entry that may be the image: a regular file, not the resource forks a Mac
// adds, not a text or checksum file, and sized as sectors (of 256 or 512 bytes)
// behind no header or an HDF header of 128 bytes.
bool looks_like_image(archive_entry* entry) {
    if (archive_entry_filetype(entry) != AE_IFREG) return false;
    const char* raw_name = archive_entry_pathname(entry);
    const std::string name = raw_name != nullptr ? raw_name : "";
    const std::size_t slash = name.rfind('/');
    const std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    // Searching backwards from position 0 can match only at the start, so these are prefix tests.
    // The folder is tested on the full path and the "._" on the bare file name.
    if (name.rfind("__MACOSX/", 0) == 0 || base.rfind("._", 0) == 0) return false;
    if (ends_with_any(base, {".txt", ".md", ".nfo", ".htm", ".html", ".pdf", ".sha256", ".sha1", ".md5", ".sfv",
                             ".asc", ".sig"}))
        return false;
    // An entry that doesn't tell its size can't be judged by it and stays a candidate.
    if (!archive_entry_size_is_set(entry)) return true;
    const auto size = static_cast<std::uint64_t>(archive_entry_size(entry));
    // 10485888 bytes pass as 40960 * 256 + 128, a header and whole sectors; 700 bytes leave 188
    // and are refused. The lower bound keeps out empty files and a lone 128-byte header.
    return size >= 256 && (size % 256 == 0 || size % 256 == 128);
}

// The decoders' words for input that stops inside the data: "Truncated zstd
// input", "truncated bzip2 input", and xz's "No progress is possible" at the end
// of the file.
bool says_cut_off(const std::string& reason) {
    // The first letter is left out so that both "Truncated" and "truncated" match.
    return reason.find("runcated") != std::string::npos || reason.find("No progress is possible") != std::string::npos;
}

// Reads one entry's data from an archive handle it owns. The handle must already stand behind that
// entry's header, which open_stream and open_zip see to; `size` is empty when the container
// doesn't tell it.
class ArchiveSource final : public ImageSource {
public:
    ArchiveSource(std::string path, Compression kind, ArchivePtr a, std::optional<std::uint64_t> size)
        : path_(std::move(path)), kind_(kind), archive_(std::move(a)), size_(size) {}

    // Keeps asking until `length` bytes are there, the data ends or an error is set. A short count
    // can therefore mean the end or a failure, and only error() tells them apart; bytes decoded
    // before a failure are still counted in the result.
    std::size_t read(void* buffer, std::size_t length) override {
        auto* out = static_cast<char*>(buffer);
        std::size_t done = 0;
        while (done < length && !ended_ && error().empty()) {
            const la_ssize_t got = archive_read_data(archive_.get(), out + done, length - done);
            // Negative results include libarchive's warnings, so these end the read as well.
            if (got < 0) {
                const std::string reason = reason_of(archive_.get(), "the compressed data cannot be read");
                if (says_cut_off(reason)) fail_cut_off(path_, reason);
                else fail(path_, reason);
            } else if (got == 0) {
                // Remembered so that later calls return 0 without asking libarchive again.
                ended_ = true;
                // A zip entry's size is known: the data must fill it.
                if (kind_ == Compression::zip && size_ && total_ != *size_)
                    fail_cut_off(path_, "the image in the zip ends early");
            } else {
                done += static_cast<std::size_t>(got);
                total_ += static_cast<std::uint64_t>(got);
            }
        }
        return done;
    }
    std::optional<std::uint64_t> uncompressed_size() const override { return size_; }
    Compression compression() const override { return kind_; }

private:
    std::string path_;
    Compression kind_;
    ArchivePtr archive_;
    std::optional<std::uint64_t> size_;
    std::uint64_t total_ = 0;
    bool ended_ = false;
};

// The filter that must be at work for each kind; it has to agree with the filters open_archive
// switches on.
int expected_filter(Compression kind) {
    switch (kind) {
        case Compression::xz: return ARCHIVE_FILTER_XZ;
        case Compression::zstd: return ARCHIVE_FILTER_ZSTD;
        case Compression::bzip2: return ARCHIVE_FILTER_BZIP2;
        default: return ARCHIVE_FILTER_NONE;
    }
}

OpenedSource open_stream(const std::string& path, Compression kind) {
    std::string error;
    ArchivePtr a = open_archive(path, kind, error);
    if (!a) return {nullptr, error};
    archive_entry* entry = nullptr;
    // Reading the header of the raw format's single entry puts the handle at the start of the
    // decoded data.
    if (archive_read_next_header(a.get(), &entry) != ARCHIVE_OK)
        return {nullptr, path + ": " + reason_of(a.get(), "the compressed data cannot be read")};
    // Without the decoder the raw reader would hand out the compressed bytes.
    if (archive_filter_code(a.get(), 0) != expected_filter(kind))
        return {nullptr, path + ": no " + compression_name(kind) + " decoder is available"};
    // The size comes from a separate look at the file and doesn't move `a`. It stays empty for
    // bzip2, and for xz or zstd files whose structure doesn't yield it.
    std::optional<std::uint64_t> size;
    if (kind == Compression::xz) size = xz_uncompressed_size(path);
    if (kind == Compression::zstd) size = zstd_uncompressed_size(path);
    return {std::make_unique<ArchiveSource>(path, kind, std::move(a), size), {}};
}

// Goes through the zip twice, because the reader only moves forward: whether an image is the only
// one is known after the last entry, and by then its data has been passed.
OpenedSource open_zip(const std::string& path) {
    std::string error;
    ArchivePtr listing = open_archive(path, Compression::zip, error);
    if (!listing) return {nullptr, error};
    // First pass: the entries, to find the one image.
    std::vector<std::string> images;
    // Position of the latest match among all entries, not among the images. With readme.txt,
    // disk.img and notes.md it ends as 1. It is used only when there was exactly one match.
    int chosen = -1;
    int index = 0;
    archive_entry* entry = nullptr;
    int result;
    while ((result = archive_read_next_header(listing.get(), &entry)) == ARCHIVE_OK) {
        if (looks_like_image(entry)) {
            images.emplace_back(archive_entry_pathname(entry) != nullptr ? archive_entry_pathname(entry) : "");
            chosen = index;
        }
        ++index;
    }
    // Anything but a regular end of the list, a warning included, refuses the zip, since an entry
    // might have been missed.
    if (result != ARCHIVE_EOF) return {nullptr, path + ": " + reason_of(listing.get(), "the zip cannot be read")};
    if (images.empty()) return {nullptr, path + ": the zip holds no image file"};
    if (images.size() > 1) {
        std::string names;
        for (const auto& name : images) names += (names.empty() ? "" : ", ") + name;
        return {nullptr, path + ": the zip holds more than one image file (" + names + ")"};
    }
    // Frees the first handle, and with it the entry that `entry` points to. The loop below runs at
    // least once, as `chosen` is 0 or more here, and sets `entry` anew.
    listing.reset();
    // Second pass: on to the chosen entry, whose data is read next.
    ArchivePtr a = open_archive(path, Compression::zip, error);
    if (!a) return {nullptr, error};
    // Each header read skips the data of the entry before it. For `chosen` = 1 two headers are
    // read, which leaves the handle at the image's data.
    for (int i = 0; i <= chosen; ++i) {
        if (archive_read_next_header(a.get(), &entry) != ARCHIVE_OK)
            return {nullptr, path + ": " + reason_of(a.get(), "the zip cannot be read")};
    }
    std::optional<std::uint64_t> size;
    // Without a size, ArchiveSource can't check that the image is complete.
    if (archive_entry_size_is_set(entry)) size = static_cast<std::uint64_t>(archive_entry_size(entry));
    return {std::make_unique<ArchiveSource>(path, Compression::zip, std::move(a), size), {}};
}

}  // namespace

// Meant for xz, zstd, bzip2 and zip: for another kind no filter is switched on, and the bytes
// would come through as stored.
OpenedSource open_archive_source(const std::string& path, Compression kind) {
    return kind == Compression::zip ? open_zip(path) : open_stream(path, kind);
}

}  // namespace retrodisk::image
