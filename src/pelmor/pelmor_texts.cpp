#include "pelmor/pelmor_texts.h"

namespace retrodisk::pelmor {

MessageText warning_message(std::string text, std::string caption) {
    return {std::move(text), std::move(caption), ui::Icon::warning, ui::Buttons::ok};
}

std::string area_row(const AreaEntry& entry, const image::ProgramState& state) {
    // The row is a text: a zero letter byte (an area table that was never
    // written) ends it at once and the row shows empty.
    if (entry.letter == 0) return {};
    std::string row(1, static_cast<char>(entry.letter));
    row += ":  " + std::to_string(area_size_kb(entry, state)) + " KB";
    return row;
}

int area_of_row(const std::string& row) {
    if (row.empty()) return -1;
    int c = static_cast<unsigned char>(row[0]);
    int area = c >= 'A' ? c - 'A' : c - 22;
    return area >= 0 && area < area_count ? area : -1;
}

std::string catalogue_row(const std::uint8_t* entry) {
    CatalogueEntry e = catalogue_entry(entry);
    std::string row;
    // A zero byte inside a name would end the row early; show it as a space.
    for (std::uint8_t c : e.file_name) row += c == 0 ? ' ' : static_cast<char>(c);
    row += "  ";
    row += e.file_type == file_type_program ? 'B' : 'C';
    row += ' ';
    row += std::to_string(e.param1);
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

}  // namespace retrodisk::pelmor
