// Finding the sectors per cylinder a Pelmor disk was laid out with: the product
// P at which the first sectors of areas A, B and C hold their catalogue headers.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "pelmor/pelmor_disk.h"

namespace retrodisk::pelmor {

constexpr std::uint32_t first_guess = 32;
constexpr std::uint32_t last_guess = 4095;

// True when the first sectors of areas A, B and C hold their catalogue headers
// with P sectors per cylinder.
bool catalogue_headers_at(image::Medium& medium, const AreaTable& table, std::uint32_t p);

// Tries P = 32 .. 4095 in turn (each announced to candidate); a read that fails
// counts as a miss. Nothing when no P fits.
std::optional<std::uint32_t> guess_cylinder_sectors(image::Medium& medium, const AreaTable& table,
                                                    const std::function<void(std::uint32_t)>& candidate);

// The geometry a product stands for: 17 sectors per track when P is a multiple
// of 17, else 32 when a multiple of 32; otherwise the state keeps its own. Sets
// geometry_guessed either way.
void take_guessed_geometry(image::ProgramState& state, std::uint32_t p);

// The found product as a whole geometry, for the commands that take the guess
// without asking: as take_guessed_geometry, else one head of P sectors; the
// cylinders are those the medium holds.
void take_found_geometry(image::ProgramState& state, std::uint32_t p);

}  // namespace retrodisk::pelmor
