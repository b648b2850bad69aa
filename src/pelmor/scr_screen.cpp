/*
 * Turns a screen dump into a code file, accepting it bare or behind a +3DOS header and refusing
 * other sizes.
 */
#include "pelmor/scr_screen.h"

#include <algorithm>
#include <string_view>

namespace retrodisk::pelmor {

namespace {

bool has_plus3dos_header(std::span<const std::uint8_t> file) {
    // The length 9 counts the eight letters and the 0x1A byte.
    constexpr std::string_view signature("PLUS3DOS\x1A", 9);
    return file.size() >= signature.size() && std::equal(signature.begin(), signature.end(), file.begin());
}

}  // namespace

Conversion convert_scr(std::span<const std::uint8_t> file, const ZxName& base_name) {
    Conversion result;
    // Both tests must hold: 128 + 6912 = 7040 bytes without the signature keep their length and
    // are refused below.
    if (file.size() == plus3dos_header_size + scr_size && has_plus3dos_header(file)) {
        file = file.subspan(plus3dos_header_size);
    }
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
