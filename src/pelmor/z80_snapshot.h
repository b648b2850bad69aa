// A .z80 snapshot of version 1 (30-byte header, 48K RAM, maybe compressed) or
// version 2/3 (longer header, then 16K pages, each compressed or stored as it
// is). Only snapshots of 48K hardware are taken, and of them the three pages
// of RAM: page 8 at 16384, 4 at 32768, 5 at 49152. A file whose RAM is not
// all there (a cut download, a page missing) is refused.
#pragma once

#include "pelmor/zx_conversion.h"

namespace retrodisk::pelmor {

// The largest .z80 file the import takes: a 48K snapshot of version 3 with the
// 55-byte additional header and its three pages stored uncompressed. A
// compressed page is never longer than the page itself, and version 1 holds
// 30 + 49152 bytes at most.
constexpr std::size_t z80_page_size = 16384;
constexpr std::size_t max_z80_size = 32 + 55 + 3 * (3 + z80_page_size);  // 49248

struct RleResult {
    std::size_t consumed = 0;  // input bytes used
    std::size_t produced = 0;  // output bytes written
};

// Expands .z80 run-length data (ED ED count value; any other byte, and ED with a
// byte other than ED, as it is) into out until out is full or the input ends;
// a run that would pass the end of out is cut there.
RleResult expand_z80_rle(std::span<const std::uint8_t> in, std::span<std::uint8_t> out);

Conversion convert_z80(std::span<const std::uint8_t> file, const ZxName& base_name);

}  // namespace retrodisk::pelmor
