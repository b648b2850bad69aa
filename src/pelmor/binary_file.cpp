/*
 * Takes a file's bytes unchanged as a code file with load address 25000.
 */
#include "pelmor/binary_file.h"

#include <algorithm>

namespace retrodisk::pelmor {

Conversion convert_bin(std::span<const std::uint8_t> file, const ZxName& base_name) {
    Conversion result;
    // Tested before the copy, so an oversized file never reaches the data buffer; exactly 49152
    // bytes still pass.
    if (file.size() > max_binary_size) {
        result.error = ConvertError::bin_too_long;
        return result;
    }
    std::copy(file.begin(), file.end(), result.file.data.begin());
    set_code_entry(result.file, base_name, static_cast<std::uint32_t>(file.size()), binary_load_address);
    return result;
}

}  // namespace retrodisk::pelmor
