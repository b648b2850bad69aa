// Control IDs of the Pelmor browser (dialog 155).
#pragma once

namespace retrodisk::app::pelmor_ids {

constexpr int cancel = 2;  // Esc or the close box
constexpr int area_list = 101;
constexpr int catalogue_list = 102;
constexpr int selection_list = 103;  // "Selected/copied:"
constexpr int save_bin = 104;        // check box "Save bin."
constexpr int clear_selection = 107;
constexpr int save_selection = 108;
constexpr int exit = 109;
constexpr int transfer_line = 110;   // "Trinfo"
constexpr int import_files = 111;    // "PC > Pel."
constexpr int space_line = 112;      // "UFinfo"
constexpr int erase_selection = 113;
constexpr int headerless_stem = 114;
constexpr int rename_stem = 115;
constexpr int guess_geometry = 116;
constexpr int areas_label = 117;     // "Pelmors:", hands the current area to the Main window

constexpr int list_selection_changed = 1;  // notification code of the list boxes

}  // namespace retrodisk::app::pelmor_ids
