/*
 * Turns the outcome codes and values of GemDos operations into message boxes and lines of text.
 * The functions keep no state and show nothing themselves: they return a ui::Message, a string, or
 * an optional that is empty where an outcome needs no box. The functions that map table and copy
 * outcomes reuse the single-message functions above them, so a change of wording there reaches
 * each outcome mapped to it.
 */
#include "gemdos/gemdos_texts.h"

#include "image/medium_texts.h"
#include "image/write_access.h"

namespace retrodisk::gemdos {
namespace {

// Gives the failures built on it the same caption, icon and button, so that only the text varies.
ui::Message error_box(const std::string& text) { return {text, "Error", ui::Icon::warning, ui::Buttons::ok}; }

}  // namespace

// The first value of each row is the box's text and the second its caption: a failed read shows
// "File read error" under a caption holding the path.
ui::Message add_message(AddResult why, const std::string& path, ui::Icon icon) {
    switch (why) {
        case AddResult::empty_name: return {"Invalid filename!", "Enter something", icon};
        case AddResult::all_spaces: return {"Invalid filename!", "All the spaces...", icon};
        case AddResult::no_dot: return {"Invalid filename!", "Must have dot before ext.", icon};
        case AddResult::forbidden_character: return {"Invalid filename!", "Not allowed: \"*+,/:;<=>?\\|", icon};
        case AddResult::partition_full: return {"Partition full!", "No place", icon};
        case AddResult::open_failed: return {"File open error ", path, icon};
        case AddResult::read_failed: return {"File read error ", path, icon};
        case AddResult::no_place: return {"No place for file", path, icon};
        case AddResult::name_exists: return {"Name exists!", "Name already in Dir.", icon};
        case AddResult::no_short_name:
            // With an empty path the caption is the bare reason, without a leading ": ".
            return {"Invalid filename!", (path.empty() ? "" : path + ": ") + "no 8.3 name can be made of it", icon};
        case AddResult::stopped: return {"Stopped before all files were added.", "Stopped", icon};
        case AddResult::directory_full: return {"DIR full!", "Error", icon};
        case AddResult::directory_cut: return {"DIR too long to change!", "Error", icon};
        case AddResult::write_failed: return {"Write to medium failed!", "Error", icon};
        // Success gives a value-initialized message, not an empty optional as in the outcome
        // functions below, so callers need to tell done apart themselves.
        case AddResult::done: break;
    }
    return {};
}

// Only name_exists gets its own wording; the other results go through add_message with `name` in
// the place of the path.
ui::Message named_add_message(AddResult why, const std::string& name, ui::Icon icon) {
    if (why == AddResult::name_exists) return {"Name exists!", name + ": name already in Dir.", icon};
    return add_message(why, name, icon);
}

ui::Message no_partition_message() { return {"Pick a partition first.", "No partition", ui::Icon::warning}; }

// Expects the geometry left by the failed check, since the text quotes its numbers; open_volume
// hands it over in the refused volume.
ui::Message partition_refused_message(VolumeError error, const VolumeGeometry& geometry) {
    return {volume_error_text(error, geometry), "Partition refused", ui::Icon::warning};
}

ui::Message folder_refused_message(FolderRefusal why, const std::string& name) {
    // Any refusal other than too_deep gets the text about a folder leading back.
    return {why == FolderRefusal::too_deep ? "Folders nested too deep." : "Folder leads back to a folder above it.",
            name, ui::Icon::warning};
}

ui::Message extract_open_failed_message(const std::string& name) { return {"File open error.", name, ui::Icon::error}; }

ui::Message sector_unread_message(std::uint64_t sector) {
    return error_box("Read error at sector " + std::to_string(sector));
}
ui::Message backup_failed_message() { return error_box("Backup file write failed."); }
ui::Message root_write_failed_message() { return error_box("Write of sector 0 failed."); }
ui::Message file_unread_message() { return error_box("File read failed."); }
ui::Message file_write_failed_message() { return error_box("File write failed."); }

std::string entry_failed_text(const std::string& reason) {
    // The std::string wrapper is needed because two C strings cannot be joined with +.
    return reason.empty() ? entry_failed_line : std::string(entry_failed_line) + " " + reason;
}

std::string partition_copy_stopped_text(std::uint64_t bytes_written, const std::string& path) {
    // Counts in 512-byte sectors whatever the medium uses: 1048576 bytes written read as 2048
    // sectors.
    return "Interrupted: " + path + " holds the first " + std::to_string(bytes_written / 512) +
           " sectors of the partition only.";
}

std::string extract_stopped_text(int files_copied, const std::string& next) {
    // Only 1 takes the singular; 0 gives "0 files copied".
    return "Interrupted: " + std::to_string(files_copied) + (files_copied == 1 ? " file" : " files") +
           " copied; " + next + " and what follows were not copied.";
}

ui::Message replace_pc_file_question(const std::string& pc_name) {
    return {pc_name + " exists already. Replace it?", "Extract", ui::Icon::question, ui::Buttons::yes_all_no};
}

ui::Message sector0_write_question(const std::string& operation) {
    return {"Are you sure?", operation, ui::Icon::question, ui::Buttons::ok_cancel};
}

ui::Message not_saved_sector_message(const std::string& path, std::int64_t size) {
    // The size decides first, so the complaint about the content appears only for a file of
    // exactly 512 bytes. A file of 1024 bytes gives "1024 bytes, a saved sector 0 holds 512".
    std::string why = size != 512 ? std::to_string(size) + " bytes, a saved sector 0 holds 512"
                                   : "neither a partition table nor a boot sector";
    return error_box("Not a saved sector 0.\n" + path + ": " + why);
}

std::optional<ui::Message> table_write_message(TableWrite outcome) {
    switch (outcome) {
        case TableWrite::backup_failed: return backup_failed_message();
        case TableWrite::write_failed: return root_write_failed_message();
        // The outcomes without a box are listed one by one instead of under a default, so a
        // compiler that warns about unhandled enumerators points out a new one.
        case TableWrite::written:
        case TableWrite::nothing_to_write:
        case TableWrite::backup_unopened: break;
    }
    return std::nullopt;
}

// `check` must come from the same attempt as `outcome`: its error explains a file that did not
// open, its size a file that was refused. The other outcomes ignore both it and the path.
std::optional<ui::Message> table_restore_message(TableRestore outcome, const std::string& path,
                                                 const SavedSectorCheck& check) {
    switch (outcome) {
        case TableRestore::file_unopened:
            return image::with_open_reason(image::file_open_failed_message(), path, check.error);
        case TableRestore::not_a_sector0: return not_saved_sector_message(path, check.size);
        case TableRestore::file_unread: return file_unread_message();
        case TableRestore::write_failed: return root_write_failed_message();
        case TableRestore::written: break;
    }
    return std::nullopt;
}

std::optional<ui::Message> partition_copy_message(const PartitionCopy& copy) {
    switch (copy.status) {
        case PartitionCopy::Status::file_unopened: return image::file_open_failed_message();
        // failed_sector is read for this status alone; in the others it says nothing about the
        // copy.
        case PartitionCopy::Status::read_failed: return sector_unread_message(copy.failed_sector);
        case PartitionCopy::Status::write_failed: return file_write_failed_message();
        case PartitionCopy::Status::done:
        case PartitionCopy::Status::no_partition:
        // A stopped copy gets no box; partition_copy_stopped_text has the words for it.
        case PartitionCopy::Status::stopped: break;
    }
    return std::nullopt;
}

}  // namespace retrodisk::gemdos
