// What the Pelmor browser's handlers share while the dialog is open: the
// program state, the browser's handle on the selected medium, the area table,
// the catalogue last read and the selection of files.
#pragma once

#include <cstddef>
#include <memory>
#include <vector>

#include "app/partition_handoff.h"
#include "app/pelmor_browser_keep.h"
#include "image/medium.h"
#include "image/program_state.h"
#include "pelmor/pelmor_disk.h"
#include "ui/dialog.h"

namespace retrodisk::app {

// One picked file: its area and its catalogue slot.
struct SelectedFile {
    int area = 0;
    std::size_t slot = 0;
    bool operator==(const SelectedFile&) const = default;
};

constexpr std::size_t max_selection = 32;

struct PelmorBrowserSession {
    PelmorBrowserSession(image::ProgramState& program, PelmorBrowserKeep& kept) : state(program), kept_(kept) {}
    image::ProgramState& state;                 // geometry, sector_factor, geometry_guessed
    std::unique_ptr<image::Medium> medium;      // open while the dialog is open
    pelmor::AreaTable area_table;               // medium sector 0
    pelmor::Catalogue catalogue;                // the catalogue last read
    std::vector<SelectedFile> selection;        // up to 32 files, in the order picked
    bool clear_pending = false;                 // the next pick empties the selection first
    PartitionHandoff handoff;                   // the current area, when "Sect." handed it over

    // Kept between openings: current_area, the stems and the counters.
    PelmorBrowserKeep& keep() { return kept_; }
    int current_area() const { return kept_.current_area; }

    // The medium, state and area table as the access operations take them
    // (only while the medium is open).
    pelmor::Disk disk() { return {*medium, state, area_table}; }

private:
    PelmorBrowserKeep& kept_;
};

// Fills the catalogue list 102 from current_area (reading it first), then the
// space line; a catalogue that cannot be read is reported and not listed.
void list_catalogue(ui::Ui& ui, PelmorBrowserSession& session);
// Line 112 from the header of the catalogue in the buffer.
void show_area_space(ui::Window& window, const PelmorBrowserSession& session);

}  // namespace retrodisk::app
