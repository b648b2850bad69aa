/*
 * Finds the unpacked size of an xz or zstd file without decompressing it, by reading only the
 * structure around the data through ByteFile. For xz, liblzma names the positions it wants and
 * delivers an index that holds the total. For zstd, the code steps from frame to frame and adds up
 * the sizes their headers declare. Both return nothing when the file can't be opened or its
 * structure can't be followed to the end, so callers must manage without a size.
 */
#include "image/container_size.h"

#include <lzma.h>
#include <zstd.h>

#include <array>
#include <fstream>
#include <vector>

namespace retrodisk::image {

namespace {

class ByteFile {
public:
    explicit ByteFile(const std::string& path) : in_(path, std::ios::binary) {
        if (in_) {
            in_.seekg(0, std::ios::end);
            size_ = static_cast<std::uint64_t>(in_.tellg());
        }
    }
    bool ok() const { return static_cast<bool>(in_); }
    std::uint64_t size() const { return size_; }
    // Up to `length` bytes at `offset`; the count read.
    std::size_t read_at(std::uint64_t offset, std::uint8_t* buffer, std::size_t length) {
        // A read that reached the end of the file leaves the stream in a failed state, and the
        // seek would then do nothing.
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(reinterpret_cast<char*>(buffer), static_cast<std::streamsize>(length));
        return static_cast<std::size_t>(in_.gcount());
    }

private:
    std::ifstream in_;
    std::uint64_t size_ = 0;
};

// 64 MiB for liblzma's index; a file that needs more gets no size.
constexpr std::uint64_t index_memory_limit = 64u << 20;

}  // namespace

std::optional<std::uint64_t> xz_uncompressed_size(const std::string& path) {
    ByteFile file(path);
    if (!file.ok()) return std::nullopt;
    // liblzma's file-info decoder reads the stream footers and indexes,
    // asking for the positions it needs.
    lzma_stream stream = LZMA_STREAM_INIT;
    lzma_index* index = nullptr;
    if (lzma_file_info_decoder(&stream, &index, index_memory_limit, file.size()) != LZMA_OK) return std::nullopt;
    std::vector<std::uint8_t> buffer(65536);
    std::uint64_t position = 0;
    std::optional<std::uint64_t> size;
    for (;;) {
        if (stream.avail_in == 0) {
            const std::size_t got = file.read_at(position, buffer.data(), buffer.size());
            // The file ended before the decoder was done, so `size` stays empty.
            if (got == 0) break;
            position += got;
            stream.next_in = buffer.data();
            stream.avail_in = got;
        }
        const lzma_ret result = lzma_code(&stream, LZMA_RUN);
        if (result == LZMA_SEEK_NEEDED) {
            // The decoder wants to go on elsewhere in the file. The rest of the buffer belongs to
            // the old place and is dropped, so that the next turn reads at the new one.
            position = stream.seek_pos;
            stream.avail_in = 0;
            continue;
        }
        if (result == LZMA_STREAM_END) {
            size = lzma_index_uncompressed_size(index);
            break;
        }
        if (result != LZMA_OK) break;
    }
    // Once decoding has finished, the index belongs to the caller and lzma_end doesn't free it.
    if (index != nullptr) lzma_index_end(index, nullptr);
    lzma_end(&stream);
    return size;
}

std::optional<std::uint64_t> zstd_uncompressed_size(const std::string& path) {
    ByteFile file(path);
    if (!file.ok()) return std::nullopt;
    std::uint64_t total = 0;
    std::uint64_t position = 0;
    std::array<std::uint8_t, 18> header{};  // the largest frame header
    // Each turn starts at a frame's first byte. An empty file has no frames and gives 0.
    while (position < file.size()) {
        const std::size_t got = file.read_at(position, header.data(), header.size());
        // Eight bytes cover a skippable frame's magic and length, and are fewer than the shortest
        // data frame has.
        if (got < 8) return std::nullopt;
        const std::uint32_t magic = header[0] | header[1] << 8 | header[2] << 16 | static_cast<std::uint32_t>(header[3]) << 24;
        if ((magic & 0xfffffff0u) == ZSTD_MAGIC_SKIPPABLE_START) {
            const std::uint32_t skip = header[4] | header[5] << 8 | header[6] << 16 | static_cast<std::uint32_t>(header[7]) << 24;
            // Skippable frames add nothing to the total. The sum is made in 64 bits, so a length
            // near 4 GiB can't wrap.
            position += 8 + static_cast<std::uint64_t>(skip);
            continue;
        }
        const unsigned long long content = ZSTD_getFrameContentSize(header.data(), got);
        if (content == ZSTD_CONTENTSIZE_UNKNOWN || content == ZSTD_CONTENTSIZE_ERROR) return std::nullopt;
        total += content;
        // Frame header: magic, descriptor, window byte unless single-segment,
        // dictionary id, content size.
        const std::uint8_t descriptor = header[4];
        const unsigned size_flag = descriptor >> 6;
        const bool single_segment = (descriptor >> 5) & 1;
        const bool has_checksum = (descriptor >> 2) & 1;
        constexpr std::array<unsigned, 4> dictionary_bytes{0, 1, 2, 4};
        const std::array<unsigned, 4> size_bytes{single_segment ? 1u : 0u, 2, 4, 8};
        // Descriptor 0xa4 has size flag 2, a single segment and no dictionary: 5 + 0 + 0 + 4 = 9
        // bytes to the first block.
        position += 5 + (single_segment ? 0 : 1) + dictionary_bytes[descriptor & 3] + size_bytes[size_flag];
        // Blocks up to the last one: a 3-byte header each, then the block's bytes
        // (one for a run-length block).
        for (;;) {
            std::array<std::uint8_t, 3> block{};
            if (file.read_at(position, block.data(), block.size()) != block.size()) return std::nullopt;
            // Bit 0 marks the last block, bits 1 and 2 give the type and the rest is the size: 41
            // 00 00 is a last, raw block of 8 bytes, so the position moves on by 11.
            const std::uint32_t block_header = block[0] | block[1] << 8 | block[2] << 16;
            const unsigned type = (block_header >> 1) & 3;
            // Type 3 is reserved, so the length of such a block is unknown.
            if (type == 3) return std::nullopt;
            position += 3 + (type == 1 ? 1 : block_header >> 3);
            if (block_header & 1) break;
        }
        if (has_checksum) position += 4;
    }
    // Block contents are stepped over unread, so a file cut off inside its last block shows up
    // only here, as a position past the end.
    if (position != file.size()) return std::nullopt;
    return total;
}

}  // namespace retrodisk::image
