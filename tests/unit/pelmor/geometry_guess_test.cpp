/*
 * Checks that the sectors-per-cylinder product of a disk can be recovered from the disk alone. The
 * helper initializes an in-memory medium with a known geometry, reads the area table back with a
 * fresh state, and lets the search run over the medium and that table. The fresh state matters: it
 * receives the image format but not the geometry, so a hit cannot be borrowed from the writing
 * side. A found product is then split into sectors per track and heads.
 */
#include "pelmor/geometry_guess.h"

#include <gtest/gtest.h>

#include "image/storage.h"
#include "pelmor/area_layout.h"
#include "pelmor/disk_initializer.h"
#include "pelmor/pelmor_medium.h"

namespace retrodisk::pelmor {
namespace {

struct Guess {
    std::optional<std::uint32_t> found;
    std::uint32_t candidates = 0;
    std::uint32_t last_candidate = 0;
    image::ProgramState state;
};

// A disk written by the initializer with the given geometry, then guessed with
// the geometry the program started with (32 x 8).
Guess guess_initialized(std::int32_t spt, std::int32_t heads, image::ImageFormat format, bool big = false) {
    image::ProgramState state;
    state.image_format = format;
    state.sectors_per_track = spt;
    state.heads = heads;
    state.cylinders = 40;
    AreaLayout layout = proposed_layout(state);
    if (big) set_big_sectors(layout, state, true);
    image::SectorLayout sectors = pelmor_layout(state);
    image::Medium medium(std::make_unique<image::MemoryStorage>(), sectors);
    EXPECT_TRUE(write_new_disk(medium, layout).ok);

    Guess g;
    g.state.image_format = format;
    AreaTable table;
    EXPECT_TRUE(read_area_table(medium, g.state, table));
    g.found = guess_cylinder_sectors(medium, table, [&g](std::uint32_t p) {
        ++g.candidates;
        g.last_candidate = p;
    });
    if (g.found) take_guessed_geometry(g.state, *g.found);
    return g;
}

TEST(GuessGeometry, FindsTheProductAndSplitsIt) {
    struct Case {
        std::int32_t spt, heads;
        image::ImageFormat format;
        std::uint32_t p;
        std::int32_t want_spt, want_heads;
    };
    // A product divisible by 17 is expected as 17 sectors per track, otherwise one divisible by 32
    // as 32: 68 / 17 gives 4 heads, 256 / 32 gives 8. 1008 leaves 5 and 16 over, so only the
    // product is reported.
    const Case cases[] = {
        {17, 4, image::raw, 68, 17, 4},
        {32, 8, image::raw, 256, 32, 8},
        {32, 17, image::hdf256, 544, 17, 32},   // a multiple of both: 17 wins
        {63, 16, image::raw, 1008, 32, 8},      // neither: the geometry stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.p);
        Guess g = guess_initialized(c.spt, c.heads, c.format);
        ASSERT_TRUE(g.found.has_value());
        EXPECT_EQ(c.p, *g.found);
        // For 68 the callback runs 37 times, for 32 through 68, so the search stops at the hit.
        EXPECT_EQ(c.p - 31, g.candidates);  // every product from 32 on was announced
        EXPECT_TRUE(g.state.geometry_guessed);
        EXPECT_EQ(c.want_spt, g.state.sectors_per_track);
        EXPECT_EQ(c.want_heads, g.state.heads);
    }
}

TEST(GuessGeometry, BigSectorsDiskIsFoundAt256) {
    // "Big sectors" lays the disk out as 32 x 8
    Guess g = guess_initialized(63, 16, image::hdf256, true);
    ASSERT_TRUE(g.found.has_value());
    EXPECT_EQ(256u, *g.found);
}

TEST(GuessGeometry, NotAPelmorDisk) {
    image::ProgramState state;
    // 64 zeroed sectors are enough for the table to be read, so the failure below comes from the
    // search itself.
    image::Medium medium(std::make_unique<image::MemoryStorage>(std::vector<std::uint8_t>(512 * 64, 0)),
                         pelmor_layout(state));
    AreaTable table;
    ASSERT_TRUE(read_area_table(medium, state, table));
    std::uint32_t last = 0;
    EXPECT_FALSE(guess_cylinder_sectors(medium, table, [&last](std::uint32_t p) { last = p; }).has_value());
    EXPECT_EQ(4095u, last);
}

}  // namespace
}  // namespace retrodisk::pelmor
