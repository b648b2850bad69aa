/*
 * Compares the checksum file with the real sha256sum tool: first the exact text of a line, then
 * whether the tool accepts the file and notices a changed image.
 */
#include "image/checksum_file.h"

#include <gtest/gtest.h>

#include "support/shell.h"
#include "support/temp_dir.h"

namespace retrodisk::image {
namespace {

using test::run_command;
using test::shell_quoted;

// A backslash or newline in the name is escaped, and a leading backslash on the line tells the
// tool to undo that.
TEST(ChecksumFile, LineAsSha256sumWritesIt) {
    const std::string hash(64, 'a');
    EXPECT_EQ(hash + "  card.img\n", checksum_line(hash, "card.img"));
    EXPECT_EQ("\\" + hash + "  a\\\\b\\nc.img\n", checksum_line(hash, "a\\b\nc.img"));
}

TEST(ChecksumFile, PassesSha256sumCheck) {
    for (const std::string name : {"card.img", "with space.hdf", "back\\slash.img", "new\nline.img"}) {
        test::TempDir dir;
        test::write_file(dir.file(name), {1, 2, 3, 4, 5});
        // The digest as sha256sum computes it; the file written by us.
        const auto sum = run_command("cd " + shell_quoted(dir.path().string()) + " && sha256sum -- " +
                                     shell_quoted(name));
        ASSERT_EQ(0, sum.status) << sum.output;
        // For an escaped name the tool's own output starts with that backslash, so the 64 digits
        // begin one character later.
        const std::string digest = sum.output.substr(sum.output[0] == '\\' ? 1 : 0, 64);
        // The name is stored without its folder, which is why the check has to run inside that
        // folder.
        ASSERT_TRUE(write_checksum_file(dir.file("card.sha256"), digest, name));
        const auto check = run_command("cd " + shell_quoted(dir.path().string()) + " && sha256sum -c card.sha256");
        EXPECT_EQ(0, check.status) << name << ": " << check.output;
        EXPECT_NE(std::string::npos, check.output.find(": OK")) << check.output;

        // A changed image fails the check.
        test::write_file(dir.file(name), {1, 2, 3, 4, 6});
        EXPECT_NE(0, run_command("cd " + shell_quoted(dir.path().string()) + " && sha256sum -c card.sha256").status);
    }
}

// A missing parent folder is reported as failure.
TEST(ChecksumFile, UnwritablePlaceFails) {
    test::TempDir dir;
    EXPECT_FALSE(write_checksum_file(dir.file("missing/card.sha256"), std::string(64, '0'), "card.img"));
}

}  // namespace
}  // namespace retrodisk::image
