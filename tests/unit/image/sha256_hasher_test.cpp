#include "image/sha256_hasher.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "support/shell.h"
#include "support/temp_dir.h"

namespace retrodisk::image {
namespace {

std::vector<std::uint8_t> noise(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    std::uint32_t x = 2463534242u;
    for (auto& b : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<std::uint8_t>(x);
    }
    return bytes;
}

// What sha256sum prints for these bytes written to a file.
std::string sha256sum_of(const std::vector<std::uint8_t>& bytes) {
    test::TempDir dir;
    test::write_file(dir.file("data"), bytes);
    const test::CommandResult r = test::run_command("sha256sum " + test::shell_quoted(dir.file("data")));
    EXPECT_EQ(0, r.status) << r.output;
    return r.output.substr(0, 64);
}

// Feeds `bytes` as a transfer does: a 128-byte header from a buffer of its own,
// then chunks of `chunk` bytes filled into the ring's buffers. Returns the
// digest and the buffers seen.
std::optional<std::string> hash_in_chunks(const std::vector<std::uint8_t>& bytes, std::size_t chunk,
                                          std::set<const std::uint8_t*>& buffers_seen) {
    Sha256Hasher hasher(chunk, 3);
    const std::size_t header = std::min<std::size_t>(128, bytes.size());
    hasher.submit_copy({bytes.data(), header});
    platform::AlignedBuffer buffer = hasher.take_empty();
    for (std::size_t at = header; at < bytes.size(); at += chunk) {
        const std::size_t n = std::min(chunk, bytes.size() - at);
        std::memcpy(buffer.data(), bytes.data() + at, n);  // the transfer's read into the buffer
        buffer.set_length(n);
        buffers_seen.insert(buffer.data());
        buffer = hasher.exchange(std::move(buffer));
    }
    return hasher.finish();
}

TEST(Sha256Hasher, EqualsSha256sumWhateverTheChunks) {
    const auto bytes = noise(3 * 131072 + 12345);
    const std::string expected = sha256sum_of(bytes);
    for (std::size_t chunk : {7u, 512u, 4097u, 65539u, 131072u}) {
        std::set<const std::uint8_t*> buffers_seen;
        EXPECT_EQ(expected, hash_in_chunks(bytes, chunk, buffers_seen)) << chunk;
        // The ring's buffers go round: memory stays bounded, nothing is reallocated.
        EXPECT_LE(buffers_seen.size(), 3u) << chunk;
    }
}

TEST(Sha256Hasher, CopiedPiecesSpanningSeveralBuffers) {
    const auto bytes = noise(10000);
    Sha256Hasher hasher(4096, 2);
    hasher.submit_copy({bytes.data(), 1});
    hasher.submit_copy({bytes.data() + 1, bytes.size() - 1});
    EXPECT_EQ(sha256sum_of(bytes), hasher.finish());
}

TEST(Sha256Hasher, NothingHashedIsTheEmptyDigest) {
    Sha256Hasher hasher;
    EXPECT_EQ("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855", hasher.finish());
}

// A transfer that fails halfway lets the hasher go without finish(), holding a
// buffer of the ring: the thread stops, the held buffer stays the transfer's, and
// nothing of the dropped bytes reaches a later hasher.
TEST(Sha256Hasher, DroppedWithWorkQueuedLeavesNothingBehind) {
    const auto bytes = noise(100000);
    platform::AlignedBuffer held;
    {
        Sha256Hasher hasher(4096, 3);
        hasher.submit_copy({bytes.data(), 60000});
        held = hasher.take_empty();
        std::memcpy(held.data(), bytes.data() + 60000, 4096);
        held.set_length(4096);
    }
    ASSERT_EQ(4096u, held.length());
    EXPECT_EQ(0, std::memcmp(held.data(), bytes.data() + 60000, 4096));
    Sha256Hasher next;
    next.submit_copy({bytes.data() + 60000, 40000});
    const std::vector<std::uint8_t> tail(bytes.begin() + 60000, bytes.end());
    EXPECT_EQ(sha256sum_of(tail), next.finish());
}

}  // namespace
}  // namespace retrodisk::image
