// The snapshot register block: 24 bytes on a snapshot's own stack at
// snapshot_sp, in the order the Spectrum pops them when it resumes the snapshot.
// The two bytes below it hold the stack marker 'L', ':'.
#pragma once

#include <cstddef>
#include <cstdint>

namespace retrodisk::pelmor::snapshot_block {

constexpr std::size_t size = 24;
constexpr std::size_t iy = 0;        // low, high
constexpr std::size_t ix = 2;
constexpr std::size_t hl_alt = 4;    // L', H'
constexpr std::size_t de_alt = 6;    // E', D'
constexpr std::size_t bc_alt = 8;    // C', B'
constexpr std::size_t hl = 10;
constexpr std::size_t de = 12;
constexpr std::size_t bc = 14;
constexpr std::size_t af_alt = 16;   // F', A'
constexpr std::size_t interrupts = 18;  // 0xFF enabled, 0x00 disabled (bit 2 is the enable bit)
constexpr std::size_t i = 19;
constexpr std::size_t af = 20;       // F, A
constexpr std::size_t pc = 22;

constexpr std::uint8_t marker_l = 'L';  // at snapshot_sp - 2
constexpr std::uint8_t marker_colon = ':';  // at snapshot_sp - 1

// The 48 KB RAM image of a snapshot starts at this address.
constexpr std::uint32_t ram_start = 0x4000;
constexpr std::uint32_t ram_size = 49152;

// True when the whole block lies inside the RAM image.
constexpr bool inside_ram(std::uint32_t snapshot_sp) {
    return snapshot_sp >= ram_start && snapshot_sp + size <= ram_start + ram_size;
}

}  // namespace retrodisk::pelmor::snapshot_block
