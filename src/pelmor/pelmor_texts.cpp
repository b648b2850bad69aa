/*
 * Turns the values of the Pelmor operations into finished wording: list rows and status lines as
 * strings, message boxes as MessageText values. Nothing is shown from here; a caller such as
 * perform_init hands the message to its prompts and acts on the answer. Most messages go through
 * warning_message, which fixes the icon and the OK button, while the questions and the failed
 * initialisation choose their own. An area row is also read back: area_of_row recovers the area
 * from the first character that area_row wrote.
 */
#include "pelmor/pelmor_texts.h"

#include "pelmor/zx_machine.h"

namespace retrodisk::pelmor {

MessageText warning_message(std::string text, std::string caption) {
    return {std::move(text), std::move(caption), ui::Icon::warning, ui::Buttons::ok};
}

std::string area_row(const AreaEntry& entry, const image::ProgramState& state) {
    // The row is a text: a zero letter byte (an area table that was never
    // written) ends it at once and the row shows empty.
    if (entry.letter == 0) return {};
    // The letter byte goes in unchanged as the first character, because area_of_row finds the area
    // from that character alone; text put in front of it would lead to a wrong area.
    std::string row(1, static_cast<char>(entry.letter));
    row += ":  " + std::to_string(area_size_kb(entry, state)) + " KB";
    return row;
}

int area_of_row(const std::string& row) {
    // An area that was never written has an empty row, which stands for no area.
    if (row.empty()) return -1;
    int c = static_cast<unsigned char>(row[0]);
    // 'A' gives 65 - 65 = 0 and 'Z' 25; '0' gives 48 - 22 = 26 and '9' 35, so the digits continue
    // where the letters stop.
    int area = c >= 'A' ? c - 'A' : c - 22;
    return area >= 0 && area < area_count ? area : -1;
}

std::string catalogue_row(const std::uint8_t* entry) {
    CatalogueEntry e = catalogue_entry(entry);
    std::string row;
    // A zero byte inside a name would end the row early; show it as a space.
    for (std::uint8_t c : e.file_name) row += c == 0 ? ' ' : static_cast<char>(c);
    row += "  ";
    // Only the program type shows B; every other type byte, not just code, shows C.
    row += e.file_type == file_type_program ? 'B' : 'C';
    row += ' ';
    row += std::to_string(e.param1);
    // Fifteen name bytes, two spaces, the type letter and a space make 19 characters, so filling
    // up to 24 leaves five for param1 and keeps the commas in one column: 0 gets four spaces after
    // it, 32768 none.
    if (row.size() < 24) row.append(24 - row.size(), ' ');
    row += ',';
    row += std::to_string(e.file_length);
    return row;
}

std::string space_line(const AreaSpace& space) {
    return "Used: " + std::to_string(space.used_kb) + " KB, Free: " + std::to_string(space.free_kb) + " KB";
}

std::string export_summary(int tape_files, int other_files) {
    return std::to_string(tape_files) + " TAP, " + std::to_string(other_files) + " Z80/bin file saved.";
}

MessageText area_table_unread_message() { return warning_message("Area table not read!", "Read error"); }

MessageText catalogue_unread_message(int area) {
    // The literal is made a std::string first so that + appends; adding a char to a bare literal
    // would only move the pointer.
    return warning_message(std::string("Catalogue of area ") + area_letter(area) + " not read!", "Read error");
}

MessageText file_unread_message(const std::string& name) { return warning_message("File data not read!", name); }

MessageText file_not_created_message(const std::string& file_name) {
    return warning_message("Cannot write " + file_name + "!", "Save error");
}

MessageText snapshot_as_bin_message(const std::string& name) {
    return warning_message("Registers outside the snapshot, saved as .bin!", name);
}

MessageText tape_as_bin_message(const std::string& name) { return warning_message("Too long for a tape, saved as .bin!", name); }

MessageText convert_message(ConvertError error, const std::string& detail) {
    // With no default label, a compiler can point out an enumerator that was added to ConvertError
    // but not worded here. The two SNA refusals share one text, so only the caption tells a wrong
    // size from a bad stack pointer.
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
    case ConvertError::not_48k_snapshot: return warning_message(not_48k_text(detail), "Error");
    case ConvertError::tzx_faulty: return warning_message("Faulty TZX file", "Problem");
    // The detail stands in the middle of the sentence, so the converter has to fill it; the
    // default empty detail would leave a gap.
    case ConvertError::tzx_block: return warning_message("TZX block " + detail + " cannot be stored!", "Problem");
    case ConvertError::szx_format: return warning_message("Incorrect SZX file!", "File format error");
    case ConvertError::not_in_build: return warning_message("TZX tapes and SZX snapshots are not in this build", "Problem");
    }
    // Reached for ConvertError::none, which has no wording, so a caller has to test for an error
    // before showing the result.
    return {};
}

MessageText file_load_error_message() { return warning_message("File load error!", "Problem"); }
MessageText no_place_message() { return warning_message("No place in pelmor!", "Save error"); }
MessageText no_catalogue_place_message() { return warning_message("No place in CAT!", "Save error"); }
MessageText name_exists_message(const std::string& name) { return warning_message("Name already exists!", name); }
MessageText not_written_message(const std::string& name) { return warning_message("Write error on the medium!", name); }
MessageText not_last_file_message(const std::string& name) { return warning_message("Not last file!", name); }
MessageText not_zx_kind_message(const std::string& file_name) {
    return warning_message("not a ZX file kind, skipped", file_name);
}
MessageText nothing_stored_message() { return warning_message("Nothing stored.", import_action); }
MessageText stopped_message(const std::string& action, std::size_t done, std::size_t total) {
    return warning_message("Stopped after " + std::to_string(done) + " of " + std::to_string(total) + " files.", action);
}

std::string erased_line(int count) { return std::to_string(count) + " files erased."; }
std::string guess_candidate_line(std::uint32_t p) { return std::to_string(p) + " is Sec/tr*Heads "; }
std::string guess_found_line(std::uint32_t p) { return std::to_string(p) + " guess... "; }
std::string not_guessed_line() { return "Not guessed."; }

// Copies the whole fixed width: padding spaces stay, and a zero byte is kept as it is, unlike in
// catalogue_row, where it becomes a space.
std::string name_text(const ZxName& name) { return std::string(name.begin(), name.end()); }

MessageText init_question() {
    // perform_init goes on only for Answer::ok, so Cancel ends the run before the layout is
    // written.
    return {"Are you sure?", "DATA LOSS DANGER!", ui::Icon::question, ui::Buttons::ok_cancel};
}

MessageText init_refused_message(const AreaLayout& layout, const InitCheck& check) {
    return warning_message(init_refusal_text(layout, check), init_refusal_caption);
}

MessageText replace_pc_file_question(const std::string& pc_name) {
    return {pc_name + " exists already. Replace it?", export_action, ui::Icon::question, ui::Buttons::yes_all_no};
}

MessageText empty_file_message(const std::string& path) {
    return warning_message("Nothing to store.\n" + path + ": the file is empty", import_action);
}

MessageText init_too_large_message(std::uint64_t needed, std::uint64_t held, const std::string& path) {
    return warning_message("The layout needs " + std::to_string(needed) + " sectors; the medium holds " +
                               std::to_string(held) + ".\n" + path + ": too small for this geometry",
                           init_refusal_caption);
}

MessageText init_failed_message(const InitResult& result) {
    // write_layout shows this when write_new_disk reports a failure, hence the error icon instead
    // of the warning.
    return {init_failed_text(result), init_failed_caption, ui::Icon::error, ui::Buttons::ok};
}

}  // namespace retrodisk::pelmor
