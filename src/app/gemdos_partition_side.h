// The partition side of the GemDos browser: the opening sequence, list 304,
// Seek P, Write PT, PT from file and the partition extract of label 317.
#pragma once

#include "app/gemdos_browser_session.h"
#include "gemdos/partition_seek.h"
#include "ui/dialog.h"

namespace retrodisk::app {

enum class ActionResult { done, cancelled, failed };

// Opens the browser's handle on the selected medium; false after "Access to drive denied".
bool open_browser_handle(ui::Ui& ui, GemdosBrowserSession& session);

// Reopens the browser's medium for writing as an operation that writes starts;
// false after "The medium is read-only".
bool obtain_write_access(ui::Ui& ui, GemdosBrowserSession& session);

// Reads sector 0 and fills list 304 as the dialog opens.
void list_root_partitions(ui::Ui& ui, GemdosBrowserSession& session);

// "Seek P": the scan's rows go to list 302, its progress to label 310.
gemdos::SeekOutcome seek_lost_partitions(ui::Ui& ui, GemdosBrowserSession& session);

// "Write PT": backup file, then a new Atari table in sector 0 from the last scan.
ActionResult write_table_from_scan(ui::Ui& ui, GemdosBrowserSession& session);

// "PT from file": a saved sector 0 back onto the medium.
ActionResult restore_table_from_file(ui::Ui& ui, GemdosBrowserSession& session);

// Label 317: hands the selected partition's range to the Main window and copies
// it into an image file.
ActionResult extract_selected_partition(ui::Ui& ui, GemdosBrowserSession& session);

}  // namespace retrodisk::app
