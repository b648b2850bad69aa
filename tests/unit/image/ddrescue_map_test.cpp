#include "image/ddrescue_map.h"

#include <gtest/gtest.h>

#include <random>

#include "support/shell.h"
#include "support/temp_dir.h"

namespace retrodisk::image {
namespace {

using test::shell_quoted;

// The block lines of a mapfile: every line after the status line that is no comment.
std::vector<std::string> block_lines(const std::string& text) {
    std::vector<std::string> lines;
    bool status_seen = false;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        at = end == std::string::npos ? text.size() : end + 1;
        if (line.empty() || line[0] == '#') continue;
        if (status_seen) lines.push_back(line);
        status_seen = true;
    }
    return lines;
}

TEST(DdrescueMap, BlocksCoverTheMedium) {
    RescueMap map;
    map.medium_bytes = 2048 * 512;
    map.rescued = {16 * 512, 1984 * 512};  // sectors 16 to 1999
    map.bad.add(100, 3);
    map.bad.add(103);  // joins the run before
    map.bad.add(1999);
    map.bad.add(5000);  // off the medium: left out
    const std::string text = ddrescue_mapfile_text(map);
    EXPECT_EQ(0u, text.find("# Mapfile."));
    EXPECT_NE(std::string::npos, text.find("\n0x000FA000     +               1\n")) << text;
    const std::vector<std::string> expected = {
        "0x00000000  0x00002000  ?",  // before the rescued part
        "0x00002000  0x0000A800  +",
        "0x0000C800  0x00000800  -",  // sectors 100-103
        "0x0000D000  0x000ECE00  +",
        "0x000F9E00  0x00000200  -",  // sector 1999, the last rescued
        "0x000FA000  0x00006000  ?",
    };
    EXPECT_EQ(expected, block_lines(text));

    RescueMap clean;
    clean.medium_bytes = 0x10000000;
    clean.rescued = {0, 0x10000000};
    EXPECT_EQ(std::vector<std::string>{"0x00000000  0x10000000  +"}, block_lines(ddrescue_mapfile_text(clean)));
}

// ddrescue takes the map and retries exactly the bad sectors (and reads what was
// not tried): afterwards the copy equals the medium and its map is all '+'.
TEST(DdrescueMap, DdrescueRetriesTheBadRanges) {
    if (test::run_command("ddrescue --version").status != 0) GTEST_SKIP() << "ddrescue not available";
    struct Case {
        const char* name;
        std::uint64_t first, count;  // the rescued sectors
        std::vector<SectorRange> bad;
    };
    const Case cases[] = {
        {"whole medium", 0, 2048, {{0, 1}, {100, 3}, {777, 1}, {2047, 1}}},
        {"part of the medium", 16, 1984, {{16, 2}, {1000, 8}}},
        {"no bad sector", 0, 2048, {}},
    };
    for (const Case& c : cases) {
        test::TempDir dir;
        std::vector<std::uint8_t> medium(2048 * 512);
        std::mt19937 random(7);
        for (auto& b : medium) b = static_cast<std::uint8_t>(random());
        // The rescued copy: zeros for the bad sectors and for what was not read.
        std::vector<std::uint8_t> copy(medium.size(), 0);
        std::copy(medium.begin() + c.first * 512, medium.begin() + (c.first + c.count) * 512,
                  copy.begin() + c.first * 512);
        RescueMap map;
        map.medium_bytes = medium.size();
        map.rescued = {c.first * 512, c.count * 512};
        for (const SectorRange& r : c.bad) {
            std::fill(copy.begin() + r.first * 512, copy.begin() + r.end() * 512, 0);
            map.bad.add(r.first, r.count);
        }
        test::write_file(dir.file("medium.img"), medium);
        test::write_file(dir.file("copy.img"), copy);
        ASSERT_TRUE(write_ddrescue_mapfile(dir.file("copy.map"), map));

        const auto run = test::run_command("ddrescue -r1 " + shell_quoted(dir.file("medium.img")) + " " +
                                           shell_quoted(dir.file("copy.img")) + " " +
                                           shell_quoted(dir.file("copy.map")));
        ASSERT_EQ(0, run.status) << c.name << ": " << run.output;
        EXPECT_TRUE(test::read_file(dir.file("copy.img")) == medium) << c.name;
        const std::string after = [&] {
            auto bytes = test::read_file(dir.file("copy.map"));
            return std::string(bytes.begin(), bytes.end());
        }();
        EXPECT_EQ(std::vector<std::string>{"0x00000000  0x00100000  +"}, block_lines(after)) << c.name << after;
    }
}

}  // namespace
}  // namespace retrodisk::image
