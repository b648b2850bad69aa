// Recognition of sector 0 as read from a drive.
#include <array>

#include "fuzz_input.h"
#include "image/recognition.h"

using namespace retrodisk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    std::array<std::uint8_t, 512> sector{};
    // An input shorter than 512 bytes leaves the rest of the sector zero, because byte() returns 0
    // past the end; with 600 bytes, the last 88 are never read.
    for (auto& b : sector) b = in.byte();
    image::ProgramState state;
    image::Recognition r = image::recognize_drive_sector(state, sector.data());
    const std::int32_t t = state.medium_type;
    fuzz::check(t == 0 || t == 1 || t == 4 || t == 11 || t == 13);
    fuzz::check(!r.holds.empty() && r.holds.size() <= 32);
    return 0;
}
