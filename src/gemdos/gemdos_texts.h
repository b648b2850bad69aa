// The words of GemDos operations: each message box's text, caption and icon,
// built once here for the GemDos browser and the command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "gemdos/add.h"
#include "gemdos/disk.h"
#include "gemdos/extract.h"
#include "gemdos/fat_volume.h"
#include "ui/prompts.h"

namespace retrodisk::gemdos {

// Why a file was not added or a folder not made; `path` names the PC file (Add files).
// Add files shows these as warnings, New folder as errors.
ui::Message add_message(AddResult why, const std::string& path, ui::Icon icon);
// The same, naming the file or folder also where the window's text does not
// (the command line, where no dialog shows which one it was).
ui::Message named_add_message(AddResult why, const std::string& name, ui::Icon icon);

ui::Message no_partition_message();                     // "Pick a partition first."
ui::Message partition_refused_message(VolumeError error, const VolumeGeometry& geometry);
ui::Message folder_refused_message(FolderRefusal why, const std::string& name);
ui::Message extract_open_failed_message(const std::string& name);  // "File open error."
// The second info line of an entry that was not copied whole: "Error!", then
// the reason when one is known ("Error! No space left on device").
inline constexpr const char* entry_failed_line = "Error!";
std::string entry_failed_text(const std::string& reason);
// Why a file was not copied, when the medium is at fault.
inline constexpr const char* medium_unread_reason = "Read error on the medium";
inline constexpr const char* chain_ends_early_reason = "Its cluster chain ends before its size";
// A stop (Ctrl-C) during an extract: how far it got.
std::string extract_stopped_text(int files_copied, const std::string& next);
// A stop during the partition extract: what the file holds.
std::string partition_copy_stopped_text(std::uint64_t bytes_written, const std::string& path);

// The partition side's failures, all shown as "Error".
ui::Message sector_unread_message(std::uint64_t sector);  // "Read error at sector N"
ui::Message backup_failed_message();                       // "Backup file write failed."
ui::Message root_write_failed_message();                   // "Write of sector 0 failed."
ui::Message file_unread_message();                         // "File read failed."
ui::Message file_write_failed_message();                   // "File write failed."

// "PT from file" refused a file before touching sector 0; the second line names
// the file and why.
ui::Message not_saved_sector_message(const std::string& path, std::int64_t size);
// Extract meets a PC file of the same name: Yes, Yes to all, No.
ui::Message replace_pc_file_question(const std::string& pc_name);
// "Are you sure?" before sector 0 is written, captioned with the button's name
// ("Write PT", "PT from file").
ui::Message sector0_write_question(const std::string& operation);
// The message box of a partition-side outcome, shown alike by the window and
// the command line; nothing where the outcome needs none (done, nothing to
// write, no partition chosen, and a backup file that could not be made, which
// each front end reports in its own way).
std::optional<ui::Message> table_write_message(TableWrite outcome);
std::optional<ui::Message> table_restore_message(TableRestore outcome, const std::string& path,
                                                 const SavedSectorCheck& check);
std::optional<ui::Message> partition_copy_message(const PartitionCopy& copy);
// "No partitions found" on standard error of the commands that list them.
constexpr const char* no_partitions_found_line = "no partitions found";

}  // namespace retrodisk::gemdos
