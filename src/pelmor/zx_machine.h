// The machine a snapshot was taken on. Only snapshots of a 48K Spectrum (or a
// 16K one, whose RAM a 48K machine holds) can be stored: a 128K machine keeps
// its RAM in banks that the 48K image cannot hold, and a snapshot of one
// imported as 48K would run the wrong program.
#pragma once

#include <cstdint>
#include <string>

namespace retrodisk::pelmor {

struct SnapshotMachine {
    bool fits_48k = false;
    bool ram_16k = false;  // a 16K machine: its snapshot holds page 8 only
    std::string name;      // as the refusal names it
};

// The machine of a .z80 of version 2 or 3, from its hardware-mode byte (34),
// which version 2 (additional header of 23 bytes) and version 3 (54 or 55)
// number differently, and the modified-hardware bit (bit 7 of byte 37), which
// turns a 48K into a 16K, a 128K into a +2 and a +3 into a +2A. A Timex
// TC2048 has the 48K machine's RAM at the same addresses and is taken as one.
SnapshotMachine z80_machine(std::uint8_t additional_header_length, std::uint8_t mode, bool modified);

// The refusal's text for a machine that does not fit: "Not a 48K snapshot (ZX Spectrum 128K)!"
std::string not_48k_text(const std::string& machine);

}  // namespace retrodisk::pelmor
