/*
 * Copies each register from the block in the RAM image to its place in the .z80 header, and
 * derives SP, the IFF1 byte and the interrupt mode.
 */
#include "pelmor/z80_export.h"

#include "pelmor/snapshot_registers.h"

namespace retrodisk::pelmor {

std::array<std::uint8_t, z80_header_size> z80_header_from_block(std::span<const std::uint8_t> ram,
                                                                std::uint16_t snapshot_sp) {
    namespace b = snapshot_block;
    std::array<std::uint8_t, z80_header_size> h{};
    // Must come before the pointer is formed below; a failed check yields an all-zero header.
    if (!b::inside_ram(snapshot_sp) || ram.size() < b::ram_size) return h;
    const std::uint8_t* block = ram.data() + (snapshot_sp - b::ram_start);
    // SP as it stands once the block has been popped. The sum is kept in 32 bits, and a block
    // ending at the top of memory (65536) is written as SP 0.
    const std::uint32_t sp = snapshot_sp + b::size;
    h[0] = block[b::af + 1];  // A
    h[1] = block[b::af];      // F
    h[2] = block[b::bc];
    h[3] = block[b::bc + 1];
    h[4] = block[b::hl];
    h[5] = block[b::hl + 1];
    h[6] = block[b::pc];
    h[7] = block[b::pc + 1];
    h[8] = static_cast<std::uint8_t>(sp);
    h[9] = static_cast<std::uint8_t>(sp >> 8);
    h[10] = block[b::i];
    h[11] = 0x37;  // R is not kept
    h[12] = 0x0E;  // border 7, R bit 7 clear, not compressed
    h[13] = block[b::de];
    h[14] = block[b::de + 1];
    h[15] = block[b::bc_alt];
    h[16] = block[b::bc_alt + 1];
    h[17] = block[b::de_alt];
    h[18] = block[b::de_alt + 1];
    h[19] = block[b::hl_alt];
    h[20] = block[b::hl_alt + 1];
    h[21] = block[b::af_alt + 1];  // A'
    h[22] = block[b::af_alt];      // F'
    h[23] = block[b::iy];
    h[24] = block[b::iy + 1];
    h[25] = block[b::ix];
    h[26] = block[b::ix + 1];
    // Only bit 2 counts: 0x04 gives 0xFF, 0xFB gives 0x00.
    h[27] = (block[b::interrupts] & 0x04) ? 0xFF : 0x00;  // IFF1
    h[28] = block[b::interrupts];                         // IFF2 as stored
    // The mode is inferred from I, as 0x3F is the value the Spectrum ROM uses with mode 1.
    h[29] = block[b::i] == 0x3F ? 1 : 2;                  // interrupt mode
    return h;
}

}  // namespace retrodisk::pelmor
