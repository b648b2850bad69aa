#include "pelmor/tape_file.h"

#include <algorithm>

#include "image/byte_order.h"

namespace retrodisk::pelmor {

namespace {

constexpr std::size_t header_block = 19;
constexpr std::uint8_t program_type = 0;

// The block whose length stands at position: faulty when the tape ends inside
// it or it is too short for a flag and a checksum, too long past 48 KB of data.
ConvertError block_at(std::span<const std::uint8_t> tape, std::size_t position, std::span<const std::uint8_t>& block) {
    if (position > tape.size() || tape.size() - position < 2) return ConvertError::tap_faulty;
    const std::size_t length = le16(&tape[position]);
    if (length < 2) return ConvertError::tap_faulty;
    if (length > max_tape_block) return ConvertError::tap_too_long;
    if (tape.size() - position - 2 < length) return ConvertError::tap_faulty;
    block = tape.subspan(position + 2, length);
    return ConvertError::none;
}

void make_headerless(ConvertedFile& file, std::span<const std::uint8_t> payload, std::uint16_t load_address,
                     HeaderlessNaming& naming) {
    ++naming.counter;
    file.name = counted_name(naming.stem, naming.counter, naming.base_name);
    file.file_type = zx_code_file;
    file.file_length = static_cast<std::uint16_t>(payload.size());
    file.param1 = load_address;
    file.param2 = 0;
    file.byte_count = static_cast<std::uint32_t>(payload.size());
    std::copy(payload.begin(), payload.end(), file.data.begin());
}

}  // namespace

ZxName counted_name(const std::string& stem, std::uint8_t counter, const ZxName& base_name) {
    std::string text = stem + std::to_string(counter);
    text.append(base_name.begin(), base_name.end());
    return padded_name(text);
}

Conversion next_tape_block(std::span<const std::uint8_t> tape, std::size_t& position, HeaderlessNaming& naming) {
    Conversion result;
    ConvertedFile& out = result.file;
    out.from_tape = true;
    out.may_rename = true;
    std::span<const std::uint8_t> block;
    result.error = block_at(tape, position, block);
    if (!result.ok()) return result;
    position += block.size() + 2;

    if (block.size() == header_block && block[0] == 0) {
        std::span<const std::uint8_t> data;
        result.error = block_at(tape, position, data);
        if (!result.ok()) return result;
        position += data.size() + 2;
        out.file_type = block[1];
        out.name.fill(' ');
        std::copy_n(block.begin() + 2, 10, out.name.begin());
        out.file_length = le16(&block[12]);
        out.param1 = le16(&block[14]);
        out.param2 = le16(&block[16]);
        out.byte_count = out.file_length;
        // The data without flag and checksum; a header may announce more than
        // the block holds, the rest of the image is then zero.
        const std::size_t bytes = data.size() - 2;
        std::copy_n(data.begin() + 1, bytes, out.data.begin());
        if (out.file_type == program_type) out.data[bytes] = 0x80;
        return result;
    }
    if (block.size() == header_block) {
        // A 19-byte block that is not a header: 17 bytes of data.
        make_headerless(out, block.subspan(1, 17), 32768, naming);
    } else {
        make_headerless(out, block.subspan(1, block.size() - 2), 16384, naming);
    }
    return result;
}

}  // namespace retrodisk::pelmor
