// Importing PC files into a Pelmor disk: each file is converted (screen,
// snapshot, raw binary, or every block of a tape) and each result stored in the
// area its name begins with: its data, then the header's first free unit, then
// its catalogue entry.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "pelmor/pelmor_disk.h"
#include "pelmor/pelmor_texts.h"
#include "pelmor/zx_conversion.h"

namespace retrodisk::pelmor {

// Which converter takes a PC file: .tzx and .szx by their extension (any
// case), every other file by the last character of its name.
enum class PcFileKind { skipped, z80, sna, binary, tape, screen, tzx, szx };
PcFileKind pc_file_kind(const std::string& file_name);

// The name without its last four characters (the extension with its point),
// from at most the first 15 characters, padded with spaces.
ZxName pc_base_name(const std::string& file_name);

// The area a name's first character selects: a..z and A..Z their letter, 0..9
// areas 26..35, anything else area 9 (35).
int area_of_character(std::uint8_t c);

// Stems (at most two characters, from the browser's edits) and the counters
// that live as long as the program.
struct ImportNaming {
    std::string headerless_stem;
    std::string rename_stem;
    std::uint8_t& headerless_counter;
    std::uint8_t& rename_counter;
};

enum class StoreResult {
    stored,
    no_place,            // "No place in pelmor!" (also for more than 255 units)
    no_catalogue_place,  // "No place in CAT!"
    name_exists,         // "Name already exists!"
    catalogue_unread,    // the catalogue could not be read: nothing is written
    write_failed,        // a write of the medium failed
};

struct StoreOutcome {
    StoreResult result = StoreResult::stored;
    ZxName name{};  // the name as stored (or refused)
    int area = -1;
};

// Stores one converted file. pc_first is the first character of the PC file's
// name (the area of everything not from a tape); a tape block that meets its
// name in the area is renamed once with the rename stem, the counter and
// base_name.
StoreOutcome store_entry(const Disk& disk, Catalogue& catalogue, ConvertedFile& file, std::uint8_t pc_first,
                         const ZxName& base_name, ImportNaming& naming);

// What the import tells its window while it runs.
struct ImportEvents {
    std::function<void(const std::string&)> line;         // the transfer line (110)
    std::function<void(const MessageText&)> message;      // a message box
    std::function<void(const std::string&)> stored_name;  // "Selected/copied:" (list 103)
};

// How an import of one PC file ended: the files stored, and what stopped it.
struct ImportSummary {
    enum class Stop { none, skipped, empty, unreadable, conversion, store };
    int stored = 0;
    Stop stop = Stop::none;
    ConvertError conversion = ConvertError::none;  // with Stop::conversion
    StoreResult store = StoreResult::stored;        // with Stop::store
};

// Imports one PC file (path), as import_pc_file does, and says how it ended.
ImportSummary import_pc_file_summary(const Disk& disk, Catalogue& catalogue, const std::string& path,
                                     ImportNaming& naming, const ImportEvents& events);

// Imports one PC file (path); returns the number of Pelmor files stored. Each is
// flushed to the medium before it counts: one the medium cannot store is
// reported as a write error.
int import_pc_file(const Disk& disk, Catalogue& catalogue, const std::string& path, ImportNaming& naming,
                   const ImportEvents& events);

// How an import of several PC files went.
struct ImportRun {
    int stored = 0;             // Pelmor files stored
    std::size_t files_done = 0; // PC files handled before the end or the stop
    bool stopped = false;       // stop() said so before files_done + 1
};

// Imports the PC files in order; asks stop() before each file (never during one).
ImportRun import_pc_files(const Disk& disk, Catalogue& catalogue, std::span<const std::string> paths,
                          ImportNaming& naming, const ImportEvents& events, const std::function<bool()>& stop = {});

}  // namespace retrodisk::pelmor
