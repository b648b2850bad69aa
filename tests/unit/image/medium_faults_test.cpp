// The sector layer reports every failed or short transfer of its storage, in
// each layout, so that no filesystem above it works on data that was not moved.
#include <gtest/gtest.h>

#include "support/faulty_storage.h"

namespace retrodisk::test {
namespace {

using image::SectorLayout;

TEST(MediumFaults, EveryFaultInsideATransferFailsIt) {
    const SectorLayout layouts[] = {{0, 512, false, false}, {128, 512, false, true}, {128, 256, false, false},
                                    {0, 256, true, false}, {0, 256, true, true}};
    for (const SectorLayout& layout : layouts) {
        const std::uint64_t stored = layout.stored_size();
        for (FaultKind kind : all_fault_kinds) {
            for (std::uint64_t sector : {0u, 2u, 3u}) {
                // The fault strikes in the middle of `sector` of a transfer of sectors 0..3.
                const std::uint64_t at = sector_byte(sector, stored, layout.base_offset) + stored / 2;
                const bool on_read = kind == FaultKind::read_fails || kind == FaultKind::read_short;
                // A full disk takes the bytes before the fault, counted from the first write.
                const std::uint64_t where = kind == FaultKind::disk_full ? at - layout.base_offset : at;
                auto m = make_faulty_medium(std::vector<std::uint8_t>(layout.base_offset + 8 * stored),
                                            fault_at(kind, where), layout);
                std::vector<std::uint8_t> buffer(4 * layout.sector_size, 0x5A);
                const bool ok = on_read ? m.medium->read_sectors(0, 4, buffer.data())
                                        : m.medium->write_sectors(0, 4, buffer.data());
                EXPECT_FALSE(ok) << fault_name(kind) << " at sector " << sector << ", sector size "
                                 << layout.sector_size << ", base " << layout.base_offset;
                // The same fault beyond the transfer leaves it whole.
                auto later = make_faulty_medium(std::vector<std::uint8_t>(layout.base_offset + 8 * stored),
                                                fault_at(kind, where + 4 * stored), layout);
                const bool later_ok = on_read ? later.medium->read_sectors(0, 4, buffer.data())
                                              : later.medium->write_sectors(0, 4, buffer.data());
                EXPECT_TRUE(later_ok) << fault_name(kind) << " beyond the transfer";
            }
        }
    }
}

TEST(FaultyStorage, RecordsWhatWasWrittenWhere) {
    FaultyStorage s(std::vector<std::uint8_t>(4096), fault_at(FaultKind::write_short, 1000));
    std::vector<std::uint8_t> data(512, 1);
    EXPECT_EQ(512u, s.write_at(0, data.data(), 512));
    EXPECT_EQ(488u, s.write_at(512, data.data(), 512));  // stops at the fault byte
    EXPECT_EQ(196u, s.write_at(3900, data.data(), 512));  // a fixed-size medium does not grow
    EXPECT_EQ(4096u, s.bytes().size());
    EXPECT_TRUE(s.wrote_within(999, 1000));
    EXPECT_FALSE(s.wrote_within(1000, 3900));
    EXPECT_EQ(2, s.failed_writes);
    EXPECT_EQ(1196u, s.bytes_written());
}

}  // namespace
}  // namespace retrodisk::test
