// Writing into a FAT volume: free directory slots, new folders and PC files
// copied in, each stored on its own so that a write that never reaches the medium
// (a pulled card, a cut cable) leaves at worst clusters that no entry uses:
// clusters are allocated first-fit and ascending from the FAT image, the data
// goes to them, then both FAT copies, then the entry, with a write barrier
// between the stages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gemdos/directory.h"
#include "gemdos/dos_time.h"
#include "gemdos/fat_volume.h"
#include "gemdos/short_name.h"

namespace retrodisk::gemdos {

// `text` in upper case, as names on a FAT volume compare.
std::string upper_case(std::string text);

// No entry of the held directory carries the name (deleted and unused ones too).
bool name_is_free(const Directory& dir, const VolumeGeometry& geometry, const StoredName& name);
// The first unused entry, else the first deleted one.
std::optional<std::uint32_t> find_free_slot(const Directory& dir, const VolumeGeometry& geometry);
// Writes the directory sectors that hold `slot` (the whole root when whole_root).
bool write_directory_slot(FatVolume& volume, const Directory& dir, std::uint32_t slot, bool whole_root = false);

enum class AddResult {
    done,
    empty_name,         // New folder: nothing typed
    all_spaces,         // New folder: the first 8 characters are spaces
    no_dot,             // New folder: more than 8 characters before the extension
    forbidden_character,
    no_short_name,      // nothing of the name is left for an 8.3 name ("...")
    partition_full,     // New folder: no free cluster
    open_failed,        // Add files: the PC file cannot be opened
    read_failed,        // Add files: the PC file could not be read whole
    no_place,           // Add files: not enough free clusters
    name_exists,
    directory_full,
    directory_cut,      // the folder is longer than the browser holds: its names cannot all be checked
    write_failed,       // the medium refused a write
    stopped,            // Add files: a stop was asked for between two files
};

// The 8.3 name New folder makes of the typed `text`, or why it refuses the text.
AddResult folder_name(const std::string& text, StoredName& name);

// Puts the 32-byte entry into the free slot and writes its directory sectors (the
// whole root when whole_root); on failure the slot gets its old bytes back (and
// is rewritten, as far as the medium lets).
bool store_entry(FatVolume& volume, Directory& dir, std::uint32_t slot, const std::uint8_t* entry, bool whole_root);

// Stores an entry whose clusters are written: a barrier, both FATs, a barrier,
// the entry; the caller's final store (a flush) follows. False when a stage
// failed; the clusters then stay allocated, since the FATs or the entry may
// have reached the medium.
bool commit_entry(FatVolume& volume, Directory& dir, std::uint32_t slot, const std::uint8_t* entry);

// Creates the folder `text` (as typed) in the held directory, stamped `now`.
AddResult new_folder(FatVolume& volume, Directory& dir, const std::string& text, std::int64_t now);

struct PcSource {
    std::string path;     // full path of the PC file
    std::string caption;  // what the file dialog returned (names the file in messages)
};

// What the browser shows while it adds files.
class AddReport {
public:
    virtual ~AddReport() = default;
    virtual void file_started(const std::string& text) = 0;  // the name part, then the 11-byte name
    virtual void refused(AddResult why, const PcSource& source) = 0;
    // Before refused(open_failed): the system's reason the PC file could not be opened.
    virtual void open_failed(const PcSource& /*source*/, const std::string& /*reason*/) {}
    // The file is on the medium under `name`.
    virtual void file_stored(const PcSource&, const StoredName&) {}
    // Asked before each file: true ends the batch there.
    virtual bool stop_requested() { return false; }
};

struct AddOptions {
    bool use_file_time = true;  // the PC file's last-write time, else `now`
    std::int64_t now = 0;
};

// Copies the files in order, each stored whole before the next begins; a refused
// file (a failed write too) goes to the report and is skipped or ends the batch
// as the refusal says. Stopped when the report asked to stop, else done.
AddResult add_files(FatVolume& volume, Directory& dir, const std::vector<PcSource>& sources, const AddOptions& options,
               AddReport& report);

// True when a refusal ends the batch rather than skipping the file.
bool ends_batch(AddResult why);

}  // namespace retrodisk::gemdos
