/*
 * Covers how a drive's use is found and told to the user. Sample kernel tables go through the
 * mount and swap parsers, drive_use is asked about paths that are no drives, and hand-built uses
 * are turned into the refusal text and the marker of a drive row. No real drive or mount is
 * needed, since the parsers take text and the text functions take plain values.
 */
#include "platform/drive_use.h"

#include <gtest/gtest.h>

#include "image/drive_list.h"
#include "image/drive_use_texts.h"
#include "support/temp_dir.h"

namespace retrodisk::platform {
namespace {

// Lines as the kernel writes them: optional fields before " - ", octal escapes,
// a btrfs root with an anonymous device number, a bind mount of one device twice.
constexpr const char* sample_mountinfo =
    "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw,discard\n"
    "21 27 0:20 / /proc rw,relatime - proc proc rw\n"
    "101 27 8:17 / /media/user/CARD\\040ONE rw,nosuid shared:54 master:1 - vfat /dev/sdb1 rw,fmask=0022\n"
    "102 27 8:17 /sub /srv/bind rw shared:54 - vfat /dev/sdb1 rw\n"
    "103 27 0:45 / /mnt/root rw - btrfs /dev/nvme0n1p2 rw\n"
    "garbage line\n"
    "104 27 x:1 / /bad rw - ext4 /dev/x rw\n";

// Seven lines give five mounts in their order: the garbage line and the one with device x:1 are
// dropped without stopping the parse. The source is found after " - ", whether no optional field
// comes before it, as for /dev/vda, or two, as for /dev/sdb1. "\040" is octal for 32, a space.
TEST(Mountinfo, DeviceNumbersMountPointsAndSources) {
    auto mounts = parse_mountinfo(sample_mountinfo);
    ASSERT_EQ(5u, mounts.size());
    EXPECT_EQ((DeviceNumber{254, 0}), mounts[0].device);
    EXPECT_EQ("/", mounts[0].mount_point);
    EXPECT_EQ("/dev/vda", mounts[0].source);
    EXPECT_EQ((DeviceNumber{8, 17}), mounts[2].device);
    EXPECT_EQ("/media/user/CARD ONE", mounts[2].mount_point);
    EXPECT_EQ("/dev/sdb1", mounts[2].source);
    EXPECT_EQ("/srv/bind", mounts[3].mount_point);
    // Major number 0 belongs to no block device, so only the source ties this mount to its
    // partition.
    EXPECT_EQ((DeviceNumber{0, 45}), mounts[4].device);
    EXPECT_EQ("/dev/nvme0n1p2", mounts[4].source);
}

// Only the first column is kept, whether tabs or spaces pad it, and its octal escapes are decoded
// as in the mount table. A table with just the header gives an empty list.
TEST(Swaps, PathsWithoutTheHeader) {
    auto swaps = parse_swaps(
        "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n"
        "/dev/sdb2                               partition\t1048572\t\t0\t\t-2\n"
        "/swap\\040file                          file\t\t524284\t\t0\t\t-3\n");
    EXPECT_EQ((std::vector<std::string>{"/dev/sdb2", "/swap file"}), swaps);
    EXPECT_TRUE(parse_swaps("Filename Type Size Used Priority\n").empty());
}

TEST(DriveUse, FilesAndMissingPathsAreHeldByNothing) {
    test::TempDir dir;
    test::write_file(dir.file("card.img"), std::vector<std::uint8_t>(512));
    for (const std::string& path : {dir.file("card.img"), dir.file("absent"), std::string()}) {
        DriveUse use = drive_use(path);
        EXPECT_FALSE(use.mounted()) << path;
        EXPECT_FALSE(use.holds_system) << path;
        EXPECT_FALSE(is_partition(path)) << path;
    }
}

// The braces hold mount points, swap areas and the system flag. Several mount points are joined by
// commas with "and" before the last, and the advice names just the steps that apply. With both
// lists empty the text blames another program.
TEST(DriveUseTexts, NameWhatHoldsTheDrive) {
    EXPECT_EQ("Drive in use: /dev/loop3 is mounted on /mnt/card. Unmount it first.",
              image::drive_in_use_text("/dev/loop3", {{"/mnt/card"}, {}, false}));
    EXPECT_EQ("Drive in use: /dev/sdb is mounted on /a, /b and /c. Unmount it first.",
              image::drive_in_use_text("/dev/sdb", {{"/a", "/b", "/c"}, {}, false}));
    EXPECT_EQ("Drive in use: /dev/sdb is used as swap (/dev/sdb2). Turn its swap off first.",
              image::drive_in_use_text("/dev/sdb", {{}, {"/dev/sdb2"}, false}));
    EXPECT_EQ("Drive in use: /dev/sdb is mounted on /a and used as swap (/dev/sdb2). "
              "Unmount it and turn its swap off first.",
              image::drive_in_use_text("/dev/sdb", {{"/a"}, {"/dev/sdb2"}, false}));
    EXPECT_EQ("Drive in use: /dev/sdb is held by another program.", image::drive_in_use_text("/dev/sdb", {}));
}

TEST(DriveUseTexts, RowMarkerComesLast) {
    image::DriveProbe probe;
    probe.sized = true;
    probe.removable = true;
    // 3963904 / 2048 = 1935.5, so the row rounds megabytes down.
    probe.sectors = 3963904;
    probe.use_marker = image::drive_use_marker({{"/mnt"}, {}, false});
    EXPECT_EQ("2: Removable, 3963904 sectors = 1935 MB (mounted)", image::drive_row(2, probe));
    // The system flag wins over the mount point: the row says (system), not (mounted).
    probe.use_marker = image::drive_use_marker({{"/"}, {}, true});
    EXPECT_EQ("2: Removable, 3963904 sectors = 1935 MB (system)", image::drive_row(2, probe));
    // A probe left at its defaults shows dashes in place of kind and size, and no marker.
    EXPECT_EQ("5:  - - - -", image::drive_row(5, {}));
}

}  // namespace
}  // namespace retrodisk::platform
