// Control IDs of the Main window.
#pragma once

namespace retrodisk::app::main_ids {

constexpr int cancel = 2;  // Esc or the close box
constexpr int drive_list = 1009;
constexpr int refresh = 1008;
constexpr int start_sector = 1010;
constexpr int sector_count = 1011;
constexpr int info_group = 1012;
constexpr int line_selected = 1018;
constexpr int line_holds = 1019;
constexpr int line_count = 1020;
constexpr int label_selected_is = 1021;
constexpr int line_name = 1022;
constexpr int chs_group = 1013;
constexpr int sectors_per_track = 1014;
constexpr int heads = 103;
constexpr int cylinders = 104;
constexpr int size_chs = 1017;
constexpr int lba = 1026;
constexpr int help = 1001;
constexpr int create_image = 1024;
constexpr int init = 1025;
constexpr int open_image = 1000;
constexpr int file_transfer = 1027;
constexpr int format_group = 1015;
constexpr int format_raw = 1005;
constexpr int format_hdf = 1006;
constexpr int format_hdf256 = 1007;
constexpr int read = 1003;
constexpr int write = 1004;
constexpr int swap = 1028;
constexpr int quit = 1016;
constexpr int status = 1023;
constexpr int homesite = 1040;
constexpr int progress = 1034;

}  // namespace retrodisk::app::main_ids
