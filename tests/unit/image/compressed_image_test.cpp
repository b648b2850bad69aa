/*
 * Runs images through the compressed readers and writers and compares the results with the usual
 * command line tools. Reading tests let a tool make the file, open it as an ImageSource and drain
 * it; writing tests fill an ImageSink, finish it, then decompress the result with the tool and
 * with the reader. Damaged input, refused writes and unfinished sinks must end in an error or a
 * removed file. Tests skip when the tool is not installed or the kind is not built in, so a pass
 * can cover fewer kinds than are listed.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "image/image_file_storage.h"
#include "image/image_sink.h"
#include "image/image_source.h"
#include "support/build_features.h"
#include "support/temp_dir.h"

namespace retrodisk::image {
namespace {

using retrodisk::test::read_file;
using retrodisk::test::TempDir;
using retrodisk::test::write_file;

// gzip is always read and written; the other kinds need libarchive, liblzma and libzstd.
bool in_this_build(Compression kind) { return kind == Compression::gzip || test::archive_built; }

// Like a card: an HDF-sized header, text-like sectors, noise that does not
// compress, and long runs of zeros.
std::vector<std::uint8_t> card_like(std::size_t bytes) {
    std::vector<std::uint8_t> v(bytes, 0);
    // The xorshift state must start nonzero, or it would stay zero and the noise would compress.
    // The fixed seed makes equal sizes give equal bytes.
    std::uint32_t x = 2463534242u;
    for (std::size_t i = 0; i < bytes; ++i) {
        // The pattern repeats every 256 KiB: 64 KiB of text, 64 KiB of noise, then 128 KiB left at
        // zero. An image of 65536 bytes is therefore text only.
        const std::size_t region = (i / 65536) % 4;
        if (region == 0) v[i] = static_cast<std::uint8_t>("ATARI ST CARD "[i % 14]);
        if (region == 1) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            v[i] = static_cast<std::uint8_t>(x);
        }
    }
    return v;
}

// The name goes into the shell command unquoted, so pass plain tool names only.
bool have_tool(const std::string& tool) {
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// ASSERT_EQ returns from this helper only: the calling test is marked failed but carries on with
// its next line.
void run(const std::string& command) {
    ASSERT_EQ(0, std::system(command.c_str())) << command;
}

// The whole stream in pieces of an odd size, so reads end inside decoder output.
struct Drained {
    std::vector<std::uint8_t> bytes;
    std::string error;
};
// Expects read to fill the buffer until the stream ends or fails, so a short count ends the loop.
// With 3145856 bytes that is 31 full reads and one of 45763. The caller must look at error to tell
// a clean end from a failure.
Drained drain(ImageSource& source) {
    Drained d;
    std::vector<std::uint8_t> buffer(100003);
    for (;;) {
        const std::size_t got = source.read(buffer.data(), buffer.size());
        d.bytes.insert(d.bytes.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
        if (got < buffer.size()) break;
    }
    // Reading again after the end must give nothing, not start over or repeat data.
    EXPECT_EQ(0u, source.read(buffer.data(), buffer.size()));
    d.error = source.error();
    return d;
}

struct ToolCase {
    const char* name;
    const char* tool;
    // Makes c.bin (the name says nothing of the kind) from image.img in the current folder.
    const char* command;
    Compression kind;
    // Whether the size is expected before any data is read. It is false for gzip, whose trailer
    // holds only a 32-bit size for each member, and for zstd fed from a pipe, where the tool
    // cannot know the size when it writes the frame header.
    bool size_known;
};

class ReadCompressed : public ::testing::TestWithParam<ToolCase> {};

TEST_P(ReadCompressed, GivesTheImageTheToolCompressed) {
    const ToolCase c = GetParam();
    if (!in_this_build(c.kind)) GTEST_SKIP() << compression_name(c.kind) << " is not in this build";
    if (!have_tool(c.tool)) GTEST_SKIP() << c.tool << " is not installed";
    TempDir dir;
    const auto image = card_like(3 * 1048576 + 128);
    write_file(dir.file("image.img"), image);
    run("cd '" + dir.path().string() + "' && " + c.command);
    OpenedSource opened = open_image_source(dir.file("c.bin"));
    ASSERT_TRUE(opened.source) << opened.error;
    EXPECT_EQ(c.kind, opened.source->compression());
    // The image is not empty, so the fallback of 0 makes a missing size fail the comparison.
    if (c.size_known) EXPECT_EQ(image.size(), opened.source->uncompressed_size().value_or(0));
    else EXPECT_FALSE(opened.source->uncompressed_size());
    const Drained d = drain(*opened.source);
    EXPECT_EQ("", d.error);
    EXPECT_TRUE(d.bytes == image);
    // A size the container does not state is found by reading to the end.
    EXPECT_EQ(image.size(), size_read_through(dir.file("c.bin")));
}

// In the members and frames cases tail counts from 1, so +1000001 continues right after the first
// 1000000 bytes. The two parts must read as one image, and for zstd the stated sizes must add up:
// 1000000 + 2145856 = 3145856. In zip_with_readme neither the text file nor the __MACOSX entry may
// count as an image, although the latter also ends in .img.
INSTANTIATE_TEST_SUITE_P(
    Tools, ReadCompressed,
    ::testing::Values(
        ToolCase{"plain", "cp", "cp image.img c.bin", Compression::none, true},
        ToolCase{"gzip", "gzip", "gzip -c image.img > c.bin", Compression::gzip, false},
        ToolCase{"gzip_members", "gzip",
                 "head -c 1000000 image.img | gzip -c > c.bin && tail -c +1000001 image.img | gzip -1 -c >> c.bin",
                 Compression::gzip, false},
        ToolCase{"xz", "xz", "xz -c image.img > c.bin", Compression::xz, true},
        ToolCase{"xz_blocks", "xz", "xz -T2 --block-size=1MiB -c image.img > c.bin", Compression::xz, true},
        ToolCase{"zstd", "zstd", "zstd -q -c image.img > c.bin", Compression::zstd, true},
        ToolCase{"zstd_piped", "zstd", "zstd -q -c < image.img > c.bin", Compression::zstd, false},
        ToolCase{"zstd_frames", "zstd",
                 "head -c 1000000 image.img > a && tail -c +1000001 image.img > b && zstd -q -c a > c.bin && "
                 "zstd -q -c b >> c.bin",
                 Compression::zstd, true},
        ToolCase{"bzip2", "bzip2", "bzip2 -c image.img > c.bin", Compression::bzip2, false},
        ToolCase{"zip", "zip", "zip -q c.zip image.img && mv c.zip c.bin", Compression::zip, true},
        ToolCase{"zip_with_readme", "zip",
                 "mkdir -p __MACOSX && echo about > README.txt && echo x > __MACOSX/._image.img && "
                 "zip -q -r c.zip README.txt image.img __MACOSX && mv c.zip c.bin",
                 Compression::zip, true}),
    [](const auto& test_case) { return std::string(test_case.param.name); });

struct DamageCase {
    // The ending _cut is more than a label: the test derives from it whether the source must
    // report an early end.
    const char* name;
    const char* tool;
    const char* command;  // makes c.bin from image.img and damages it
};

class ReadDamaged : public ::testing::TestWithParam<DamageCase> {};

// A damaged file is an error, never a shorter or different image.
TEST_P(ReadDamaged, IsAnError) {
    const DamageCase c = GetParam();
    if (!test::archive_built && std::string(c.tool) != "gzip") GTEST_SKIP() << c.tool << " is not in this build";
    if (!have_tool(c.tool)) GTEST_SKIP() << c.tool << " is not installed";
    TempDir dir;
    write_file(dir.file("image.img"), card_like(1048576));
    run("cd '" + dir.path().string() + "' && " + c.command);
    OpenedSource opened = open_image_source(dir.file("c.bin"));
    // Damage may already show while opening. That is accepted as long as the message names the
    // file, and there is then no stream to check.
    if (!opened.source) {
        EXPECT_NE(std::string::npos, opened.error.find(dir.file("c.bin"))) << opened.error;
        return;
    }
    const Drained d = drain(*opened.source);
    EXPECT_NE(std::string::npos, d.error.find(dir.file("c.bin") + ": ")) << d.error;
    // A cut file ends early; a changed one fails its check (what a write then says).
    EXPECT_EQ(std::string(c.name).ends_with("_cut"), opened.source->ended_early()) << d.error;
}

// cut: the first two thirds; flip: one byte of the middle changed; trailer: a
// byte of gzip's closing CRC changed.
#define CUT " && head -c $(( $(stat -c %s c.full) * 2 / 3 )) c.full > c.bin"
// Without conv=notrunc dd would drop everything after the written place, and the case would test a
// cut file instead of a changed one.
#define FLIP \
    " && cp c.full c.bin && printf '\\x5a' | dd of=c.bin bs=1 seek=$(( $(stat -c %s c.bin) / 2 )) conv=notrunc 2>/dev/null"
// The gzip trailer is the last eight bytes with the CRC first, so size - 7 lands on the second CRC
// byte. Junk after a complete gzip stream must be an error too, but not an early end.
INSTANTIATE_TEST_SUITE_P(
    Kinds, ReadDamaged,
    ::testing::Values(DamageCase{"gzip_cut", "gzip", "gzip -c image.img > c.full" CUT},
                      DamageCase{"gzip_flip", "gzip", "gzip -c image.img > c.full" FLIP},
                      DamageCase{"gzip_trailer", "gzip",
                                 "gzip -c image.img > c.bin && printf '\\x00\\x00' | dd of=c.bin bs=1 "
                                 "seek=$(( $(stat -c %s c.bin) - 7 )) conv=notrunc 2>/dev/null"},
                      DamageCase{"gzip_trailing_junk", "gzip", "gzip -c image.img > c.bin && echo junk >> c.bin"},
                      DamageCase{"xz_cut", "xz", "xz -c image.img > c.full" CUT},
                      DamageCase{"xz_flip", "xz", "xz -c image.img > c.full" FLIP},
                      DamageCase{"zstd_cut", "zstd", "zstd -q -c image.img > c.full" CUT},
                      DamageCase{"zstd_flip", "zstd", "zstd -q -c image.img > c.full" FLIP},
                      DamageCase{"bzip2_cut", "bzip2", "bzip2 -c image.img > c.full" CUT},
                      DamageCase{"bzip2_flip", "bzip2", "bzip2 -c image.img > c.full" FLIP},
                      DamageCase{"zip_cut", "zip", "zip -q c.zip image.img && mv c.zip c.full" CUT},
                      DamageCase{"zip_flip", "zip", "zip -q c.zip image.img && mv c.zip c.full" FLIP}),
    [](const auto& test_case) { return std::string(test_case.param.name); });
#undef CUT
#undef FLIP

TEST(ReadZip, RefusesNoImageAndTwoImages) {
    if (!test::archive_built) GTEST_SKIP() << "zip is not in this build";
    if (!have_tool("zip")) GTEST_SKIP() << "zip is not installed";
    TempDir dir;
    write_file(dir.file("a.img"), card_like(65536));
    write_file(dir.file("b.hdf"), card_like(65536 + 128));
    write_file(dir.file("notes.txt"), {'h', 'i', '\n'});
    // The text file is in both archives and in neither message: it does not count as an image, and
    // its presence alone does not make a zip usable.
    run("cd '" + dir.path().string() + "' && zip -q two.zip a.img b.hdf notes.txt && zip -q none.zip notes.txt");
    OpenedSource two = open_image_source(dir.file("two.zip"));
    EXPECT_FALSE(two.source);
    EXPECT_EQ(dir.file("two.zip") + ": the zip holds more than one image file (a.img, b.hdf)", two.error);
    OpenedSource none = open_image_source(dir.file("none.zip"));
    EXPECT_FALSE(none.source);
    EXPECT_EQ(dir.file("none.zip") + ": the zip holds no image file", none.error);
    OpenedSource missing = open_image_source(dir.file("missing.img"));
    EXPECT_EQ(dir.file("missing.img") + ": No such file or directory", missing.error);
}

struct WriteCase {
    const char* name;
    const char* tool;  // decompresses stdin to stdout with -dc
    Compression kind;
};

class WriteCompressed : public ::testing::TestWithParam<WriteCase> {};

// What the sink writes, the tool decompresses to the same bytes, and the reader reads back.
TEST_P(WriteCompressed, ToolsDecompressTheSameBytes) {
    const WriteCase c = GetParam();
    if (!in_this_build(c.kind)) GTEST_SKIP() << c.tool << " is not in this build";
    if (!have_tool(c.tool)) GTEST_SKIP() << c.tool << " is not installed";
    TempDir dir;
    const auto image = card_like(2 * 1048576 + 128);
    // Both thread settings must give a stream the tool accepts; the compressed bytes of the two
    // runs are not compared with each other.
    for (const unsigned threads : {1u, 0u}) {  // one compressor thread, or one per processor
        SinkOptions options;
        options.threads = threads;
        const std::string out = dir.file("out" + std::to_string(threads));
        std::string error;
        auto sink = ImageSink::create(out, c.kind, options, error);
        ASSERT_TRUE(sink) << error;
        // The first piece holds the header, the rest go in transfer chunks.
        ASSERT_TRUE(sink->write(image.data(), 128));
        // After the 128-byte header, 2097152 bytes remain, which is exactly 16 chunks of 131072.
        for (std::size_t at = 128; at < image.size(); at += 131072)
            ASSERT_TRUE(sink->write(image.data() + at, std::min<std::size_t>(131072, image.size() - at)));
        ASSERT_TRUE(sink->finish()) << sink->error();
        EXPECT_TRUE(sink->flush());
        EXPECT_EQ(image.size(), sink->bytes_in());
        // The sizes are compared only after finish and flush, when no compressed data is left
        // waiting in the sink.
        EXPECT_EQ(std::filesystem::file_size(out), sink->bytes_out());
        // Destroying a finished sink must keep the file, unlike an unfinished one; the tool and
        // the reader both need it next.
        sink.reset();
        run(std::string(c.tool) + " -dc < '" + out + "' > '" + out + ".raw'");
        EXPECT_TRUE(read_file(out + ".raw") == image) << c.name;
        OpenedSource back = open_image_source(out);
        ASSERT_TRUE(back.source) << back.error;
        EXPECT_EQ(c.kind, back.source->compression());
        // The xz format keeps its sizes in an index at the end, so they can be stated although the
        // data was streamed. For the other kinds nothing is required here.
        if (c.kind == Compression::xz) {
            EXPECT_EQ(image.size(), back.source->uncompressed_size().value_or(0));
        }
        EXPECT_TRUE(drain(*back.source).bytes == image);
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, WriteCompressed,
                         ::testing::Values(WriteCase{"gzip", "gzip", Compression::gzip},
                                           WriteCase{"xz", "xz", Compression::xz},
                                           WriteCase{"zstd", "zstd", Compression::zstd}),
                         [](const auto& test_case) { return std::string(test_case.param.name); });

TEST(WriteCompressed, ZstdCarriesAChecksum) {
    if (!test::archive_built) GTEST_SKIP() << "zstd is not in this build";
    if (!have_tool("zstd")) GTEST_SKIP() << "zstd is not installed";
    TempDir dir;
    std::string error;
    auto sink = ImageSink::create(dir.file("c.zst"), Compression::zstd, {}, error);
    const auto image = card_like(262144);
    ASSERT_TRUE(sink->write(image.data(), image.size()) && sink->finish());
    sink.reset();
    // The exit status of the pipeline is that of grep, so run fails when the listing shows no
    // XXH64 check.
    run("zstd -lv '" + dir.file("c.zst") + "' 2>&1 | grep -q XXH64");
}

// A write that the file system refuses (here: the file size limit) is reported
// with the file and the reason, and leaves no partial file behind.
TEST(WriteCompressed, FailedWriteRemovesTheFile) {
    for (const Compression kind : {Compression::gzip, Compression::xz, Compression::zstd}) {
        if (!in_this_build(kind)) continue;
        TempDir dir;
        const std::string out = dir.file("full.img.c");
        // The size limit applies to a whole process and cannot be raised again without privilege,
        // so it is set in a child and the test process keeps its own.
        const pid_t child = fork();
        ASSERT_NE(-1, child);
        if (child == 0) {
            // By default this signal ends the process. Ignored, the write fails with EFBIG
            // instead, which gives the expected "File too large".
            signal(SIGXFSZ, SIG_IGN);
            rlimit limit{65536, 65536};
            setrlimit(RLIMIT_FSIZE, &limit);
            std::string error;
            auto sink = ImageSink::create(out, kind, {}, error);
            if (!sink) _exit(10);
            const auto noise = card_like(1048576);  // a quarter of it does not compress
            bool ok = true;
            // One pass already holds 256 KiB of noise, four times the limit. Compressors may hold
            // data back, so the failure can appear in a later write or only in finish.
            for (int i = 0; i < 8 && ok; ++i) ok = sink->write(noise.data(), noise.size());
            ok = ok && sink->finish();
            if (ok) _exit(11);
            if (sink->error() != out + ": File too large") _exit(12);
            // The exit code tells the parent which step went wrong: 10 no sink, 11 no failure, 12
            // another message, 13 file still there. The sink still exists here, so the file must
            // go at the failure itself and not in the destructor. _exit skips the exit handlers
            // inherited from the test process.
            _exit(std::filesystem::exists(out) ? 13 : 0);
        }
        int status = 0;
        ASSERT_EQ(child, waitpid(child, &status, 0));
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(0, WEXITSTATUS(status)) << compression_name(kind);
    }
}

TEST(WriteCompressed, UnfinishedSinkAndBadPlaces) {
    TempDir dir;
    std::string error;
    const Compression kind = test::archive_built ? Compression::zstd : Compression::gzip;
    auto sink = ImageSink::create(dir.file("stopped"), kind, {}, error);
    ASSERT_TRUE(sink);
    const auto image = card_like(65536);
    ASSERT_TRUE(sink->write(image.data(), image.size()));
    sink.reset();  // stopped before the end: a cut-off stream is removed
    EXPECT_FALSE(std::filesystem::exists(dir.file("stopped")));

    EXPECT_FALSE(ImageSink::create(dir.file("no/such/folder.gz"), Compression::gzip, {}, error));
    EXPECT_EQ(dir.file("no/such/folder.gz") + ": No such file or directory", error);
    // bzip2 can be read but not written, and the same message is expected whether or not the
    // archive libraries are built in.
    EXPECT_FALSE(ImageSink::create(dir.file("x.bz2"), Compression::bzip2, {}, error));
    EXPECT_EQ(dir.file("x.bz2") + ": no compressor writes bzip2", error);
}

// Without libarchive, liblzma and libzstd every kind but gzip is refused by
// name, read or written, and no file is left behind.
TEST(CompressedNotInThisBuild, RefusedByName) {
    if (test::archive_built) GTEST_SKIP() << "compressed images are in this build";
    TempDir dir;
    const std::pair<Compression, std::vector<std::uint8_t>> starts[] = {
        {Compression::xz, {0xfd, '7', 'z', 'X', 'Z', 0x00}},
        {Compression::zstd, {0x28, 0xb5, 0x2f, 0xfd, 0, 0}},
        {Compression::bzip2, {'B', 'Z', 'h', '9', 0x31, 0x41}},
        {Compression::zip, {'P', 'K', 3, 4, 0, 0}},
    };
    // Each file holds only six bytes, so the kind must be recognised and refused from the start of
    // the content alone.
    for (const auto& [kind, start] : starts) {
        const std::string name = compression_name(kind);
        write_file(dir.file(name), start);
        OpenedSource opened = open_image_source(dir.file(name));
        EXPECT_FALSE(opened.source);
        EXPECT_EQ(dir.file(name) + ": " + name + " images are not in this build", opened.error);
    }
    for (const Compression kind : {Compression::xz, Compression::zstd}) {
        const std::string out = dir.file(std::string("new.") + compression_name(kind));
        std::string error;
        EXPECT_FALSE(ImageSink::create(out, kind, {}, error));
        EXPECT_EQ(out + ": " + compression_name(kind) + " images are not in this build", error);
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

// Only the last extension counts, in either case, so card.zstd.img is a plain image. Words are
// matched separately from extensions: bz2 is not one.
TEST(CompressionKind, ByNameAndWord) {
    EXPECT_EQ(Compression::gzip, compression_by_name("card.img.GZ"));
    EXPECT_EQ(Compression::xz, compression_by_name("card.hdf.xz"));
    EXPECT_EQ(Compression::zstd, compression_by_name("card.zst"));
    EXPECT_EQ(Compression::none, compression_by_name("card.zstd.img"));
    EXPECT_EQ(Compression::xz, compression_by_word("xz"));
    EXPECT_FALSE(compression_by_word("bz2"));
}

}  // namespace
}  // namespace retrodisk::image
