/*
 * Turns converter errors and the outcomes of saving, erasing and guessing into fixed wording. The
 * functions build a new value from their arguments and keep no state, so they can be called in
 * whatever order suits. Names and numbers are inserted as they come, without trimming.
 */
#include "pelmor/import_texts.h"

#include "pelmor/zx_machine.h"

namespace retrodisk::pelmor {

MessageText convert_message(ConvertError error, const std::string& detail) {
    switch (error) {
    // No error leaves the switch for the empty message at the end. There is no default, so a value
    // without a case would end there too.
    case ConvertError::none: break;
    case ConvertError::scr_size: return {"Incorrect SCR file!", "File format error"};
    case ConvertError::sna_size: return {"Incorrect SNA file!", "File format error"};
    case ConvertError::sna_stack: return {"Incorrect SNA file!", "Stack in ROM..."};
    case ConvertError::z80_too_long: return {"Too long Z80 file!", "Error"};
    case ConvertError::z80_unknown_header: return {"Incorrect/unknown Z80 file!", "Error"};
    case ConvertError::z80_format: return {"Incorrect Z80 file!", "File format error"};
    case ConvertError::z80_stack: return {"Incorrect Z80 file!", "Stack in ROM..."};
    case ConvertError::bin_too_long: return {"Too long file!", "Error"};
    case ConvertError::tap_faulty: return {"Faulty TAP file", "Problem"};
    case ConvertError::tap_too_long: return {"Invalid tape file!", "Save error"};
    case ConvertError::not_48k_snapshot: return {not_48k_text(detail), "Error"};
    case ConvertError::tzx_faulty: return {"Faulty TZX file", "Problem"};
    // A detail of "12" reads "TZX block 12 cannot be stored!"; an empty one leaves two spaces in
    // the text.
    case ConvertError::tzx_block: return {"TZX block " + detail + " cannot be stored!", "Problem"};
    case ConvertError::szx_format: return {"Incorrect SZX file!", "File format error"};
    }
    return {};
}

MessageText file_load_error_message() { return {"File load error!", "Problem"}; }
MessageText no_place_message() { return {"No place in pelmor!", "Save error"}; }
MessageText no_catalogue_place_message() { return {"No place in CAT!", "Save error"}; }
MessageText name_exists_message(const std::string& name) { return {"Name already exists!", name}; }
MessageText not_written_message(const std::string& name) { return {"Write error on the medium!", name}; }
MessageText not_last_file_message(const std::string& name) { return {"Not last file!", name}; }

std::string erased_line(int count) { return std::to_string(count) + " files erased."; }
// The space at the end belongs to the line, so code that joins or compares it has to count it.
std::string guess_candidate_line(std::uint32_t p) { return std::to_string(p) + " is Sec/tr*Heads "; }
std::string guess_found_line(std::uint32_t p) { return std::to_string(p) + " guess... "; }
std::string not_guessed_line() { return "Not guessed."; }

// Trailing spaces stay, so this text differs from the trimmed name that a file reference is
// compared with.
std::string name_text(const ZxName& name) { return std::string(name.begin(), name.end()); }

}  // namespace retrodisk::pelmor
