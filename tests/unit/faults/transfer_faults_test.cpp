// The transfers between drives and image files, and the image tools, run against
// each fault: a read of the source or a write of the target that fails or falls
// short at a chosen byte, a full target disk, and a target that cannot store what
// it took. Each must stop at the sector where it failed, name that sector, copy
// every sector before it and write nothing after it; an HDF result keeps the
// header it was given before its first sector.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "gemdos/partition_extract.h"
#include "image/drive_to_image.h"
#include "image/hdf_header.h"
#include "image/image_to_medium.h"
#include "image/image_tools.h"
#include "image/transfer_texts.h"
#include "support/faulty_storage.h"
#include "support/sector_pattern.h"
#include "support/memory_ui.h"

namespace retrodisk::test {
namespace {

using image::TransferError;
using image::TransferKind;
using image::TransferResult;

enum class Op {
    read_raw,        // drive sectors 50..649 into a RAW image
    read_hdf,        // ... into an HDF image
    read_hdf256,     // ... into an HDF 256 image (halved)
    write_raw,       // a RAW image of 600 sectors onto a drive of 800 from sector 100
    write_hdf256,    // an HDF 256 image of 600 sectors, expanded and swapped, onto the drive
    create_hdf,      // a new HDF image of 32 x 8 x 10 = 2560 zero sectors
    convert_to_hdf,  // a RAW image of 600 sectors to HDF
    convert_to_raw,  // an HDF image of 600 sectors to RAW
    expand_hdf256,   // an HDF 256 image of 600 sectors to RAW
    swap,            // sectors 50..649 of a RAW image, swapped
};

struct Transfer {
    TransferKind kind;
    std::vector<std::uint8_t> source;  // empty for create
    std::vector<std::uint8_t> target;  // a drive's bytes; empty: a new file that grows
    image::ProgramState state;
    TransferResult (*run)(image::Storage&, image::Storage&, const image::ProgramState&, ui::Activity&);
    std::uint64_t target_offset;  // byte of the first sector written
    std::size_t target_sector;    // bytes of one written sector
    bool header;                  // the result starts with an HDF header
};

image::ProgramState range(image::ImageFormat format, std::uint32_t start, std::uint32_t count, bool swap = false) {
    image::ProgramState state;
    state.image_format = format;
    state.start_sector = start;
    state.medium_sectors = count;
    state.swap_bytes = swap;
    state.sectors_per_track = 32;
    state.heads = 8;
    state.cylinders = 10;
    return state;
}

Transfer setup(Op op) {
    using namespace image;
    const auto read = [](Storage& s, Storage& t, const ProgramState& st, ui::Activity& a) {
        return copy_drive_to_image(s, t, st, a);
    };
    const auto write = [](Storage& s, Storage& t, const ProgramState& st, ui::Activity& a) {
        return copy_image_to_medium(s, t, st, a);
    };
    const auto create = [](Storage&, Storage& t, const ProgramState& st, ui::Activity& a) {
        return write_empty_image(t, st, a);
    };
    const auto convert = [](Storage& s, Storage& t, const ProgramState& st, ui::Activity& a) {
        return copy_converted(s, t, st, a);
    };
    const auto swapped = [](Storage& s, Storage& t, const ProgramState& st, ui::Activity& a) {
        return copy_swapped(s, t, st, a);
    };
    const std::vector<std::uint8_t> drive = sector_pattern(700 * 512);
    const std::vector<std::uint8_t> old_drive(800 * 512, 0xEE);
    ProgramState hdf_source = range(hdf, 0, 600);
    hdf_source.header_offset = 128;
    ProgramState hdf256_source = range(hdf256, 0, 600);
    hdf256_source.header_offset = 128;
    switch (op) {
        case Op::read_raw: return {TransferKind::read, drive, {}, range(raw, 50, 600), read, 0, 512, false};
        case Op::read_hdf: return {TransferKind::read, drive, {}, range(hdf, 50, 600), read, 128, 512, true};
        case Op::read_hdf256: return {TransferKind::read, drive, {}, range(hdf256, 50, 600), read, 128, 256, true};
        case Op::write_raw:
            return {TransferKind::write, sector_pattern(600 * 512), old_drive, range(raw, 100, 1000), write, 100 * 512, 512, false};
        case Op::write_hdf256:
            return {TransferKind::write, sector_pattern(128 + 600 * 256), old_drive, range(hdf256, 100, 1000, true), write,
                    100 * 512, 512, false};
        case Op::create_hdf: return {TransferKind::create, {}, {}, range(hdf, 0, 0), create, 128, 512, true};
        case Op::convert_to_hdf:
            return {TransferKind::convert, sector_pattern(600 * 512), {}, range(raw, 0, 600), convert, 128, 512, true};
        case Op::convert_to_raw:
            return {TransferKind::convert, sector_pattern(128 + 600 * 512), {}, hdf_source, convert, 0, 512, false};
        case Op::expand_hdf256:
            return {TransferKind::convert, sector_pattern(128 + 600 * 256), {}, hdf256_source, convert, 0, 512, false};
        case Op::swap: return {TransferKind::swap, drive, {}, range(raw, 50, 600), swapped, 0, 512, false};
    }
    return {};
}

const char* op_name(Op op) {
    switch (op) {
        case Op::read_raw: return "read to RAW";
        case Op::read_hdf: return "read to HDF";
        case Op::read_hdf256: return "read to HDF 256";
        case Op::write_raw: return "write RAW to drive";
        case Op::write_hdf256: return "write HDF 256 swapped to drive";
        case Op::create_hdf: return "create HDF";
        case Op::convert_to_hdf: return "convert RAW to HDF";
        case Op::convert_to_raw: return "convert HDF to RAW";
        case Op::expand_hdf256: return "convert HDF 256 to RAW";
        case Op::swap: return "swap";
    }
    return "?";
}

// Byte `within` of sector s of a plain drive or RAW file, of an image with a
// header, and of an HDF 256 image.
constexpr std::uint64_t plain(std::uint64_t s, std::uint64_t within = 0) { return s * 512 + within; }
constexpr std::uint64_t behind_header(std::uint64_t s, std::uint64_t within = 0) { return 128 + s * 512 + within; }
constexpr std::uint64_t halved(std::uint64_t s, std::uint64_t within = 0) { return 128 + s * 256 + within; }

struct TransferCase {
    Op op;
    FaultKind kind;  // read faults strike the source, the others the target
    std::uint64_t at;
    TransferError error;
    std::uint64_t failed_sector;  // in the numbering of the side that failed
    std::uint32_t sectors_done;
};

constexpr auto read = TransferError::read;
constexpr auto write = TransferError::write;
constexpr auto unstored = TransferError::unstored;

const TransferCase transfer_cases[] = {
    // Drive sectors 50..305 are the first chunk, 306..561 the second, 562..649 single sectors.
    {Op::read_raw, FaultKind::read_fails, plain(100, 10), read, 100, 50},
    {Op::read_raw, FaultKind::read_short, plain(400, 300), read, 400, 350},
    {Op::read_raw, FaultKind::read_fails, plain(600), read, 600, 550},
    {Op::read_raw, FaultKind::write_fails, plain(300), write, 300, 300},
    {Op::read_raw, FaultKind::write_short, plain(300, 100), write, 300, 300},
    {Op::read_raw, FaultKind::disk_full, plain(200, 50), write, 200, 200},
    {Op::read_raw, FaultKind::flush_fails, 0, unstored, 0, 600},
    {Op::read_hdf, FaultKind::read_fails, plain(55), read, 55, 5},
    {Op::read_hdf, FaultKind::write_fails, behind_header(10), write, 10, 10},
    {Op::read_hdf, FaultKind::disk_full, 100, write, 0, 0},  // not even the header fits
    {Op::read_hdf256, FaultKind::read_short, plain(60, 1), read, 60, 10},
    {Op::read_hdf256, FaultKind::write_short, halved(300, 10), write, 300, 300},
    {Op::read_hdf256, FaultKind::disk_full, halved(300, 100), write, 300, 300},
    // Image sectors 0..511 go in chunks, 512..599 singly; drive sector 100 is the first written.
    {Op::write_raw, FaultKind::read_fails, plain(270), read, 270, 270},
    {Op::write_raw, FaultKind::read_short, plain(590, 5), read, 590, 590},
    {Op::write_raw, FaultKind::write_fails, plain(100), write, 100, 0},
    {Op::write_raw, FaultKind::write_short, plain(400, 100), write, 400, 300},
    {Op::write_raw, FaultKind::disk_full, plain(150), write, 250, 150},
    {Op::write_raw, FaultKind::flush_fails, 0, unstored, 0, 600},
    {Op::write_hdf256, FaultKind::read_short, halved(300, 7), read, 300, 300},
    {Op::write_hdf256, FaultKind::write_fails, plain(450), write, 450, 350},
    // Zeros go out in blocks of 2048 sectors.
    {Op::create_hdf, FaultKind::write_fails, behind_header(2100), write, 2100, 2100},
    {Op::create_hdf, FaultKind::disk_full, behind_header(1000, 3), write, 1000, 1000},
    {Op::create_hdf, FaultKind::disk_full, 100, write, 0, 0},
    {Op::create_hdf, FaultKind::flush_fails, 0, unstored, 0, 2560},
    {Op::convert_to_hdf, FaultKind::read_fails, plain(10), read, 10, 10},
    {Op::convert_to_hdf, FaultKind::read_short, plain(599, 1), read, 599, 599},
    {Op::convert_to_hdf, FaultKind::write_fails, behind_header(256), write, 256, 256},
    {Op::convert_to_hdf, FaultKind::disk_full, behind_header(599), write, 599, 599},
    {Op::convert_to_hdf, FaultKind::flush_fails, 0, unstored, 0, 600},
    {Op::convert_to_raw, FaultKind::read_fails, behind_header(5), read, 5, 5},
    {Op::convert_to_raw, FaultKind::write_short, plain(400, 1), write, 400, 400},
    {Op::expand_hdf256, FaultKind::read_short, halved(300, 100), read, 300, 300},
    {Op::expand_hdf256, FaultKind::disk_full, 1000, write, 1, 1},
    {Op::swap, FaultKind::read_fails, plain(60), read, 60, 10},
    {Op::swap, FaultKind::read_short, plain(75, 10), read, 75, 25},
    {Op::swap, FaultKind::write_fails, plain(0), write, 0, 0},
    {Op::swap, FaultKind::disk_full, plain(599), write, 599, 599},
    {Op::swap, FaultKind::flush_fails, 0, unstored, 0, 600},
};

FaultyStorage target_of(const Transfer& s, const Faults& faults) {
    FaultyStorage target(s.target, faults);
    if (s.target.empty()) target.allow_growth();
    return target;
}

// What the operation leaves in its target when nothing goes wrong.
const std::vector<std::uint8_t>& fault_free_result(Op op) {
    static std::map<Op, std::vector<std::uint8_t>> results;
    auto [it, added] = results.try_emplace(op);
    if (added) {
        Transfer s = setup(op);
        FaultyStorage source(s.source), target = target_of(s, {});
        ui::MemoryActivity activity;
        EXPECT_TRUE(s.run(source, target, s.state, activity).ok()) << op_name(op);
        it->second = target.bytes();
    }
    return it->second;
}

std::string expected_message(const TransferCase& c) {
    if (c.error == TransferError::unstored) return "Write error: the sectors written could not all be stored.";
    return (c.error == TransferError::read ? "Read error at sector " : "Write error at sector ") +
           std::to_string(c.failed_sector);
}

TEST(TransferFaults, EachStopsAtTheFailedSectorAndKeepsOnlyWhatItRead) {
    for (const TransferCase& c : transfer_cases) {
        SCOPED_TRACE(std::string(op_name(c.op)) + ", " + fault_name(c.kind) + " at byte " + std::to_string(c.at));
        const Transfer s = setup(c.op);
        const bool on_read = c.kind == FaultKind::read_fails || c.kind == FaultKind::read_short;
        FaultyStorage source(s.source, on_read ? fault_at(c.kind, c.at) : Faults{});
        FaultyStorage target = target_of(s, on_read ? Faults{} : fault_at(c.kind, c.at));
        ui::MemoryActivity activity;
        const TransferResult r = s.run(source, target, s.state, activity);

        EXPECT_EQ(c.error, r.error);
        EXPECT_FALSE(r.aborted);
        EXPECT_EQ(c.sectors_done, r.sectors_done);
        if (c.error != TransferError::unstored) {
            EXPECT_EQ(c.failed_sector, r.failed_sector);
        }
        const auto messages = image::result_messages(s.kind, r);
        ASSERT_EQ(1u, messages.size());
        EXPECT_EQ((ui::Message{expected_message(c), "Error", ui::Icon::error, ui::Buttons::ok}), messages[0]);
        EXPECT_TRUE(r.ran());  // the status line reports what was done

        // The sectors done are those of a run without the fault ...
        const std::vector<std::uint8_t>& whole = fault_free_result(c.op);
        const std::uint64_t done_end = s.target_offset + std::uint64_t{r.sectors_done} * s.target_sector;
        if (r.sectors_done > 0) {
            EXPECT_LE(done_end, target.bytes().size());
            EXPECT_TRUE(done_end <= target.bytes().size() &&
                        std::equal(whole.begin() + static_cast<std::ptrdiff_t>(s.target_offset),
                                   whole.begin() + static_cast<std::ptrdiff_t>(done_end),
                                   target.bytes().begin() + static_cast<std::ptrdiff_t>(s.target_offset)));
        }
        // ... and nothing lands past them: a write that failed may have put part of
        // its first sector, a read that failed puts nothing.
        const std::uint64_t untouched_from = on_read ? done_end : done_end + s.target_sector;
        EXPECT_FALSE(target.wrote_within(untouched_from, no_fault));
        EXPECT_FALSE(target.wrote_within(s.header ? 128 : 0, s.target_offset));

        // A result cut short keeps the header written before its first sector.
        if (s.header && r.header_bytes == 128) {
            const auto& out = target.bytes();
            EXPECT_TRUE(out.size() >= 128 && std::equal(whole.begin(), whole.begin() + 128, out.begin()));
        }
    }
}

// Stopped by the user at a poll: the drive transfers poll before every fifth,
// ninth ... chunk of 256 sectors, the image tools before every sector. What was
// copied before the poll is kept, as a run without the stop copies it.
TEST(TransferStops, EachKeepsWhatItCopiedBeforeThePoll) {
    struct StopCase {
        Op op;
        std::uint32_t sectors;  // in the source, all of them copied
        int abort_at_poll;
        std::uint32_t sectors_done;
    };
    const StopCase cases[] = {
        {Op::read_raw, 3000, 2, 2048},
        {Op::read_hdf256, 3000, 1, 1024},
        {Op::write_raw, 2000, 1, 1024},
        {Op::convert_to_hdf, 3000, 5, 4},
        {Op::swap, 3000, 3, 2},
    };
    for (const StopCase& c : cases) {
        SCOPED_TRACE(op_name(c.op));
        Transfer s = setup(c.op);
        s.source = sector_pattern(std::size_t{c.sectors} * 512);
        if (s.kind != TransferKind::write) s.state.start_sector = 0;  // a write's start is on the drive
        s.state.medium_sectors = c.sectors;
        if (!s.target.empty()) s.target.assign((std::size_t{s.state.start_sector} + c.sectors) * 512, 0xEE);
        FaultyStorage source(s.source), whole = target_of(s, {}), target = target_of(s, {});
        ui::MemoryActivity run_through;
        ASSERT_TRUE(s.run(source, whole, s.state, run_through).ok());

        ui::MemoryActivity activity;
        activity.abort_at_poll = c.abort_at_poll;
        const TransferResult r = s.run(source, target, s.state, activity);
        EXPECT_TRUE(r.ok());
        EXPECT_TRUE(r.aborted);
        EXPECT_EQ(c.abort_at_poll, activity.polls);
        EXPECT_EQ(c.sectors_done, r.sectors_done);
        EXPECT_FALSE(activity.waiting);
        const std::uint64_t done_end = s.target_offset + std::uint64_t{r.sectors_done} * s.target_sector;
        EXPECT_FALSE(target.wrote_within(done_end, no_fault));
        ASSERT_LE(done_end, target.bytes().size());
        EXPECT_TRUE(std::equal(whole.bytes().begin(), whole.bytes().begin() + static_cast<std::ptrdiff_t>(done_end),
                               target.bytes().begin()));  // the header of an HDF result included
        EXPECT_EQ(1, target.flushes);
    }
}

// The partition extract (sectors 100..699 of the medium into an image file).
TEST(TransferFaults, PartitionExtract) {
    using Status = gemdos::ExtractOutcome::Status;
    struct Case {
        FaultKind kind;  // read faults strike the medium, the others the image file
        std::uint64_t at;
        Status status;
        std::uint64_t failed_sector;  // of the medium, for a read
        std::uint32_t sectors_kept;
    };
    const Case cases[] = {
        {FaultKind::read_fails, plain(300, 7), Status::read_failed, 300, 200},
        {FaultKind::read_short, plain(650, 3), Status::read_failed, 650, 550},
        {FaultKind::write_fails, plain(256), Status::write_failed, 0, 256},
        {FaultKind::write_short, plain(300, 10), Status::write_failed, 0, 300},
        {FaultKind::disk_full, plain(100), Status::write_failed, 0, 100},
        {FaultKind::flush_fails, 0, Status::write_failed, 0, 600},
    };
    const std::vector<std::uint8_t> disk = sector_pattern(800 * 512);
    for (const Case& c : cases) {
        SCOPED_TRACE(fault_name(c.kind) + " at byte " + std::to_string(c.at));
        const bool on_read = c.kind == FaultKind::read_fails || c.kind == FaultKind::read_short;
        auto m = make_faulty_medium(disk, on_read ? fault_at(c.kind, c.at) : Faults{});
        FaultyStorage out({}, on_read ? Faults{} : fault_at(c.kind, c.at));
        out.allow_growth();
        const gemdos::ExtractOutcome outcome = gemdos::extract_partition(*m.medium, {100, 600}, false, out);
        EXPECT_EQ(c.status, outcome.status);
        if (on_read) {
            EXPECT_EQ(c.failed_sector, outcome.failed_sector);
        }
        const std::uint64_t kept = std::uint64_t{c.sectors_kept} * 512;
        EXPECT_LE(kept, out.bytes().size());
        EXPECT_TRUE(kept <= out.bytes().size() &&
                    std::equal(out.bytes().begin(), out.bytes().begin() + static_cast<std::ptrdiff_t>(kept),
                               disk.begin() + 100 * 512));
        EXPECT_FALSE(out.wrote_within(on_read ? kept : kept + 512, no_fault));
        EXPECT_TRUE(m.storage->writes.empty());
    }
}

}  // namespace
}  // namespace retrodisk::test
