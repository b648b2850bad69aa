#include "pelmor/scr_screen.h"

#include <algorithm>

namespace retrodisk::pelmor {

Conversion convert_scr(std::span<const std::uint8_t> file, const ZxName& base_name) {
    Conversion result;
    if (file.size() != scr_size) {
        result.error = ConvertError::scr_size;
        return result;
    }
    // The image is zero after the screen, so the last unit holds defined bytes.
    std::copy(file.begin(), file.end(), result.file.data.begin());
    set_code_entry(result.file, base_name, scr_size, 16384);
    return result;
}

}  // namespace retrodisk::pelmor
