// The drive-size fallback that walks an Atari root sector and its XGM chains.
#include "fuzz_input.h"
#include "image/drive_list.h"

using namespace retrodisk;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    image::MemoryStorage storage(std::vector<std::uint8_t>(data, data + size));
    (void)image::atari_fallback_size(storage);
    return 0;
}
