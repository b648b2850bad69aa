// The words of the Pelmor operations: the browser's rows and lines, and the
// messages of the export, import, erase, geometry guess and initialisation,
// built once for the window and the command line.
#pragma once

#include <cstdint>
#include <string>

#include "image/program_state.h"
#include "pelmor/area_layout.h"
#include "pelmor/disk_initializer.h"
#include "pelmor/pelmor_format.h"
#include "pelmor/zx_conversion.h"
#include "ui/prompts.h"

namespace retrodisk::pelmor {

// Area list row: the entry's letter byte, ":", two spaces, the size, " KB"
// (empty when the letter byte is 0).
std::string area_row(const AreaEntry& entry, const image::ProgramState& state);

// The area a row of the area list stands for, from its first character: from
// "A" on character - 'A', below it character - 22 ("0" gives 26); -1 outside 0..35.
int area_of_row(const std::string& row);

// Catalogue list row: the 15 name bytes, two spaces, B or C, a space, param1
// padded to five columns, ",", file_length.
std::string catalogue_row(const std::uint8_t* entry);

// "Used: 120 KB, Free: 3904 KB"
std::string space_line(const AreaSpace& space);

// "1 TAP, 2 Z80/bin file saved."
std::string export_summary(int tape_files, int other_files);

// The browser's buttons, whose names caption the messages of their actions.
inline constexpr const char* import_action = "PC > Pel.";
inline constexpr const char* export_action = "Save sel.";
inline constexpr const char* erase_action = "Erase sel.";

// A message box of the Pelmor operations: a warning with OK, its text and caption.
using MessageText = ui::Message;
MessageText warning_message(std::string text, std::string caption);

MessageText area_table_unread_message();
MessageText catalogue_unread_message(int area);
MessageText file_unread_message(const std::string& name);
MessageText file_not_created_message(const std::string& file_name);
MessageText snapshot_as_bin_message(const std::string& name);
MessageText tape_as_bin_message(const std::string& name);

// Import, erase and geometry guess
// A converter's refusal; detail names the machine or the tape block when the
// refusal is about one.
MessageText convert_message(ConvertError error, const std::string& detail = {});
MessageText file_load_error_message();                        // "File load error!" / "Problem"
MessageText no_place_message();                               // "No place in pelmor!" / "Save error"
MessageText no_catalogue_place_message();                     // "No place in CAT!" / "Save error"
MessageText name_exists_message(const std::string& name);     // "Name already exists!" / the name
MessageText not_written_message(const std::string& name);     // "Write error on the medium!" / the name
MessageText not_last_file_message(const std::string& name);   // "Not last file!" / the name
// A PC file whose name ends in no character the import knows: "not a ZX file kind, skipped" / the file name
MessageText not_zx_kind_message(const std::string& file_name);
// An import whose files gave nothing to store: "Nothing stored." / "PC > Pel."
MessageText nothing_stored_message();
// A run of several files stopped by the user between two of them:
// "Stopped after 2 of 5 files." / the action ("PC > Pel.", "Save sel.", "Erase sel.")
MessageText stopped_message(const std::string& action, std::size_t done, std::size_t total);

std::string erased_line(int count);                 // "2 files erased."
std::string guess_candidate_line(std::uint32_t p);  // "544 is Sec/tr*Heads "
std::string guess_found_line(std::uint32_t p);      // "544 guess... "
std::string not_guessed_line();                     // "Not guessed."

// The 15 name bytes as text.
std::string name_text(const ZxName& name);

// Initialisation
MessageText init_question();  // "Are you sure?" / "DATA LOSS DANGER!", OK or Cancel
MessageText init_refused_message(const AreaLayout& layout, const InitCheck& check);
MessageText init_failed_message(const InitResult& result);
// "Save sel." meets a PC file of the same name: Yes, Yes to all, No.
MessageText replace_pc_file_question(const std::string& pc_name);
// A PC file of no bytes holds nothing to store.
MessageText empty_file_message(const std::string& path);
// The layout needs more medium sectors than the drive or file holds.
MessageText init_too_large_message(std::uint64_t needed, std::uint64_t held, const std::string& path);

}  // namespace retrodisk::pelmor
