// Opening an image file and recognising what it holds: the first input byte
// chooses RAW, HDF or HDF 256, the rest is the file.
#include "fuzz_input.h"
#include "image/recognition.h"

using namespace retrodisk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    image::ProgramState state;
    state.image_format = static_cast<image::ImageFormat>(in.byte() % 3);
    fuzz::MemoryFile file(in.rest_data(), in.rest_size());
    image::ImageOpen opened = image::open_image_file(state, file.path());
    fuzz::check(opened.opened);
    const std::int32_t t = state.medium_type;
    fuzz::check(t == 0 || t == 1 || t == 4 || t == 11 || t == 13);
    fuzz::check(state.header_offset >= 0);
    fuzz::check(state.drive_number == image::image_file);
    return 0;
}
