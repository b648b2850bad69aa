// Copying files and folders of a FAT volume to a folder of the PC. Folders are
// walked with an explicit stack of loaded directories; the browsed directory is
// never changed. Names from the medium that are no plain PC file name are refused.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "gemdos/directory.h"
#include "gemdos/fat_volume.h"
#include "platform/pc_files.h"

namespace retrodisk::gemdos {

enum class FolderRefusal { too_deep, loops_back };

// What the browser shows while it extracts.
class ExtractReport {
public:
    virtual ~ExtractReport() = default;
    virtual void entry_started(const std::string& pc_name) = 0;
    // The PC file or folder could not be made.
    virtual void open_failed(const std::string& pc_name) = 0;
    // The entry was not copied whole (then the walk goes on with the next one);
    // `reason` says why, e.g. "No space left on device" (empty when unknown).
    virtual void entry_failed(const std::string& reason) = 0;
    virtual void folder_refused(const std::string& pc_name, FolderRefusal why) = 0;
    // The PC file existed and was not to be replaced: it stays as it was.
    virtual void file_kept(const std::string& pc_name) { (void)pc_name; }
    // The PC file is complete under its name.
    virtual void file_copied(const std::string& pc_name) { (void)pc_name; }
    // A stop was asked for: `pc_name` and everything after it were not copied
    // (a file cut short leaves nothing under its name).
    virtual void stopped_before(const std::string& pc_name) { (void)pc_name; }
    // A walk entered a folder (its rows follow) or returned to a folder.
    virtual void folder_shown(const std::string& path_text, bool entered) = 0;
    virtual void folder_row(const std::string& row) = 0;
    // The walk is back in the browsed directory.
    virtual void walk_finished() = 0;
};

// kept: an existing PC file stays; stopped: a stop was asked for, nothing of the file stays.
enum class FileCopy { copied, open_failed, failed, kept, stopped };

struct FileCopyResult {
    FileCopy outcome = FileCopy::copied;
    std::string reason;  // why it failed, e.g. "No space left on device"
};

struct ExtractOptions {
    bool use_entry_time = true;  // the entry's stamp, else the time of copying
    // Asked for each PC file that exists already; true replaces it. Unset: every existing file stays.
    std::function<bool(const std::string& pc_name)> replace_existing;
    // Polled before each file and between the runs of a file; true stops the
    // copy there (Ctrl-C on the command line). Unset: never stops.
    std::function<bool()> stop_requested;
};

// Copies one file entry into `folder`.
FileCopyResult extract_file(FatVolume& volume, const EntryView& entry, const platform::PcFolder& folder,
                      const ExtractOptions& options);

enum class ExtractEnd { finished, folder_unreadable, stopped };

// Copies the entries at `offsets` of `browsed` (volume labels skipped, folders
// recursively) into `destination`.
ExtractEnd extract_entries(FatVolume& volume, const Directory& browsed, const std::vector<std::uint32_t>& offsets,
                           const platform::PcFolder& destination, const ExtractOptions& options,
                           ExtractReport& report);

}  // namespace retrodisk::gemdos
