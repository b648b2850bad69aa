/*
 * Looks up a hardware-mode byte in the table for its header version, giving a family and a name.
 * z80_machine then decides from the family and the modified flag whether the snapshot fits a 48K
 * image.
 */
#include "pelmor/zx_machine.h"

namespace retrodisk::pelmor {

namespace {

// timex48 is kept apart from spectrum48 so that the modified flag does not turn a TC2048 into a
// 16K machine.
enum class Family { spectrum48, timex48, spectrum128, plus3, other };

struct Mode {
    Family family;
    const char* name;
};

Mode version2_mode(std::uint8_t mode) {
    switch (mode) {
    case 0:
    case 1: return {Family::spectrum48, "ZX Spectrum 48K"};
    case 2: return {Family::other, "ZX Spectrum 48K with SamRam"};
    case 3:
    case 4: return {Family::spectrum128, "ZX Spectrum 128K"};
    default: return {Family::other, nullptr};
    }
}

// Needs its own table because numbers shift between versions: mode 3 is a 48K machine here but a
// 128K one in version 2.
Mode version3_mode(std::uint8_t mode) {
    switch (mode) {
    case 0:
    case 1:
    case 3: return {Family::spectrum48, "ZX Spectrum 48K"};
    case 2: return {Family::other, "ZX Spectrum 48K with SamRam"};
    case 4:
    case 5:
    case 6: return {Family::spectrum128, "ZX Spectrum 128K"};
    case 7:
    case 8: return {Family::plus3, "ZX Spectrum +3"};
    case 9: return {Family::other, "Pentagon 128K"};
    case 10: return {Family::other, "Scorpion ZS 256"};
    case 11: return {Family::other, "Didaktik Kompakt"};
    case 12: return {Family::other, "ZX Spectrum +2"};
    case 13: return {Family::other, "ZX Spectrum +2A"};
    case 14: return {Family::timex48, "Timex TC2048"};
    case 15: return {Family::other, "Timex TC2068"};
    case 128: return {Family::other, "Timex TS2068"};
    default: return {Family::other, nullptr};
    }
}

}  // namespace

SnapshotMachine z80_machine(std::uint8_t additional_header_length, std::uint8_t mode, bool modified) {
    const Mode m = additional_header_length == 23 ? version2_mode(mode) : version3_mode(mode);
    // A null name marks an unlisted mode. It has to be caught before the returns below, which
    // would build a std::string from it.
    if (!m.name) return {false, false, "unknown machine, hardware mode " + std::to_string(mode)};
    // Length 54, mode 4 and the flag set give a refused "ZX Spectrum +2". Families with no
    // modified form leave the switch and are treated as unmodified.
    if (modified) {
        switch (m.family) {
        case Family::spectrum48: return {true, true, "ZX Spectrum 16K"};
        case Family::spectrum128: return {false, false, "ZX Spectrum +2"};
        case Family::plus3: return {false, false, "ZX Spectrum +2A"};
        case Family::timex48:
        case Family::other: break;
        }
    }
    return {m.family == Family::spectrum48 || m.family == Family::timex48, false, m.name};
}

std::string not_48k_text(const std::string& machine) {
    return "Not a 48K snapshot (" + machine + ")!";
}

}  // namespace retrodisk::pelmor
