// The HDF header of an image file: any 128 bytes and any file size.
#include <array>

#include "fuzz_input.h"
#include "image/hdf_header.h"

using namespace retrodisk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    // The file size: 40 bits of the input, up to 1 TiB, past every 32-bit boundary.
    const std::int64_t file_size = static_cast<std::int64_t>(static_cast<std::uint64_t>(in.u32()) << 8 | in.byte());
    std::array<std::uint8_t, image::hdf_header_size> header{};
    for (auto& b : header) b = in.byte();
    const image::HdfInfo info = image::read_hdf_header(header.data(), file_size);
    fuzz::check(info.data_offset >= 128);
    const std::int64_t stored = info.halved ? 256 : 512;
    if (file_size <= info.data_offset) fuzz::check(info.sectors == 0);
    else fuzz::check(static_cast<std::int64_t>(info.sectors) <= (file_size - info.data_offset) / stored);
    return 0;
}
