/*
 * Exports files from a small disk built in memory and compares the resulting .tap, .z80 and .bin
 * files byte by byte with what was put on the disk. The first tests check the building blocks on
 * their own: the .z80 header made from a snapshot's register block, the tape header block and the
 * PC file name. The ExportTest cases then go through run(), which mounts the current fixture
 * image, reads the area table and calls export_files into a temporary folder. A test that changes
 * disk_ must do so before run(), since medium_ is built there.
 */
#include "pelmor/pelmor_export.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "pelmor/snapshot_registers.h"
#include "pelmor/tap_export.h"
#include "pelmor/z80_export.h"
#include "support/pelmor_fixture.h"
#include "support/temp_dir.h"

namespace retrodisk::pelmor {
namespace {

namespace fs = std::filesystem;
using test::PelmorFixture;

// i * 13 repeats every 256 bytes, so i >> 9 is added to make each 512-byte stretch differ from the
// one before. With seed 1, byte 0 is 1 and byte 512 is 2, and data taken from a wrong sector shows
// up.
std::vector<std::uint8_t> pattern(std::size_t size, std::uint8_t seed) {
    std::vector<std::uint8_t> data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * 13 + seed + (i >> 9));
    return data;
}

// Pads with spaces to name_length and cuts a longer name there, as names stand in a catalogue
// entry.
CatalogueEntry named(const std::string& name) {
    CatalogueEntry e;
    for (std::size_t i = 0; i < name_length; ++i) e.file_name[i] = i < name.size() ? static_cast<std::uint8_t>(name[i]) : ' ';
    return e;
}

// A RAM image whose register block at sp holds the bytes 0x10, 0x11, ... 0x27,
// with the interrupt byte and I given.
std::vector<std::uint8_t> snapshot_ram(std::uint16_t sp, std::uint8_t interrupts, std::uint8_t i) {
    std::vector<std::uint8_t> ram = pattern(snapshot_block::ram_size, 5);
    // The RAM image begins at address 0x4000, so sp 0x5B00 is offset 0x1B00. sp must be at least
    // 0x4002 for the two marker bytes in front, and at most 0xFFE8 for the 24 bytes of the block.
    std::uint8_t* block = ram.data() + (sp - 0x4000);
    for (std::size_t k = 0; k < snapshot_block::size; ++k) block[k] = static_cast<std::uint8_t>(0x10 + k);
    // These two assignments replace 0x22 and 0x23 of the counting pattern, which is why neither
    // value turns up in the expected header.
    block[snapshot_block::interrupts] = interrupts;
    block[snapshot_block::i] = i;
    block[-2] = 'L';
    block[-1] = ':';
    return ram;
}

TEST(Z80Header, MapsTheRegisterBlock) {
    std::vector<std::uint8_t> ram = snapshot_ram(0x5B00, 0xFF, 0x3F);
    auto h = z80_header_from_block(ram, 0x5B00);
    const std::array<std::uint8_t, 30> expected{
        0x25, 0x24,        // A, F
        0x1E, 0x1F,        // BC
        0x1A, 0x1B,        // HL
        0x26, 0x27,        // PC
        0x18, 0x5B,        // SP = 0x5B00 + 24
        0x3F,              // I
        0x37, 0x0E,        // R, flags
        0x1C, 0x1D,        // DE
        0x18, 0x19,        // BC'
        0x16, 0x17,        // DE'
        0x14, 0x15,        // HL'
        0x21, 0x20,        // A', F'
        0x10, 0x11,        // IY
        0x12, 0x13,        // IX
        0xFF, 0xFF,        // IFF1, IFF2
        1};                // IM 1 with I = 0x3F
    EXPECT_EQ(expected, h);

    // 0xFFE8 + 24 = 0x10000, so the block ends with the last byte of RAM.
    ram = snapshot_ram(0xFFE8, 0x00, 0x80);  // the highest block that still fits
    h = z80_header_from_block(ram, 0xFFE8);
    EXPECT_EQ(0x00, h[8]);  // SP wraps to 0x0000 as the Spectrum's would
    EXPECT_EQ(0x00, h[9]);
    EXPECT_EQ(0x00, h[27]);
    EXPECT_EQ(0x00, h[28]);
    // I = 0x80 gives interrupt mode 2, where I = 0x3F gave mode 1 above.
    EXPECT_EQ(2, h[29]);
    ram = snapshot_ram(0x8000, 0x04, 0x00);  // only bit 2 enables interrupts
    EXPECT_EQ(0xFF, z80_header_from_block(ram, 0x8000)[27]);
    // IFF2 carries the interrupt byte as it stands, while IFF1 is widened to 0xFF when bit 2 is
    // set.
    EXPECT_EQ(0x04, z80_header_from_block(ram, 0x8000)[28]);
}

TEST(Z80Header, RegisterBlockMustLieInTheRam) {
    EXPECT_TRUE(snapshot_block::inside_ram(16384));
    // 65512 + 24 = 65536: the block may end exactly at the top of memory but not go past it, so
    // 65513 fails.
    EXPECT_TRUE(snapshot_block::inside_ram(65512));
    EXPECT_FALSE(snapshot_block::inside_ram(16383));
    EXPECT_FALSE(snapshot_block::inside_ram(65513));
}

TEST(TapPrefix, HeaderBlockAndItsChecksum) {
    CatalogueEntry e = named("ABCDEFGHIJKLM");
    e.file_type = 3;
    auto p = tap_prefix(e);
    std::uint8_t letters = 0;
    // With flag, length and both parameters 0, the checksum comes down to the type XORed with the
    // ten letters.
    for (char c : std::string("ABCDEFGHIJ")) letters ^= static_cast<std::uint8_t>(c);
    EXPECT_EQ(19, p[0]);
    EXPECT_EQ(0, p[1]);
    EXPECT_EQ(0, p[2]);  // flag
    EXPECT_EQ(3, p[3]);
    EXPECT_EQ("ABCDEFGHIJ", std::string(p.begin() + 4, p.begin() + 14));  // ten characters only
    EXPECT_EQ(3 ^ letters, p[20]);
    EXPECT_EQ(2, p[21]);  // data block of length 0 + flag + checksum
    EXPECT_EQ(0, p[22]);
    EXPECT_EQ(0xFF, p[23]);

    e.file_length = 6912;
    e.param1 = 16384;
    e.param2 = 0x8000;
    p = tap_prefix(e);
    // The 19 bytes start after the length word and include the checksum itself, which cancels the
    // XOR of the others.
    EXPECT_EQ(0, xor_checksum({p.data() + 2, 19}));  // a good block XORs to 0
    // 6912 data bytes + flag + checksum = 6914 = 0x1B02, stored low byte first: 0x02, then 0x1B.
    EXPECT_EQ(6914 & 0xFF, p[21]);
    EXPECT_EQ(6914 >> 8, p[22]);
}

TEST(ExportFileName, StaysInsideTheFolder) {
    struct Case { std::string name; std::string file; };
    // Trailing spaces are dropped. A dot survives only as a single one inside the name: a leading
    // dot and each dot of a run become underscores, as do path separators, characters Windows
    // forbids, control characters and bytes from 0x7F up.
    for (const Case& c : {Case{"MY PROG", "MY PROG.tap"},
                          {"", " .tap"},  // fifteen spaces keep the first
                          {"../../etc/pass", "______etc_pass.tap"},
                          {"..", "__.tap"},
                          {".hidden", "_hidden.tap"},
                          {"a.b..c", "a.b__c.tap"}, {"v1.2", "v1.2.tap"},
                          {"C:\\WIN", "C__WIN.tap"},
                          {"what?*<>|\"", "what______.tap"},
                          {std::string("x\x01y\x7F\xC0"), "x_y__.tap"}}) {
        EXPECT_EQ(c.file, export_file_name(named(c.name), ".tap")) << c.name;
    }
}

// Tape blocks of a .tap file: each block's bytes after its length.
std::vector<std::vector<std::uint8_t>> tape_blocks(const std::vector<std::uint8_t>& tap) {
    std::vector<std::vector<std::uint8_t>> blocks;
    std::size_t p = 0;
    while (p + 2 <= tap.size()) {
        std::size_t length = tap[p] | (tap[p + 1] << 8);
        // A block announced longer than the rest of the file ends the walk with p on its length
        // word, so the check after the loop reports it.
        if (p + 2 + length > tap.size()) break;
        blocks.emplace_back(tap.begin() + static_cast<std::ptrdiff_t>(p + 2),
                            tap.begin() + static_cast<std::ptrdiff_t>(p + 2 + length));
        p += 2 + length;
    }
    EXPECT_EQ(p, tap.size()) << "trailing bytes";
    return blocks;
}

class ExportTest : public ::testing::Test {
protected:
    // CODE TWO has a param2 of 900 but 1500 bytes of data, so a mix-up of the two fields cannot
    // pass unnoticed. SNAP's last argument is the stack address that makes it a snapshot.
    ExportTest() : disk_(false, false, 8, 400) {
        disk_.set_area(0, 'A', 1, 2, 60);
        disk_.set_area(1, 'B', 10, 2, 200);
        disk_.add_file(0, "CODE ONE", 3, 32768, 700, code1_);
        disk_.add_file(0, "CODE TWO", 0, 10, 900, code2_);
        disk_.add_file(1, "SNAP", 3, 16384, 0, snapshot_ram(0x5B00, 0xFF, 0x3F), 0x5B00);
    }

    ExportCounts run(const std::vector<ExportItem>& items, bool bin) {
        // The image is taken from disk_ anew in each run, and the Medium built on the next line
        // becomes the owner of the storage.
        storage_ = new image::MemoryStorage(disk_.raw());
        medium_ = std::make_unique<image::Medium>(std::unique_ptr<image::Storage>(storage_), image::SectorLayout{});
        // 4 sectors times 2 heads makes 8 sectors per cylinder, so area A at cylinder 1 starts at
        // sector 8 and area B at cylinder 10 at sector 80.
        state_.sectors_per_track = 4;
        state_.heads = 2;
        state_.sector_factor = 1;
        AreaTable table;
        // An ASSERT macro needs a function returning void, so a failure here is only recorded and
        // the export still runs.
        EXPECT_TRUE(read_area_table(*medium_, state_, table));
        messages_.clear();
        return export_files({*medium_, state_, table}, items, bin, dir_.path(),
                            [this](const MessageText& m) { messages_.push_back(m.caption + ": " + m.text); });
    }

    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_.path())) names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order, so the names are sorted to compare with a
        // literal list.
        std::sort(names.begin(), names.end());
        return names;
    }

    std::vector<std::uint8_t> code1_ = pattern(700, 1);
    std::vector<std::uint8_t> code2_ = pattern(1500, 2);
    PelmorFixture disk_;
    image::ProgramState state_;
    image::MemoryStorage* storage_ = nullptr;
    std::unique_ptr<image::Medium> medium_;
    test::TempDir dir_;
    std::vector<std::string> messages_;
};

TEST_F(ExportTest, CodeFilesGoToOneTapeAndSnapshotsToZ80) {
    // The snapshot between the two code files does not split the tape: both go into one .tap named
    // after the first.
    ExportCounts counts = run({{0, 0}, {1, 0}, {0, 1}}, false);
    EXPECT_EQ(1, counts.tape_files);
    EXPECT_EQ(1, counts.other_files);
    EXPECT_EQ((std::vector<std::string>{"CODE ONE.tap", "SNAP.z80"}), files());
    EXPECT_TRUE(messages_.empty());

    auto blocks = tape_blocks(test::read_file(dir_.file("CODE ONE.tap")));
    ASSERT_EQ(4u, blocks.size());
    const std::vector<std::uint8_t>* data[] = {&code1_, &code2_};
    const std::uint8_t types[] = {3, 0};
    const char* names[] = {"CODE ONE  ", "CODE TWO  "};
    const std::uint16_t param2[] = {700, 900};
    for (int f = 0; f < 2; ++f) {
        // Blocks alternate between header and data. tape_blocks has removed the length word, so
        // offsets are two lower than in tap_prefix: length at 12, param1 at 14, param2 at 16.
        const auto& header = blocks[2 * f];
        const auto& body = blocks[2 * f + 1];
        ASSERT_EQ(19u, header.size());
        EXPECT_EQ(0, header[0]);
        EXPECT_EQ(types[f], header[1]);
        EXPECT_EQ(names[f], std::string(header.begin() + 2, header.begin() + 12));
        EXPECT_EQ(data[f]->size(), static_cast<std::size_t>(header[12] | header[13] << 8));
        EXPECT_EQ(param2[f], header[16] | header[17] << 8);
        ASSERT_EQ(data[f]->size() + 2, body.size());
        EXPECT_EQ(0xFF, body[0]);
        // The first byte is the flag and the last the checksum; what lies between must be the file
        // itself.
        EXPECT_EQ(*data[f], std::vector<std::uint8_t>(body.begin() + 1, body.end() - 1));
        EXPECT_EQ(0, xor_checksum(header));
        EXPECT_EQ(0, xor_checksum(body));
    }
    EXPECT_EQ(32768, blocks[0][14] | blocks[0][15] << 8);

    auto z80 = test::read_file(dir_.file("SNAP.z80"));
    // A 30-byte header followed by the 48K of RAM uncompressed.
    ASSERT_EQ(30u + 49152u, z80.size());
    EXPECT_EQ(0x26, z80[6]);  // PC from the block
    EXPECT_EQ(0x18, z80[8]);
    // SP is 0x5B18, the address just past the 24-byte block at 0x5B00.
    EXPECT_EQ(0x5B, z80[9]);
    EXPECT_EQ(snapshot_ram(0x5B00, 0xFF, 0x3F), std::vector<std::uint8_t>(z80.begin() + 30, z80.end()));
}

TEST_F(ExportTest, OneFileInMemoryIsWhatItsExportAloneWrites) {
    const char* expected[] = {"CODE ONE.tap", "CODE TWO.tap", "SNAP.z80"};
    const ExportItem items[] = {{0, 0}, {0, 1}, {1, 0}};
    for (int i = 0; i < 3; ++i) {
        run({items[i]}, false);
        ASSERT_EQ((std::vector<std::string>{expected[i]}), files());
        const auto written = test::read_file(dir_.file(expected[i]));
        // Removed so that files() lists a single name in the next round.
        fs::remove(dir_.path() / expected[i]);

        AreaTable table;
        ASSERT_TRUE(read_area_table(*medium_, state_, table));
        Catalogue catalogue;
        ASSERT_TRUE(read_catalogue({*medium_, state_, table}, items[i].area, catalogue));
        const CatalogueEntry entry = catalogue_entry(catalogue.slot(items[i].slot));
        const ExportKind kind = export_kind(entry, false);
        EXPECT_EQ(expected[i], export_file_name(entry, export_extension(kind)));
        // export_size must know the size from the entry and kind alone, without the file's data.
        EXPECT_EQ(written.size(), export_size(entry, kind));
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(export_bytes({*medium_, state_, table}, items[i].area, entry, kind, bytes));
        EXPECT_EQ(written, bytes) << expected[i];
    }
    // Byte 23 is the high byte of first_unit, so the file now starts at unit 512 or later.
    disk_.slot(0, 1)[23] = 0x02;  // CODE TWO's data now lies past the end of the disk
    // An empty selection exports nothing; the call is made to rebuild medium_ from the changed
    // disk_.
    run({}, false);
    AreaTable table;
    ASSERT_TRUE(read_area_table(*medium_, state_, table));
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(export_bytes({*medium_, state_, table}, 0, catalogue_entry(disk_.slot(0, 1)), ExportKind::tape, bytes));
}

TEST_F(ExportTest, SaveBinWritesEveryFileRaw) {
    ExportCounts counts = run({{0, 0}, {1, 0}, {0, 1}}, true);
    EXPECT_EQ(0, counts.tape_files);
    EXPECT_EQ(3, counts.other_files);
    EXPECT_EQ((std::vector<std::string>{"CODE ONE.bin", "CODE TWO.bin", "SNAP.bin"}), files());
    EXPECT_EQ(code2_, test::read_file(dir_.file("CODE TWO.bin")));
    // With bin set, the snapshot is written without a .z80 header and its register block stays in
    // the RAM bytes.
    EXPECT_EQ(snapshot_ram(0x5B00, 0xFF, 0x3F), test::read_file(dir_.file("SNAP.bin")));
}

TEST_F(ExportTest, EmptySelectionAndFilesPickedTwice) {
    ExportCounts counts = run({}, false);
    EXPECT_EQ(0, counts.tape_files + counts.other_files);
    EXPECT_TRUE(files().empty());

    // A file picked twice is not merged into one: its header and data blocks are put on the tape
    // twice.
    counts = run({{0, 1}, {0, 1}}, false);
    EXPECT_EQ(1, counts.tape_files);
    auto blocks = tape_blocks(test::read_file(dir_.file("CODE TWO.tap")));
    ASSERT_EQ(4u, blocks.size());
    EXPECT_EQ(blocks[0], blocks[2]);
    EXPECT_EQ(blocks[1], blocks[3]);
}

TEST_F(ExportTest, AFileThatCannotBeCreatedIsReportedAndTheExportGoesOn) {
    // A directory of the same name keeps the output file from being opened.
    fs::create_directory(dir_.path() / "CODE ONE.tap");  // in the way of the first tape
    fs::create_directory(dir_.path() / "SNAP.z80");
    ExportCounts counts = run({{0, 0}, {1, 0}, {0, 1}}, false);
    EXPECT_EQ((std::vector<std::string>{"Save error: Cannot write CODE ONE.tap!", "Save error: Cannot write SNAP.z80!"}),
              messages_);
    // The second code file starts its own tape.
    EXPECT_EQ(1, counts.tape_files);
    EXPECT_EQ(0, counts.other_files);
    EXPECT_EQ(2u, tape_blocks(test::read_file(dir_.file("CODE TWO.tap"))).size());
}

TEST_F(ExportTest, SnapshotWithItsRegistersOutsideTheRamIsSavedRaw) {
    // One below and one above the permitted range of 0x4000 to 0xFFE8. The high byte is nonzero in
    // both, so the entry still counts as a snapshot and the fallback to .bin is reached.
    for (std::uint16_t sp : {std::uint16_t{0x3FFF}, std::uint16_t{0xFFE9}}) {
        disk_.slot(1, 0)[25] = static_cast<std::uint8_t>(sp);
        disk_.slot(1, 0)[26] = static_cast<std::uint8_t>(sp >> 8);
        ExportCounts counts = run({{1, 0}}, false);
        EXPECT_EQ(1, counts.other_files) << sp;
        EXPECT_EQ((std::vector<std::string>{"SNAP           : Registers outside the snapshot, saved as .bin!"}), messages_);
        EXPECT_EQ((std::vector<std::string>{"SNAP.bin"}), files());
        fs::remove(dir_.path() / "SNAP.bin");
    }
}

TEST_F(ExportTest, UnreadableCataloguesAndFilesAreReportedNotExported) {
    disk_.slot(0, 1)[23] = 0x02;  // CODE TWO's data now lies past the end of the disk
    disk_.set_area(2, 'C', 200, 2, 10);  // and area C's catalogue too
    // The two failures come first, so the saved CODE ONE shows that the loop carries on after each
    // kind.
    ExportCounts counts = run({{2, 0}, {0, 1}, {0, 0}}, true);
    EXPECT_EQ((std::vector<std::string>{"Read error: Catalogue of area C not read!",
                                        "CODE TWO       : File data not read!"}),
              messages_);
    EXPECT_EQ(1, counts.other_files);
    EXPECT_EQ((std::vector<std::string>{"CODE ONE.bin"}), files());
}

TEST_F(ExportTest, NamesFromTheDiskNeverLeaveTheFolder) {
    // Byte 0 of the slot is the file type, so the name starts at 1. The string is exactly 15
    // characters and fills the field without a terminator.
    std::memcpy(disk_.slot(0, 0) + 1, "../../x/../evil", 15);
    ExportCounts counts = run({{0, 0}}, true);
    EXPECT_EQ(1, counts.other_files);
    EXPECT_EQ((std::vector<std::string>{"______x____evil.bin"}), files());
}

}  // namespace
}  // namespace retrodisk::pelmor
