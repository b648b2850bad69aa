// Writing into a FAT volume: 8.3 names, free directory slots, new folders and
// PC files copied in. Clusters are allocated first-fit and ascending from the FAT
// image; data and entries reach the medium first, both FAT copies last.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gemdos/directory.h"
#include "gemdos/dos_time.h"
#include "gemdos/fat_volume.h"

namespace retrodisk::gemdos {

// Name field (8) and extension field (3) of `text`: the part before the first
// "." and everything after it. Nothing when the name part has more than 8 characters.
std::optional<StoredName> make_83_name(const std::string& text);
// A PC file name as the browser stores it: upper case, "_" for spaces and for
// characters a FAT name cannot hold, base cut to 8 and extension to 3.
std::string normalise_pc_name(const std::string& name);
// `text` in upper case, as names on a FAT volume compare.
std::string upper_case(std::string text);
// Characters a FAT name may not hold: "*+,/:;<=>?\| and control characters.
bool forbidden_name_character(char c);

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
    partition_full,     // New folder: no free cluster
    open_failed,        // Add files: the PC file cannot be opened
    read_failed,        // Add files: the PC file could not be read whole
    no_place,           // Add files: not enough free clusters
    name_exists,
    directory_full,
    directory_cut,      // the folder is longer than the browser holds: its names cannot all be checked
    write_failed,       // the medium refused a write
};

// The 8.3 name New folder makes of the typed `text`, or why it refuses the text.
AddResult folder_name(const std::string& text, StoredName& name);

// Puts the 32-byte entry into the free slot and writes its directory sectors (the
// whole root when whole_root); on failure the slot gets its old bytes back (and
// is rewritten, as far as the medium lets).
bool store_entry(FatVolume& volume, Directory& dir, std::uint32_t slot, const std::uint8_t* entry, bool whole_root);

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
};

struct AddOptions {
    bool use_file_time = true;  // the PC file's last-write time, else `now`
    std::int64_t now = 0;
};

// Copies the files in order; a refused file is skipped or ends the batch as the
// refusal says. Both FATs are written at the end of the batch; false when that failed.
bool add_files(FatVolume& volume, Directory& dir, const std::vector<PcSource>& sources, const AddOptions& options,
               AddReport& report);

// True when a refusal ends the batch rather than skipping the file.
bool ends_batch(AddResult why);

}  // namespace retrodisk::gemdos
