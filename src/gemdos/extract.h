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
    // The entry was not copied whole (then the walk goes on with the next one).
    virtual void entry_failed() = 0;
    virtual void folder_refused(const std::string& pc_name, FolderRefusal why) = 0;
    // The PC file existed and was not to be replaced: it stays as it was.
    virtual void file_kept(const std::string& pc_name) { (void)pc_name; }
    // A walk entered a folder (its rows follow) or returned to a folder.
    virtual void folder_shown(const std::string& path_text, bool entered) = 0;
    virtual void folder_row(const std::string& row) = 0;
    // The walk is back in the browsed directory.
    virtual void walk_finished() = 0;
};

enum class FileCopy { copied, open_failed, failed, kept };  // kept: an existing PC file stays

struct ExtractOptions {
    bool use_entry_time = true;  // the entry's stamp, else the time of copying
    // Asked for each PC file that exists already; true replaces it. Unset: every existing file stays.
    std::function<bool(const std::string& pc_name)> replace_existing;
};

// Copies one file entry into `folder`.
FileCopy extract_file(FatVolume& volume, const EntryView& entry, const platform::PcFolder& folder,
                      const ExtractOptions& options);

enum class ExtractEnd { finished, folder_unreadable };

// Copies the entries at `offsets` of `browsed` (volume labels skipped, folders
// recursively) into `destination`.
ExtractEnd extract_entries(FatVolume& volume, const Directory& browsed, const std::vector<std::uint32_t>& offsets,
                           const platform::PcFolder& destination, const ExtractOptions& options,
                           ExtractReport& report);

}  // namespace retrodisk::gemdos
