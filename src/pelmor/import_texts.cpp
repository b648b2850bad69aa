#include "pelmor/import_texts.h"

namespace retrodisk::pelmor {

MessageText convert_message(ConvertError error) {
    switch (error) {
    case ConvertError::none: break;
    case ConvertError::scr_size: return warning_message("Incorrect SCR file!", "File format error");
    case ConvertError::sna_size: return warning_message("Incorrect SNA file!", "File format error");
    case ConvertError::sna_stack: return warning_message("Incorrect SNA file!", "Stack in ROM...");
    case ConvertError::z80_too_long: return warning_message("Too long Z80 file!", "Error");
    case ConvertError::z80_unknown_header: return warning_message("Incorrect/unknown Z80 file!", "Error");
    case ConvertError::z80_format: return warning_message("Incorrect Z80 file!", "File format error");
    case ConvertError::z80_stack: return warning_message("Incorrect Z80 file!", "Stack in ROM...");
    case ConvertError::bin_too_long: return warning_message("Too long file!", "Error");
    case ConvertError::tap_faulty: return warning_message("Faulty TAP file", "Problem");
    case ConvertError::tap_too_long: return warning_message("Invalid tape file!", "Save error");
    }
    return {};
}

MessageText file_load_error_message() { return warning_message("File load error!", "Problem"); }
MessageText no_place_message() { return warning_message("No place in pelmor!", "Save error"); }
MessageText no_catalogue_place_message() { return warning_message("No place in CAT!", "Save error"); }
MessageText name_exists_message(const std::string& name) { return warning_message("Name already exists!", name); }
MessageText not_written_message(const std::string& name) { return warning_message("Write error on the medium!", name); }
MessageText not_last_file_message(const std::string& name) { return warning_message("Not last file!", name); }

std::string erased_line(int count) { return std::to_string(count) + " files erased."; }
std::string guess_candidate_line(std::uint32_t p) { return std::to_string(p) + " is Sec/tr*Heads "; }
std::string guess_found_line(std::uint32_t p) { return std::to_string(p) + " guess... "; }
std::string not_guessed_line() { return "Not guessed."; }

std::string name_text(const ZxName& name) { return std::string(name.begin(), name.end()); }

}  // namespace retrodisk::pelmor
