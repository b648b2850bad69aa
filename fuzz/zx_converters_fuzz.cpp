// Every ZX Spectrum converter of the import on an arbitrary PC file, and the
// .z80 run-length expansion into an output of any size, and the .tzx and .szx
// readers (through libspectrum). Input: a byte choosing the converter (and for
// the expansion two bytes of output size), then the file.
#include "fuzz_input.h"
#include "pelmor/binary_file.h"
#include "pelmor/scr_screen.h"
#include "pelmor/sna_snapshot.h"
#include "pelmor/szx_snapshot.h"
#include "pelmor/tape_file.h"
#include "pelmor/tzx_tape.h"
#include "pelmor/z80_snapshot.h"

using namespace retrodisk;

namespace {

void check_converted(const pelmor::Conversion& c) {
    if (!c.ok()) return;
    fuzz::check(c.file.data.size() == pelmor::data_image_size);
    fuzz::check(c.file.byte_count <= pelmor::data_image_size);
}

// Every block of a .tap, as the import takes them.
void read_tape(const std::vector<std::uint8_t>& file) {
    std::uint8_t counter = 0;
    pelmor::HeaderlessNaming naming{"Block", counter, pelmor::padded_name("fuzz")};
    std::size_t position = 0;
    while (position < file.size()) {
        const std::size_t before = position;
        pelmor::Conversion c = pelmor::next_tape_block(file, position, naming);
        check_converted(c);
        if (!c.ok()) break;
        fuzz::check(position > before && position <= file.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    const std::uint8_t which = in.byte() % 8;
    const pelmor::ZxName name = pelmor::padded_name("fuzz");
    if (which == 5) {
        const std::size_t out_size = static_cast<std::size_t>(in.byte()) << 8 | in.byte();
        std::vector<std::uint8_t> out(out_size);
        std::vector<std::uint8_t> file = in.rest();
        pelmor::RleResult r = pelmor::expand_z80_rle(file, out);
        fuzz::check(r.consumed <= file.size() && r.produced <= out.size());
        return 0;
    }
    // An exact copy, so that reading past the file's end is caught.
    const std::vector<std::uint8_t> file = in.rest();
    switch (which) {
        case 0: check_converted(pelmor::convert_scr(file, name)); break;
        case 1: check_converted(pelmor::convert_sna(file, name)); break;
        case 2: check_converted(pelmor::convert_z80(file, name)); break;
        case 3: check_converted(pelmor::convert_bin(file, name)); break;
        case 4: read_tape(file); break;
        case 6: {
            pelmor::TapeFromTzx t = pelmor::tzx_to_tap(file);
            fuzz::check(t.error == pelmor::ConvertError::none || t.tap.empty());
            if (t.error == pelmor::ConvertError::none) read_tape(t.tap);
            break;
        }
        case 7: check_converted(pelmor::convert_szx(file, name)); break;
    }
    return 0;
}
