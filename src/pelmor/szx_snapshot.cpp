#include "pelmor/szx_snapshot.h"

#include <libspectrum.h>

#include <algorithm>
#include <memory>

#include "image/byte_order.h"
#include "pelmor/zx_file_library.h"
#include "pelmor/z80_snapshot.h"

namespace retrodisk::pelmor {

namespace {

struct SnapFree {
    void operator()(libspectrum_snap* snap) const { libspectrum_snap_free(snap); }
};

// The name a refusal gives the machine, worded as for .z80 snapshots.
std::string machine_name(libspectrum_machine machine) {
    switch (machine) {
    case LIBSPECTRUM_MACHINE_128: return "ZX Spectrum 128K";
    case LIBSPECTRUM_MACHINE_128E: return "ZX Spectrum 128Ke";
    case LIBSPECTRUM_MACHINE_PLUS2: return "ZX Spectrum +2";
    case LIBSPECTRUM_MACHINE_PLUS2A: return "ZX Spectrum +2A";
    case LIBSPECTRUM_MACHINE_PLUS3: return "ZX Spectrum +3";
    case LIBSPECTRUM_MACHINE_PLUS3E: return "ZX Spectrum +3e";
    case LIBSPECTRUM_MACHINE_SCORP: return "Scorpion ZS 256";
    default: return libspectrum_machine_name(machine);
    }
}

// A version 3 .z80 of 48K hardware holding the snapshot's registers and its
// three RAM pages stored uncompressed: banks 5, 2 and 0 at 16384, 32768 and
// 49152 are the .z80 pages 8, 4 and 5. A 16K snapshot has only bank 5.
std::vector<std::uint8_t> as_z80(libspectrum_snap* snap, bool is_16k) {
    std::vector<std::uint8_t> z80(32 + 54);
    z80[0] = libspectrum_snap_a(snap);
    z80[1] = libspectrum_snap_f(snap);
    put_le16(&z80[2], libspectrum_snap_bc(snap));
    put_le16(&z80[4], libspectrum_snap_hl(snap));
    // bytes 6 and 7 (PC) stay 0: the PC is at 32 in version 3
    put_le16(&z80[8], libspectrum_snap_sp(snap));
    z80[10] = libspectrum_snap_i(snap);
    const std::uint8_t r = libspectrum_snap_r(snap);
    z80[11] = r & 0x7F;
    z80[12] = static_cast<std::uint8_t>((r >> 7) | ((libspectrum_snap_out_ula(snap) & 0x07) << 1));
    put_le16(&z80[13], libspectrum_snap_de(snap));
    put_le16(&z80[15], libspectrum_snap_bc_(snap));
    put_le16(&z80[17], libspectrum_snap_de_(snap));
    put_le16(&z80[19], libspectrum_snap_hl_(snap));
    z80[21] = libspectrum_snap_a_(snap);
    z80[22] = libspectrum_snap_f_(snap);
    put_le16(&z80[23], libspectrum_snap_iy(snap));
    put_le16(&z80[25], libspectrum_snap_ix(snap));
    z80[27] = libspectrum_snap_iff1(snap) ? 1 : 0;
    z80[28] = libspectrum_snap_iff2(snap) ? 1 : 0;
    z80[29] = libspectrum_snap_im(snap) & 0x03;
    z80[30] = 54;
    put_le16(&z80[32], libspectrum_snap_pc(snap));
    z80[34] = 0;                     // 48K
    z80[37] = is_16k ? 0x80 : 0x00;  // modified hardware: 16K
    const std::pair<int, std::uint8_t> pages[] = {{5, 8}, {2, 4}, {0, 5}};
    for (const auto& [bank, page] : pages) {
        const std::uint8_t* ram = libspectrum_snap_pages(snap, bank);
        if (!ram) continue;
        z80.insert(z80.end(), {0xFF, 0xFF, page});
        z80.insert(z80.end(), ram, ram + z80_page_size);
    }
    return z80;
}

}  // namespace

Conversion convert_szx(std::span<const std::uint8_t> file, const ZxName& base_name) {
    Conversion result;
    std::unique_ptr<libspectrum_snap, SnapFree> snap(zx_file_library_ready() ? libspectrum_snap_alloc() : nullptr);
    if (!snap || libspectrum_snap_read(snap.get(), file.data(), file.size(), LIBSPECTRUM_ID_SNAPSHOT_SZX, nullptr) !=
                     LIBSPECTRUM_ERROR_NONE) {
        result.error = ConvertError::szx_format;
        return result;
    }
    const libspectrum_machine machine = libspectrum_snap_machine(snap.get());
    const bool is_16k = machine == LIBSPECTRUM_MACHINE_16;
    // A Timex TC2048 keeps the 48K machine's RAM at the same addresses.
    if (!is_16k && machine != LIBSPECTRUM_MACHINE_48 && machine != LIBSPECTRUM_MACHINE_48_NTSC &&
        machine != LIBSPECTRUM_MACHINE_TC2048) {
        result.error = ConvertError::not_48k_snapshot;
        result.detail = machine_name(machine);
        return result;
    }
    result = convert_z80(as_z80(snap.get(), is_16k), base_name);
    // A RAM bank missing from the file is a fault of the .szx, not of a .z80.
    if (result.error == ConvertError::z80_format) result.error = ConvertError::szx_format;
    return result;
}

}  // namespace retrodisk::pelmor
