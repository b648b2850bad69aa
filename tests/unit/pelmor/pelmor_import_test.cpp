/*
 * Imports PC files into the areas of a prepared disk and checks the entries, data, messages and
 * counters that result. A file's name chooses its area, its ending chooses the converter, and a
 * tape may yield several files named by their own headers. Most tests go through ImportDisk:
 * adjust the fixture, call open(), import, then read the area back. The last tests swap the medium
 * for one that records writes and can fail one of them, to pin down the order data, header,
 * catalogue entry.
 */
#include "pelmor/pelmor_import.h"

#include <gtest/gtest.h>

#include "image/byte_order.h"
#include "image/medium.h"
#include "image/storage.h"
#include "pelmor/pelmor_texts.h"
#include "pelmor/pelmor_format.h"
#include "support/build_features.h"
#include "support/pelmor_import_disk.h"
#include "unit/pelmor/zx_test_files.h"

namespace retrodisk::pelmor {
namespace {

using test::Bytes;
using test::ImportDisk;
using test::padded;

// The left side is taken by value, so a chain of + builds one new tape and leaves its parts as
// they were.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// i >> 9 makes each 512-byte stretch differ from the one before, because i * 13 alone repeats
// every 256 bytes.
Bytes pattern(std::size_t size, std::uint8_t seed) {
    Bytes data(size);
    for (std::size_t i = 0; i < size; ++i) data[i] = static_cast<std::uint8_t>(i * 13 + seed + (i >> 9));
    return data;
}

// Letters count from A = 0 and digits follow from 26, so area 9 is 26 + 9 = 35.
constexpr int area_J = 9, area_L = 11, area_R = 17, area_S = 18, area_9 = 35;

// The name is first cut to 15 characters and then loses four, whether or not they are an
// extension. averylongname123.scr becomes averylongname12 and then averylongna; a name of four
// characters or fewer ends up empty.
TEST(PcFileNames, BaseNameDropsTheLastFourOfAtMost15) {
    const std::pair<const char*, const char*> cases[] = {
        {"jetset.z80", "jetset"},          {"averylongname123.scr", "averylongna"},
        {"exactly15chars.", "exactly15ch"}, {"a.z80", "a"},
        {".scr", ""},                      {"ab", ""},
    };
    for (const auto& [file, base] : cases) EXPECT_EQ(padded(base), name_text(pc_base_name(file))) << file;
}

TEST(PcFileNames, KindByTheLastCharacter) {
    // One last character is enough for most kinds, so .TAT passes as binary through its T. An x is
    // not enough: .tzx and .szx need the whole extension with its dot, and .docx or a bare tzx are
    // skipped.
    const std::pair<const char*, PcFileKind> cases[] = {
        {"a.z80", PcFileKind::z80},  {"a.sna", PcFileKind::sna},    {"A.SNA", PcFileKind::sna},
        {"a.bin", PcFileKind::binary}, {"a.txt", PcFileKind::binary}, {"a.TAT", PcFileKind::binary},
        {"a.tap", PcFileKind::tape}, {"a.scr", PcFileKind::screen},  {"a.doc", PcFileKind::skipped},
        {"a.z81", PcFileKind::skipped}, {"", PcFileKind::skipped},
        {"a.tzx", PcFileKind::tzx},  {"A.TZX", PcFileKind::tzx},  {"a.szx", PcFileKind::szx},
        {"a.Szx", PcFileKind::szx},  {"a.docx", PcFileKind::skipped}, {"tzx", PcFileKind::skipped},
    };
    for (const auto& [file, kind] : cases) EXPECT_EQ(kind, pc_file_kind(file)) << file;
}

TEST(PcFileNames, AreaOfTheFirstCharacter) {
    EXPECT_EQ(0, area_of_character('a'));
    EXPECT_EQ(25, area_of_character('Z'));
    EXPECT_EQ(26, area_of_character('0'));
    EXPECT_EQ(27, area_of_character('1'));
    // An underscore and a byte outside ASCII both land in area 9.
    EXPECT_EQ(35, area_of_character('_'));
    EXPECT_EQ(35, area_of_character(0xC1));
}

// Every kind in every form of disk: entry fields, units and data bytes.
TEST(ImportPcFile, EveryKindInEveryForm) {
    const Bytes scr = pattern(6912, 1);
    const Bytes bin = pattern(3000, 2);
    const Bytes sna = test::make_sna({});
    const Bytes code = pattern(500, 3);
    const Bytes tape = test::tape_header(3, "Code", 500, 30000, 0) + test::tape_block(0xFF, code);
    for (const auto& form : test::disk_forms) {
        SCOPED_TRACE(form.name);
        ImportDisk d(form);
        ASSERT_TRUE(d.open());
        const auto unit = static_cast<std::uint32_t>(d.fixture.unit_size());
        // Rounds up to whole units: 6912 bytes need 14 units of 512, since 13.5 will not do.
        auto units = [unit](std::uint32_t bytes) { return (bytes + unit - 1) / unit; };
        const std::uint16_t start = d.first_free_unit(area_S);

        // These three names begin with s or S and go to area S in this order, so the slots checked
        // below are 0, 1 and 2.
        EXPECT_EQ(1, d.import("screen.scr", scr));
        EXPECT_EQ(1, d.import("sNAP.sna", sna));
        EXPECT_EQ(1, d.import("stuff.bin", bin));
        EXPECT_EQ(1, d.import("saved.tap", tape));
        EXPECT_TRUE(d.messages.empty());
        EXPECT_EQ((std::vector<std::string>{padded("screen"), padded("sNAP"), padded("stuff")}),
                  std::vector<std::string>(d.stored.begin(), d.stored.begin() + 3));
        EXPECT_EQ("saved.tap", d.lines.back());

        ASSERT_EQ(3u, d.used_slots(area_S));
        CatalogueEntry s = d.entry(area_S, 0);
        EXPECT_EQ(3, s.file_type);
        EXPECT_EQ(6912, s.file_length);
        // A screen gets the address of the display memory, while a .bin gets 25000 below.
        EXPECT_EQ(16384, s.param1);
        EXPECT_EQ(start, s.first_unit);
        EXPECT_EQ(units(6912), s.file_units);
        EXPECT_EQ(scr, d.data(area_S, 0));

        CatalogueEntry n = d.entry(area_S, 1);
        EXPECT_EQ(padded("sNAP"), n.name());
        EXPECT_EQ(49152, n.file_length);
        EXPECT_EQ(units(49152), n.file_units);
        // Files lie one behind the other with no gap, so each starts where the one before ends.
        EXPECT_EQ(s.first_unit + s.file_units, n.first_unit);
        // The 24-byte register block starts at SP - 22 because a .sna already holds PC on the
        // stack: the block's last two bytes fall on 0x8000 and 0x8001, where 0x1234 is checked
        // below. The marker takes the two bytes before the block, from 0x8000 - 24.
        EXPECT_EQ(0x8000 - 22, n.snapshot_sp);
        EXPECT_TRUE(n.is_snapshot());
        Bytes ram = d.data(area_S, 1);
        ASSERT_EQ(49152u, ram.size());
        EXPECT_EQ('L', ram[0x8000 - 24 - 16384]);
        EXPECT_EQ(0x1234, le16(&ram[0x8000 - 16384]));

        CatalogueEntry b = d.entry(area_S, 2);
        EXPECT_EQ(25000, b.param1);
        EXPECT_EQ(3000, b.file_length);
        EXPECT_EQ(bin, d.data(area_S, 2));
        // The first free unit is the one after the last file.
        EXPECT_EQ(n.first_unit + n.file_units + b.file_units, d.first_free_unit(area_S));

        // The tape block goes by its own name: area C
        CatalogueEntry t = d.entry(2, 0);
        EXPECT_EQ(padded("Code"), t.name());
        EXPECT_EQ(30000, t.param1);
        EXPECT_EQ(code, d.data(2, 0));
    }
}

TEST(ImportPcFile, NamesChooseTheAreaAndCompareWithCase) {
    ImportDisk d;
    ASSERT_TRUE(d.open());
    const Bytes bin = pattern(100, 1);
    EXPECT_EQ(1, d.import("jetset.bin", bin));
    // The area letter ignores case but the comparison of names does not, so both files are stored
    // side by side in J.
    EXPECT_EQ(1, d.import("Jetset.bin", bin));
    EXPECT_EQ(padded("jetset"), d.name(area_J, 0));
    EXPECT_EQ(padded("Jetset"), d.name(area_J, 1));
    EXPECT_EQ(1, d.import("_demo.bin", bin));
    // A leading character that picks area 9 without being a 9 is replaced by one in the stored
    // name.
    EXPECT_EQ(padded("9demo"), d.name(area_9, 0));
    EXPECT_EQ(1, d.import("averylongname123.txt", bin));
    EXPECT_EQ(padded("averylongna"), d.name(0, 0));

    // A second jetset.bin: refused, its name in the line and as the caption
    EXPECT_EQ(0, d.import("jetset.bin", bin));
    EXPECT_EQ(padded("jetset"), d.lines.back());
    ASSERT_EQ(1u, d.messages.size());
    EXPECT_EQ("Name already exists!", d.messages[0].text);
    EXPECT_EQ(padded("jetset"), d.messages[0].caption);
    EXPECT_EQ(2u, d.used_slots(area_J));
    // A file whose kind is unknown is skipped, and said so by its name
    EXPECT_EQ(0, d.import("notes.doc", bin));
    ASSERT_EQ(2u, d.messages.size());
    EXPECT_EQ("not a ZX file kind, skipped", d.messages[1].text);
    EXPECT_EQ("notes.doc", d.messages[1].caption);
}

TEST(ImportPcFile, TapeDuplicatesAreRenamedOnce) {
    ImportDisk d;
    ASSERT_TRUE(d.open());
    const Bytes block = test::tape_header(3, "loader", 10, 16384, 0) + test::tape_block(0xFF, pattern(10, 1));
    // The first block keeps its own name. The second and third clash with it and get a new one
    // from re, the counter raised by one, and the PC file's base name, which moves them to area R.
    EXPECT_EQ(3, d.import("mygame.tap", block + block + block));
    EXPECT_EQ(padded("loader"), d.name(area_L, 0));
    EXPECT_EQ(padded("re1mygame"), d.name(area_R, 0));
    EXPECT_EQ(padded("re2mygame"), d.name(area_R, 1));
    // The counter holds the last number used, not the next one.
    EXPECT_EQ(2, d.rename_counter);
    // Once renamed, a block that meets its new name is refused; the tape ends there.
    d.rename_counter = 1;
    EXPECT_EQ(0, d.import("mygame.tap", block + block));
    ASSERT_EQ(1u, d.messages.size());
    EXPECT_EQ("Name already exists!", d.messages[0].text);
    EXPECT_EQ(padded("re2mygame"), d.messages[0].caption);
}

TEST(ImportPcFile, HeaderlessBlocksAreCountedAndUnprintablesReplaced) {
    ImportDisk d;
    ASSERT_TRUE(d.open());
    // The counter is raised before use, so the first headerless block is number 7.
    d.headerless_counter = 6;
    // The second file announces 0 bytes and has an empty data block. It is still stored, unlike an
    // empty .bin.
    const Bytes tape = test::tape_block(0xFF, pattern(98, 1)) + test::tape_header(3, "a\x01\xC0z", 0, 0, 0) +
                       test::tape_block(0xFF, {});
    EXPECT_EQ(2, d.import("GAME.tap", tape));
    CatalogueEntry h = d.entry(7, 0);  // "hl" goes to area H
    EXPECT_EQ(padded("hl7GAME"), h.name());
    EXPECT_EQ(98, h.file_length);
    EXPECT_EQ(16384, h.param1);
    EXPECT_EQ(padded("a??z"), d.name(0, 0));

    // With the stem empty the counter leads and picks the area of its digit
    d.naming.headerless_stem = "";
    EXPECT_EQ(1, d.import("GAME.tap", test::tape_block(0xFF, pattern(5, 1))));
    // The digit 8 selects area 26 + 8 = 34.
    EXPECT_EQ(padded("8GAME"), d.name(34, 0));
}

TEST(ImportPcFile, SpaceAndCatalogueLimits) {
    ImportDisk d;
    // Read from the fixture before set_area gives area S its new size, which is built from this
    // value.
    const std::uint16_t cat_units = d.fixture.header(area_S)[8];
    // Area S: room for exactly two 512-byte units after the catalogue
    d.fixture.set_area(area_S, 'S', 1 + test::area_cylinders * area_S, 2, static_cast<std::uint16_t>(cat_units + 2));
    // Area T: a catalogue of the header sector only
    d.fixture.set_area(19, 'T', 1 + test::area_cylinders * 19, 1, 100);
    ASSERT_TRUE(d.open());
    // 1025 bytes need a third unit and are refused; 1024 fill the two units exactly, after which
    // even one byte finds no place.
    EXPECT_EQ(0, d.import("s3.bin", pattern(1025, 1)));
    EXPECT_EQ(1, d.import("s2.bin", pattern(1024, 1)));
    EXPECT_EQ(0, d.import("s1.bin", pattern(1, 1)));
    EXPECT_EQ(0, d.import("sempty.bin", {}));  // an empty file is refused, not stored
    // The only catalogue sector holds the header, so there is no slot, although the area has units
    // to spare.
    EXPECT_EQ(0, d.import("t.bin", pattern(1, 1)));
    ASSERT_EQ(4u, d.messages.size());
    EXPECT_EQ("No place in pelmor!", d.messages[0].text);
    EXPECT_EQ("Save error", d.messages[0].caption);
    EXPECT_EQ("No place in pelmor!", d.messages[1].text);
    EXPECT_EQ(0u, d.messages[2].text.find("Nothing to store.\n"));
    EXPECT_EQ("No place in CAT!", d.messages[3].text);
    EXPECT_EQ("Save error", d.messages[3].caption);
    EXPECT_EQ(cat_units + 2, d.first_free_unit(area_S));
}

TEST(ImportPcFile, FullCatalogueAndMoreThan255Units) {
    ImportDisk d(test::disk_forms[2]);  // 8-bit: 256-byte units, 8 slots per catalogue sector
    for (char k = 0; k < 8; ++k) d.fixture.add_file(area_S, std::string{'s', static_cast<char>('0' + k)}, 3, 0, 0, {1});
    ASSERT_TRUE(d.open());
    // Units are left, but the eight slots of the one entry sector are taken.
    EXPECT_EQ(0, d.import("sx.bin", {1}));
    // 65535 bytes announced by a tape header need 256 units: one more than a byte holds
    const Bytes big = test::tape_header(3, "Big", 65535, 0, 0) + test::tape_block(0xFF, pattern(100, 1));
    // The length announced in the header decides, not the 100 bytes that follow: 65535 / 256
    // rounds up to 256, which file_units cannot hold.
    EXPECT_EQ(0, d.import("big.tap", big));
    ASSERT_EQ(2u, d.messages.size());
    EXPECT_EQ("No place in CAT!", d.messages[0].text);
    EXPECT_EQ("No place in pelmor!", d.messages[1].text);
    EXPECT_EQ(0u, d.used_slots(1));
}

TEST(ImportPcFile, EveryConverterMessageFromARealFile) {
    Bytes sna_low_stack = test::make_sna({});
    // Offset 23 of a .sna holds SP. 16400 - 22 = 16378 would put the register block below the RAM,
    // which begins at 16384.
    put_le16(&sna_low_stack[23], 16400);
    // A PC of 0 in the first 30 bytes announces an extended header whose length follows. 30 + 2 +
    // 54 = 86 bytes make it complete; changing 54 to 56 makes the length unknown.
    Bytes z80_v3 = Bytes(30) + Bytes{54, 0};
    z80_v3.resize(86);
    z80_v3[30] = 56;
    Bytes z80_plus3 = z80_v3;
    z80_plus3[30] = 54;
    // Byte 34 is the hardware mode of an extended .z80 header, and 7 stands for the +3.
    z80_plus3[34] = 7;
    Bytes z80_bad_page = Bytes(30) + Bytes{54, 0};
    z80_bad_page.resize(86);
    // A page record of 5 bytes for page 8: they cannot unpack to the 16384 bytes a page must have.
    z80_bad_page.insert(z80_bad_page.end(), {5, 0, 8, 1, 2, 3, 4, 5});
    Bytes z80_low_stack(30 + 49152);
    // A nonzero PC marks a version 1 file, which has no extended header.
    z80_low_stack[6] = 1;
    // The block of 24 bytes would start at 16409 - 24 = 16385, and its two-byte marker at 16383,
    // one below the RAM.
    put_le16(&z80_low_stack[8], 16409);
    const struct {
        const char* file;
        Bytes bytes;
        const char* text;
        const char* caption;
    } cases[] = {
        {"a.scr", Bytes(6913), "Incorrect SCR file!", "File format error"},
        {"a.sna", Bytes(49180), "Incorrect SNA file!", "File format error"},
        {"a.sna", sna_low_stack, "Incorrect SNA file!", "Stack in ROM..."},
        {"a.z80", Bytes(49249, 1), "Too long Z80 file!", "Error"},
        {"a.z80", z80_v3, "Incorrect/unknown Z80 file!", "Error"},
        {"a.z80", z80_bad_page, "Incorrect Z80 file!", "File format error"},
        {"a.z80", z80_low_stack, "Incorrect Z80 file!", "Stack in ROM..."},
        {"a.bin", Bytes(49153), "Too long file!", "Error"},
        {"a.tap", Bytes{0, 0}, "Faulty TAP file", "Problem"},
        {"a.tap", Bytes{0x03, 0xC0} + Bytes(49155), "Invalid tape file!", "Save error"},
        {"a.sna", test::make_128k_sna(), "Not a 48K snapshot (ZX Spectrum 128K)!", "Error"},
        {"a.z80", z80_plus3, "Not a 48K snapshot (ZX Spectrum +3)!", "Error"},
        {"a.tzx", Bytes{'Z', 'X', 'T', 'a', 'p', 'e', '!', 0x1A, 1, 20, 0x12, 0x78, 0x08, 0x10, 0x00},
         "TZX block #0 (pure tone) cannot be stored!", "Problem"},
        {"a.tzx", Bytes(20, 1), "Faulty TZX file", "Problem"},
        {"a.szx", Bytes(20, 1), "Incorrect SZX file!", "File format error"},
    };
    // Taken by copy, because text and caption may be replaced for a build that refuses the file
    // earlier.
    for (auto c : cases) {
        // Without libspectrum a .tzx or .szx is refused before it is read.
        const std::string name = c.file;
        if (!test::zx_library_built && (name.ends_with(".tzx") || name.ends_with(".szx"))) {
            c.text = "TZX tapes and SZX snapshots are not in this build";
            c.caption = "Problem";
        }
        // A new disk for each case keeps the count of messages and slots free of earlier cases.
        ImportDisk d;
        ASSERT_TRUE(d.open());
        EXPECT_EQ(0, d.import(c.file, c.bytes));
        ASSERT_EQ(1u, d.messages.size()) << c.text;
        // The text, then the PC file it is about.
        const std::string& shown = d.messages[0].text;
        EXPECT_EQ(c.text, shown.substr(0, shown.find('\n')));
        // The find() test matters because substr() on a text without a line break would return the
        // whole text and let the check above pass.
        EXPECT_TRUE(shown.find('\n') != std::string::npos && shown.ends_with(c.file)) << shown;
        EXPECT_EQ(c.caption, d.messages[0].caption);
        // Every file here is named a, so area 0 is where a wrongly accepted one would appear.
        EXPECT_EQ(0u, d.used_slots(0));
    }
}

TEST(ImportPcFile, BlocksBeforeABadOneStay) {
    ImportDisk d;
    ASSERT_TRUE(d.open());
    // The middle block has length 1: a flag with no room for a checksum. The valid block after it
    // is not reached.
    const Bytes tape = test::tape_block(0xFF, pattern(10, 1)) + Bytes{1, 0, 0xFF} + test::tape_block(0xFF, {1, 2});
    EXPECT_EQ(1, d.import("x.tap", tape));
    ASSERT_EQ(1u, d.messages.size());
    EXPECT_TRUE(d.messages[0].text.starts_with("Faulty TAP file\n")) << d.messages[0].text;
    // The headerless block that was stored is named from hl and therefore lies in area H.
    EXPECT_EQ(1u, d.used_slots(7));
}

TEST(ImportPcFile, MissingFileIsALoadError) {
    ImportDisk d;
    ASSERT_TRUE(d.open());
    // Called directly with a path that does not exist, since d.import() takes the contents of a
    // file. The message carries the full path, the progress line just the name.
    EXPECT_EQ(0, import_pc_file(d.disk(), d.catalogue, d.dir.file("gone.scr"), d.naming, d.events));
    ASSERT_EQ(1u, d.messages.size());
    EXPECT_EQ("File load error!\n" + d.dir.file("gone.scr"), d.messages[0].text);
    EXPECT_EQ("Problem", d.messages[0].caption);
    EXPECT_EQ("gone.scr", d.lines[0]);
}

TEST(ImportPcFile, UnreadableCatalogueIsNeverWritten) {
    ImportDisk d;
    // Area Z starts past the end of the image
    d.fixture.set_area(25, 'Z', 60000, 2, 100);
    ASSERT_TRUE(d.open());
    const auto size = d.medium->storage().size();
    EXPECT_EQ(0, d.import("zap.bin", {1, 2, 3}));
    ASSERT_EQ(1u, d.messages.size());
    EXPECT_EQ(catalogue_unread_message(25).text, d.messages[0].text);
    // A write at cylinder 60000 would have to lie past the end, so the size is checked as well as
    // the message.
    EXPECT_EQ(size, d.medium->storage().size());
}

// A RAW disk in memory that records its writes and can fail one of them.
class RecordingStorage final : public image::Storage {
public:
    explicit RecordingStorage(std::vector<std::uint8_t> bytes) : memory_(std::move(bytes)) {}
    std::size_t read_at(std::uint64_t offset, void* buffer, std::size_t length) override {
        return memory_.read_at(offset, buffer, length);
    }
    std::size_t write_at(std::uint64_t offset, const void* buffer, std::size_t length) override {
        // Recorded before the failure is decided, so the failing write is counted too and its
        // number in the list is the one fail_write names. With 0 no write matches, as the count is
        // at least 1 here.
        writes.push_back(offset / 512);
        if (static_cast<int>(writes.size()) == fail_write) return 0;
        return memory_.write_at(offset, buffer, length);
    }
    std::int64_t size() const override { return memory_.size(); }
    std::vector<std::uint64_t> writes;  // first sector of each write
    int fail_write = 0;                 // 1-based; 0 never

private:
    image::MemoryStorage memory_;
};

struct RecordedDisk {
    // Must come after d.open(): it replaces d.medium with a recording one over the same image,
    // while the state and table read by open() stay in use. Writes are counted from this point.
    explicit RecordedDisk(ImportDisk& d) {
        auto owned = std::make_unique<RecordingStorage>(d.fixture.raw());
        storage = owned.get();
        d.medium = std::make_unique<image::Medium>(std::move(owned), image::SectorLayout{});
    }
    // Owned by d.medium, so it is valid only until that is replaced or destroyed.
    RecordingStorage* storage;
};

TEST(ImportPcFile, DataThenHeaderThenCatalogueSector) {
    ImportDisk d;
    ASSERT_TRUE(d.open());
    RecordedDisk recorded(d);
    // The area's start cylinder times 8 sectors per cylinder.
    const std::uint64_t area_start = (1 + test::area_cylinders * area_S) * 8;
    const std::uint16_t first = d.first_free_unit(area_S);
    EXPECT_EQ(1, d.import("s.bin", pattern(1500, 1)));
    // In this form a unit is one sector, so first can be added as it is. The 1500 bytes go out in
    // a single write, then the header with the moved pointer, and last the sector with the new
    // entry.
    EXPECT_EQ((std::vector<std::uint64_t>{area_start + first, area_start, area_start + 1}), recorded.storage->writes);
}

// A failed write of the data or the header leaves the area as it was; one of
// the entry leaves the units behind the pointer unlisted. Either way nothing is
// listed, and the next file goes past whatever the pointer covers.
TEST(ImportPcFile, FailedWritesListNothing) {
    // The numbers follow the write order shown above: 1 is the data, 2 the header, 3 the catalogue
    // entry.
    for (int fail : {1, 2, 3}) {
        SCOPED_TRACE(fail);
        ImportDisk d;
        ASSERT_TRUE(d.open());
        RecordedDisk recorded(d);
        const std::uint16_t first = d.first_free_unit(area_S);
        recorded.storage->fail_write = fail;
        EXPECT_EQ(0, d.import("s.bin", pattern(1500, 1)));
        ASSERT_EQ(1u, d.messages.size());
        EXPECT_EQ("Write error on the medium!", d.messages[0].text);
        EXPECT_TRUE(d.stored.empty());
        EXPECT_EQ(0u, d.used_slots(area_S));
        // 1500 bytes take 3 units. By the third write the header with the new pointer is already
        // on the disk, so those units stay covered.
        const std::uint16_t after = fail == 3 ? first + 3 : first;
        EXPECT_EQ(after, d.first_free_unit(area_S));
        recorded.storage->fail_write = 0;
        EXPECT_EQ(1, d.import("s.bin", pattern(1500, 2)));
        // The retry takes slot 0, which the failed attempt left empty, and starts at the pointer
        // as it was left.
        EXPECT_EQ(after, d.entry(area_S, 0).first_unit);
    }
}

}  // namespace
}  // namespace retrodisk::pelmor
