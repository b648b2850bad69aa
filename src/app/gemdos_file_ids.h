// Control IDs of the file side of the GemDos browser (dialog 301).
#pragma once

namespace retrodisk::app::gemdos_file_ids {

constexpr int directory_list = 302;
constexpr int close = 303;
constexpr int extract = 305;
constexpr int destination = 306;
constexpr int directory_up = 307;
constexpr int open_directory = 308;
constexpr int add_files = 309;
constexpr int path_line = 310;
constexpr int info_name = 311;
constexpr int info_result = 312;
constexpr int usage_line = 313;
constexpr int new_folder = 314;
constexpr int folder_name = 315;
constexpr int current_time = 316;
constexpr int select_all = 318;

// Notification codes of list boxes: 1 the selection changed, 2 a row was double-clicked.
constexpr int list_selection_changed = 1;
constexpr int list_double_click = 2;

}  // namespace retrodisk::app::gemdos_file_ids
