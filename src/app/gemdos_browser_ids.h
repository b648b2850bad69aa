// Control IDs of the GemDos browser (dialog 301).
#pragma once

namespace retrodisk::app::gemdos_ids {

constexpr int cancel = 2;           // Esc or the close box
constexpr int file_list = 302;      // directory rows, or the scan's rows after Seek P
constexpr int close = 303;          // picture button, red circle
constexpr int partition_list = 304;
constexpr int extract = 305;
constexpr int dest_dir = 306;
constexpr int dir_up = 307;
constexpr int open_dir = 308;
constexpr int add_files = 309;
constexpr int path_line = 310;      // path, or the scan's progress marks
constexpr int info_line = 311;
constexpr int info_line2 = 312;
constexpr int usage_line = 313;
constexpr int new_folder = 314;
constexpr int folder_name = 315;
constexpr int current_time = 316;   // check box
constexpr int partitions_label = 317;  // "Partitions:", a click extracts the partition
constexpr int select_all = 318;
constexpr int seek = 319;
constexpr int write_pt = 320;
constexpr int pt_from_file = 321;

// Notification codes of list boxes: 1 the selection changed, 2 a row was double-clicked.
constexpr int list_selection_changed = 1;
constexpr int list_double_click = 2;

}  // namespace retrodisk::app::gemdos_ids
