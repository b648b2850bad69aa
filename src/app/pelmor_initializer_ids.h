// Control IDs of the Pelmor initializer (dialog 201).
#pragma once

namespace retrodisk::app::init_ids {

constexpr int cancel = 2;  // Esc or the close box
constexpr int area_list = 202;
constexpr int data_size = 203;      // KB of the selected area after its catalogue
constexpr int area_smaller = 204;
constexpr int area_larger = 205;
constexpr int cat_slots = 206;
constexpr int cat_fewer = 207;
constexpr int cat_more = 208;
constexpr int total_sizes = 209;    // KB of all areas
constexpr int free_kb = 210;        // KB of the place not covered (may be negative)
constexpr int share = 211;          // the selected area's share of the place, per thousand
constexpr int perform = 212;   // "Perform Init"
constexpr int exit = 213;
constexpr int total_capacity = 214;
constexpr int pelmor_place = 215;
constexpr int data_at_edit = 216;
constexpr int data_at_label = 217;  // a click applies edit 216
constexpr int big_sectors = 218;

constexpr int selection_changed = 1;  // notification of the area list

}  // namespace retrodisk::app::init_ids
