/*
 * Takes PC files through to stored Pelmor files. The file name decides the converter; the bytes
 * are read into memory, converted, and passed to store_entry, which picks the area, checks space
 * and names, and writes through write_entry. A .tzx is first turned into .tap bytes, and both tape
 * kinds then go block by block through one loop, while other kinds yield a single file. The
 * caller's Catalogue is a work buffer filled again for each store, and the naming counters are
 * references that carry on from file to file. Problems go to the events and end the current PC
 * file, not the run.
 */
#include "pelmor/pelmor_import.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "image/medium_texts.h"
#include "image/storage.h"
#include "pelmor/binary_file.h"
#include "pelmor/pelmor_texts.h"
#include "pelmor/scr_screen.h"
#include "pelmor/sna_snapshot.h"
#include "pelmor/szx_snapshot.h"
#include "pelmor/tape_file.h"
#include "pelmor/tzx_tape.h"
#include "pelmor/z80_snapshot.h"

namespace retrodisk::pelmor {

namespace {

// The extension must be given in lower case, since only the file name's characters are lowered.
bool has_extension(const std::string& file_name, const char* extension) {
    const std::size_t n = std::char_traits<char>::length(extension);
    if (file_name.size() < n) return false;
    return std::equal(file_name.end() - static_cast<std::ptrdiff_t>(n), file_name.end(), extension,
                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace

PcFileKind pc_file_kind(const std::string& file_name) {
    if (file_name.empty()) return PcFileKind::skipped;
    // These two come before the switch because both end in X, which the switch would skip.
    if (has_extension(file_name, ".tzx")) return PcFileKind::tzx;
    if (has_extension(file_name, ".szx")) return PcFileKind::szx;
    unsigned char last = static_cast<unsigned char>(file_name.back());
    // Clearing bit 0x20 makes a lower-case letter upper case. Digits stay out of it: '0' (0x30)
    // would become 0x10 and .z80 would no longer match.
    if (last > 64) last = static_cast<unsigned char>(last & ~0x20);
    // Only the last character counts, so "notes.txt" is imported as raw binary and a file called
    // "map" is read as a tape.
    switch (last) {
    case '0': return PcFileKind::z80;
    case 'A': return PcFileKind::sna;
    case 'N':
    case 'T': return PcFileKind::binary;
    case 'P': return PcFileKind::tape;
    case 'R': return PcFileKind::screen;
    default: return PcFileKind::skipped;
    }
}

ZxName pc_base_name(const std::string& file_name) {
    // The cut to 15 characters comes first, so a long name loses more than its extension:
    // "longfilename01.tap" becomes "longfilename01." and then "longfilenam". A name of four
    // characters or fewer leaves only padding.
    const std::size_t n = std::min<std::size_t>(file_name.size(), zx_name_length);
    return padded_name(file_name.substr(0, n > 4 ? n - 4 : 0));
}

int area_of_character(std::uint8_t c) {
    if (c >= 'a' && c <= 'z') return c - 'a';
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= '0' && c <= '9') return c - '0' + 26;
    return area_count - 1;
}

namespace {

// Compares all the name bytes exactly: case counts, so "Game" and "GAME" can stand side by side in
// an area.
bool same_name(const std::uint8_t* entry, const ZxName& name) {
    return std::equal(name.begin(), name.end(), entry + entry_file_name_at);
}

std::uint32_t units_for(const Disk& disk, std::uint32_t bytes) {
    const std::size_t unit = unit_size(disk.state);
    // Rounds up to whole units: 6912 bytes take 14 units of 512 bytes or 7 of 1024. No bytes take
    // no units.
    return static_cast<std::uint32_t>((bytes + unit - 1) / unit);
}

CatalogueEntry entry_of(const ConvertedFile& file, std::uint16_t first_unit, std::uint8_t units) {
    CatalogueEntry entry;
    entry.file_type = file.file_type;
    entry.file_name = file.name;
    entry.file_length = file.file_length;
    entry.param1 = file.param1;
    entry.param2 = file.param2;
    entry.first_unit = first_unit;
    entry.file_units = units;
    entry.snapshot_sp = file.snapshot_sp;
    return entry;
}

// Data, then the header's first free unit, then the entry, each stored (flushed)
// before the next is written. Stopped anywhere, the disk at worst keeps units
// behind the pointer that no entry lists; a listed file's units always lie
// below the pointer, so the next import never writes over them.
StoreResult write_entry(const Disk& disk, Catalogue& catalogue, std::size_t slot, const CatalogueEntry& entry,
                        const ConvertedFile& file) {
    if (!write_units(disk, catalogue.area, entry.first_unit, entry.file_units, file.data) || !disk.medium.flush()) {
        return StoreResult::write_failed;
    }
    // The copy in memory changes before its sector is written, so after a failed write it is ahead
    // of the disk and must not be taken for what is stored.
    CatalogueHeader header = catalogue_header(catalogue.header());
    header.first_free_unit = static_cast<std::uint16_t>(header.first_free_unit + entry.file_units);
    put_catalogue_header(catalogue.header(), header);
    if (!write_catalogue_sector(disk, catalogue, 0) || !disk.medium.flush()) return StoreResult::write_failed;
    put_catalogue_entry(catalogue.slot(slot), entry);
    // The header fills sector 0, so slot 10 with 256-byte sectors starts at 256 + 320 = 576, in
    // sector 2. Entries never cross a sector boundary, as 32 divides both sector sizes, so one
    // sector is enough to write.
    const auto slot_sector = static_cast<std::uint32_t>(slot_offset(catalogue.sector_size, slot) / catalogue.sector_size);
    if (!write_catalogue_sector(disk, catalogue, slot_sector) || !disk.medium.flush()) {
        return StoreResult::write_failed;
    }
    return StoreResult::stored;
}

}  // namespace

StoreOutcome store_entry(const Disk& disk, Catalogue& catalogue, ConvertedFile& file, std::uint8_t pc_first,
                         const ZxName& base_name, ImportNaming& naming) {
    StoreOutcome outcome;
    // Runs at most twice: the second pass happens only after a rename, which clears may_rename.
    for (;;) {
        // The area, and the name's first character that says it
        const std::uint8_t found = file.from_tape ? file.name[0] : pc_first;
        const int area = area_of_character(found);
        // area_of_character returns 35 both for a real '9' and for its fallback, so the ranges are
        // tested again here.
        const bool known = (found >= 'a' && found <= 'z') || (found >= 'A' && found <= 'Z') ||
                           (found >= '0' && found <= '9');
        // Keeps the stored name in step with its area. Outside tapes this replaces the converter's
        // first character with that of the PC name; "_demo.scr" goes to area 9 with a name
        // starting with '9'.
        file.name[0] = known ? found : '9';
        // Must run before the duplicate search, so that the name compared is the very one that
        // would be stored.
        for (auto& c : file.name) {
            if (c >= 128 || c < 32) c = '?';
        }
        outcome.name = file.name;
        outcome.area = area;

        // Read on each pass, because a renamed file may begin with another character and so belong
        // to another area.
        if (!read_catalogue(disk, area, catalogue)) {
            outcome.result = StoreResult::catalogue_unread;
            return outcome;
        }
        const CatalogueHeader header = catalogue_header(catalogue.header());
        // file_units is one byte: a file that needs more units has no place either.
        const std::uint32_t units = units_for(disk, file.byte_count);
        // The sum needs 32 bits: 65500 + 200 would wrap to 164 in 16 bits and seem to fit. This
        // test precedes the name search, so a full area answers no_place even when the name is
        // there too.
        if (units > 255 || std::uint32_t{header.first_free_unit} + units > header.area_units) {
            outcome.result = StoreResult::no_place;
            return outcome;
        }
        std::size_t slot = 0;
        bool duplicate = false;
        // The end test guards the slot access and must stay first. The search stops at the first
        // empty slot, so entries have to be packed: a name behind a gap would not be noticed.
        for (; slot_offset(catalogue.sector_size, slot) < catalogue.end() && !slot_empty(catalogue.slot(slot)); ++slot) {
            if (same_name(catalogue.slot(slot), file.name)) {
                duplicate = true;
                break;
            }
        }
        if (duplicate) {
            if (file.from_tape && file.may_rename) {
                // The counter is one byte and goes from 255 back to 0. It stays raised even if the
                // second pass stores nothing.
                ++naming.rename_counter;
                file.name = counted_name(naming.rename_stem, naming.rename_counter, base_name);
                file.may_rename = false;
                continue;
            }
            outcome.result = StoreResult::name_exists;
            return outcome;
        }
        // Without a duplicate the loop ended at an empty slot, which is used, or at the end of the
        // catalogue.
        if (slot_offset(catalogue.sector_size, slot) >= catalogue.end()) {
            outcome.result = StoreResult::no_catalogue_place;
            return outcome;
        }
        const CatalogueEntry entry = entry_of(file, header.first_free_unit, static_cast<std::uint8_t>(units));
        outcome.result = write_entry(disk, catalogue, slot, entry, file);
        return outcome;
    }
}

namespace {

// Files longer than every converter takes are read only that far: they are
// refused by size (a .sna by the sizes of 128K ones too). Tapes and .szx
// snapshots are read whole, up to a bound no such file comes near.
constexpr std::size_t converter_read_limit = std::max(max_z80_size, sna_128k_long_size) + 1;
constexpr std::uint64_t max_whole_file = 64u << 20;

bool read_whole(PcFileKind kind) {
    return kind == PcFileKind::tape || kind == PcFileKind::tzx || kind == PcFileKind::szx;
}

// The bytes a converter needs; false when the file could not be read.
bool read_pc_file(image::Storage& file, PcFileKind kind, std::vector<std::uint8_t>& bytes) {
    if (file.size() < 0) return false;
    const auto size = static_cast<std::uint64_t>(file.size());
    std::uint64_t wanted = size;
    if (read_whole(kind)) {
        if (size > max_whole_file) return false;
    } else {
        // The limit is one byte above the largest accepted size, so an overlong file still looks
        // too long to its converter instead of being cut to a valid length.
        wanted = std::min<std::uint64_t>(size, converter_read_limit);
    }
    bytes.resize(static_cast<std::size_t>(wanted));
    // A short read counts as a failure, so a converter never sees a partly filled buffer.
    return file.read_at(0, bytes.data(), bytes.size()) == bytes.size();
}

Conversion convert(PcFileKind kind, std::span<const std::uint8_t> bytes, const ZxName& base_name) {
    switch (kind) {
    case PcFileKind::z80: return convert_z80(bytes, base_name);
    case PcFileKind::sna: return convert_sna(bytes, base_name);
    case PcFileKind::screen: return convert_scr(bytes, base_name);
    case PcFileKind::szx: return convert_szx(bytes, base_name);
    // Tapes are handled before this is called and skipped files have returned by then, so only
    // binary arrives here. A new kind without its own case would be stored as raw binary.
    default: return convert_bin(bytes, base_name);
    }
}

// Tells the window what a store came to; true when the file was stored.
bool report_store(const StoreOutcome& outcome, const ImportEvents& events) {
    const std::string name = name_text(outcome.name);
    switch (outcome.result) {
    case StoreResult::stored: events.stored_name(name); return true;
    case StoreResult::no_place: events.message(no_place_message()); break;
    case StoreResult::no_catalogue_place: events.message(no_catalogue_place_message()); break;
    case StoreResult::name_exists:
        events.line(name);
        events.message(name_exists_message(name));
        break;
    case StoreResult::catalogue_unread: events.message(catalogue_unread_message(outcome.area)); break;
    case StoreResult::write_failed: events.message(not_written_message(name)); break;
    }
    return false;
}

}  // namespace

ImportSummary import_pc_file_summary(const Disk& disk, Catalogue& catalogue, const std::string& path,
                                     ImportNaming& naming, const ImportEvents& events) {
    using Stop = ImportSummary::Stop;
    ImportSummary summary;
    const std::string file_name = std::filesystem::path(path).filename().string();
    events.line(file_name);
    std::unique_ptr<image::Storage> file = image::open_storage(path, platform::Access::read);
    // Opening comes before the check of the kind, so a file that cannot be opened is reported as
    // unreadable even if its name would be skipped.
    if (!file) {
        events.message(image::with_reason(file_load_error_message(), path));
        summary.stop = Stop::unreadable;
        return summary;
    }
    const PcFileKind kind = pc_file_kind(file_name);
    if (kind == PcFileKind::skipped) {
        events.message(not_zx_kind_message(file_name));
        summary.stop = Stop::skipped;
        return summary;
    }
    if (file->size() == 0) {
        events.message(empty_file_message(path));
        summary.stop = Stop::empty;
        return summary;
    }
    std::vector<std::uint8_t> bytes;
    if (!read_pc_file(*file, kind, bytes)) {
        events.message(image::with_reason(file_load_error_message(), path));
        summary.stop = Stop::unreadable;
        return summary;
    }
    // Closes the PC file before anything is converted or stored; from here on only bytes is used.
    file.reset();
    const ZxName base_name = pc_base_name(file_name);
    const auto pc_first = static_cast<std::uint8_t>(file_name.empty() ? 0 : file_name[0]);

    auto refused = [&](ConvertError error, const std::string& detail) {
        events.message(image::with_reason(convert_message(error, detail), path));
        summary.stop = Stop::conversion;
        summary.conversion = error;
    };
    // Stores one converted file; false when it was refused.
    auto store = [&](Conversion& c) {
        StoreOutcome outcome = store_entry(disk, catalogue, c.file, pc_first, base_name, naming);
        if (!report_store(outcome, events)) {
            summary.stop = Stop::store;
            summary.store = outcome.result;
            return false;
        }
        ++summary.stored;
        return true;
    };

    if (kind == PcFileKind::tzx) {
        // The whole tape is checked before its first block is stored.
        TapeFromTzx tap = tzx_to_tap(bytes);
        if (tap.error != ConvertError::none) {
            refused(tap.error, tap.detail);
            return summary;
        }
        // From here a .tzx is handled exactly like a .tap.
        bytes = std::move(tap.tap);
    } else if (kind != PcFileKind::tape) {
        Conversion c = convert(kind, bytes, base_name);
        if (!c.ok()) {
            refused(c.error, c.detail);
            return summary;
        }
        // The result can be ignored: store has already filled in the summary and sent the
        // messages.
        store(c);
        return summary;
    }
    HeaderlessNaming headerless{naming.headerless_stem, naming.headerless_counter, base_name};
    std::size_t position = 0;
    // Only next_tape_block can move position, so a successful call has to advance it or the loop
    // would not end. Blocks are converted and stored in turn: if the third of a .tap is bad, the
    // first two stay on the disk and the summary holds both stored = 2 and the stop reason.
    while (position < bytes.size()) {
        Conversion c = next_tape_block(bytes, position, headerless);
        if (!c.ok()) {
            refused(c.error, {});
            break;
        }
        // One refused block, even just a name that exists, ends the tape; the blocks behind it are
        // not tried.
        if (!store(c)) break;
    }
    return summary;
}

int import_pc_file(const Disk& disk, Catalogue& catalogue, const std::string& path, ImportNaming& naming,
                   const ImportEvents& events) {
    return import_pc_file_summary(disk, catalogue, path, naming, events).stored;
}

ImportRun import_pc_files(const Disk& disk, Catalogue& catalogue, std::span<const std::string> paths,
                          ImportNaming& naming, const ImportEvents& events, const std::function<bool()>& stop) {
    ImportRun run;
    for (const std::string& path : paths) {
        // Between two files only: each file's stores are whole or not begun.
        if (stop && stop()) {
            run.stopped = true;
            break;
        }
        run.stored += import_pc_file(disk, catalogue, path, naming, events);
        // Counts files that failed as well. After a stop it is the index of the first path not
        // begun: with files_done at 2, paths[2] is untouched.
        ++run.files_done;
    }
    return run;
}

}  // namespace retrodisk::pelmor
