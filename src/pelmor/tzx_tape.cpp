/*
 * Has libspectrum parse the tape, then walks its blocks in order and lets use_of sort each into
 * stored, skipped or refused. Stored blocks are appended to the result behind their length, while
 * the first refused block ends the walk. The caller then gets an error with an empty tap, never
 * the blocks gathered up to that point.
 */
#include "pelmor/tzx_tape.h"

#include <libspectrum.h>

#include <memory>

#include "pelmor/zx_file_library.h"

namespace retrodisk::pelmor {

namespace {

constexpr std::size_t max_tap_block = 0xFFFF;  // a .tap block's length is 16-bit

// Lets the unique_ptr in tzx_to_tap release the tape on every return path, the early refusals
// included.
struct TapeFree {
    void operator()(libspectrum_tape* tape) const { libspectrum_tape_free(tape); }
};

enum class BlockUse { data, passed_over, refused };

// A type not listed here is refused, so an unfamiliar block stops the import instead of silently
// dropping out of the tape.
BlockUse use_of(libspectrum_tape_type type) {
    switch (type) {
    case LIBSPECTRUM_TAPE_BLOCK_ROM:
    case LIBSPECTRUM_TAPE_BLOCK_TURBO: return BlockUse::data;
    case LIBSPECTRUM_TAPE_BLOCK_PAUSE:
    case LIBSPECTRUM_TAPE_BLOCK_GROUP_START:
    case LIBSPECTRUM_TAPE_BLOCK_GROUP_END:
    case LIBSPECTRUM_TAPE_BLOCK_JUMP:
    case LIBSPECTRUM_TAPE_BLOCK_LOOP_START:
    case LIBSPECTRUM_TAPE_BLOCK_LOOP_END:
    case LIBSPECTRUM_TAPE_BLOCK_SELECT:
    case LIBSPECTRUM_TAPE_BLOCK_STOP48:
    case LIBSPECTRUM_TAPE_BLOCK_SET_SIGNAL_LEVEL:
    case LIBSPECTRUM_TAPE_BLOCK_COMMENT:
    case LIBSPECTRUM_TAPE_BLOCK_MESSAGE:
    case LIBSPECTRUM_TAPE_BLOCK_ARCHIVE_INFO:
    case LIBSPECTRUM_TAPE_BLOCK_HARDWARE:
    case LIBSPECTRUM_TAPE_BLOCK_CUSTOM:
    case LIBSPECTRUM_TAPE_BLOCK_CONCAT: return BlockUse::passed_over;
    default: return BlockUse::refused;
    }
}

// Called for refused types only. The text must never be empty, because tzx_to_tap takes an empty
// refusal to mean that the block was accepted.
std::string kind_of(libspectrum_tape_type type) {
    switch (type) {
    case LIBSPECTRUM_TAPE_BLOCK_PURE_TONE: return "pure tone";
    case LIBSPECTRUM_TAPE_BLOCK_PULSES: return "pulse sequence";
    case LIBSPECTRUM_TAPE_BLOCK_PURE_DATA: return "pure data";
    case LIBSPECTRUM_TAPE_BLOCK_RAW_DATA: return "direct recording";
    case LIBSPECTRUM_TAPE_BLOCK_GENERALISED_DATA: return "generalised data";
    case LIBSPECTRUM_TAPE_BLOCK_RLE_PULSE: return "CSW recording";
    case LIBSPECTRUM_TAPE_BLOCK_PULSE_SEQUENCE: return "pulse sequence";
    case LIBSPECTRUM_TAPE_BLOCK_DATA_BLOCK: return "custom data";
    default: return "block type " + std::to_string(static_cast<int>(type));
    }
}

}  // namespace

TapeFromTzx tzx_to_tap(std::span<const std::uint8_t> tzx) {
    TapeFromTzx result;
    // The library has to be ready before a tape is allocated. If either step gives no tape, the
    // test below short-circuits before the read and the result is tzx_faulty, the same as for a
    // file that does not parse.
    std::unique_ptr<libspectrum_tape, TapeFree> tape(zx_file_library_ready() ? libspectrum_tape_alloc() : nullptr);
    if (!tape || libspectrum_tape_read(tape.get(), tzx.data(), tzx.size(), LIBSPECTRUM_ID_TAPE_TZX, nullptr) !=
                     LIBSPECTRUM_ERROR_NONE) {
        result.error = ConvertError::tzx_faulty;
        return result;
    }
    libspectrum_tape_iterator it;
    int number = 0;
    // The number advances for skipped and empty blocks too, since continue still runs the loop's
    // increment. With a pause, a ROM block and a pure tone, the refusal reads "#2 (pure tone)".
    for (libspectrum_tape_block* block = libspectrum_tape_iterator_init(&it, tape.get()); block;
         block = libspectrum_tape_iterator_next(&it), ++number) {
        const libspectrum_tape_type type = libspectrum_tape_block_type(block);
        std::string refusal;
        switch (use_of(type)) {
        case BlockUse::passed_over: continue;
        case BlockUse::refused: refusal = kind_of(type); break;
        case BlockUse::data: {
            const std::size_t length = libspectrum_tape_block_data_length(block);
            // A .tap block is a count of whole bytes, with no place to say that only some bits of
            // the last one are used.
            if (type == LIBSPECTRUM_TAPE_BLOCK_TURBO && libspectrum_tape_block_bits_in_last_byte(block) != 8) {
                refusal = "turbo data ending in a part byte";
            } else if (length > max_tap_block) {
                refusal = "data block of " + std::to_string(length) + " bytes";
            } else if (length > 0) {  // an empty block holds nothing to store
                const std::uint8_t* data = libspectrum_tape_block_data(block);
                // The low byte goes first: a length of 6914 (0x1B02) is stored as 02 1B. The limit
                // checked above keeps the two casts from losing higher bits.
                result.tap.push_back(static_cast<std::uint8_t>(length));
                result.tap.push_back(static_cast<std::uint8_t>(length >> 8));
                result.tap.insert(result.tap.end(), data, data + length);
            }
            break;
        }
        }
        if (!refusal.empty()) {
            result.error = ConvertError::tzx_block;
            result.detail = '#' + std::to_string(number) + " (" + refusal + ")";
            // Blocks before the refused one have already been appended, so they are removed here.
            result.tap.clear();
            return result;
        }
    }
    return result;
}

}  // namespace retrodisk::pelmor
