#include "pelmor/pelmor_export.h"

#include <algorithm>
#include <optional>
#include <memory>
#include <vector>

#include "pelmor/pelmor_medium.h"
#include "platform/pc_files.h"
#include "pelmor/snapshot_registers.h"
#include "pelmor/tap_export.h"
#include "pelmor/z80_export.h"

namespace retrodisk::pelmor {

namespace {

bool unsafe_in_pc_name(unsigned char c) {
    if (c < 32 || c >= 127) return true;
    switch (c) {
        case '/': case '\\': case ':': case '*': case '?': case '"': case '<': case '>': case '|': return true;
        default: return false;
    }
}

// The longest data a tape block can carry: its length field holds the data plus
// flag and checksum in 16 bits.
constexpr std::uint32_t max_tape_data = 0xFFFF - 2;

// The most a save takes from a file's data: its 16-bit length, or a snapshot's 48 KB.
constexpr std::size_t save_span = 0x10000;

enum class Kind { bin, z80, tape };

// Each PC file is written under a temporary name and takes its own only when
// complete (platform::PcFolder), so a failed save leaves no partial file.
class ExportRun {
public:
    ExportRun(const std::filesystem::path& folder, const std::function<void(const MessageText&)>& report,
              const std::function<bool(const std::string&)>& replace_existing)
        : folder_(platform::PcFolder::open(folder.string())), report_(report), replace_existing_(replace_existing) {}

    void save(const CatalogueEntry& entry, std::span<const std::uint8_t> data, Kind kind) {
        switch (kind) {
            case Kind::bin: save_bin(entry, data); break;
            case Kind::z80: save_z80(entry, data); break;
            case Kind::tape: save_tape(entry, data); break;
        }
    }

    ExportCounts finish() {
        if (tape_) {
            if (tape_ok_ && tape_.close()) counts_.tape_files = 1;
            else report_(file_not_created_message(tape_name_));
            tape_ = {};
        }
        return counts_;
    }

private:
    // The new file `name`; nothing when an existing one stays or it cannot be made.
    std::optional<platform::PcFile> start(const std::string& name) {
        kept_ = folder_.has_entry(name) && !(replace_existing_ && replace_existing_(name));
        if (kept_) return std::nullopt;
        platform::PcFile file = folder_.create_file(name);
        if (!file) {
            report_(file_not_created_message(name));
            return std::nullopt;
        }
        return file;
    }

    void save_bin(const CatalogueEntry& entry, std::span<const std::uint8_t> data) {
        std::string name = export_file_name(entry, ".bin");
        auto out = start(name);
        if (!out) return;
        bool ok = write(*out, data.first(entry.file_length));
        close_counted(*out, ok, name);
    }

    void save_z80(const CatalogueEntry& entry, std::span<const std::uint8_t> data) {
        std::string name = export_file_name(entry, ".z80");
        auto header = z80_header_from_block(data, entry.snapshot_sp);
        auto out = start(name);
        if (!out) return;
        bool ok = write(*out, header) && write(*out, data.first(snapshot_block::ram_size));
        close_counted(*out, ok, name);
    }

    void save_tape(const CatalogueEntry& entry, std::span<const std::uint8_t> data) {
        if (!tape_) {
            if (tape_refused_) return;
            tape_name_ = export_file_name(entry, ".tap");
            // A tape that cannot be made loses this block only: the next code file
            // starts its own tape. A tape kept as it is takes none of the blocks.
            auto out = start(tape_name_);
            if (!out) {
                tape_refused_ = kept_;
                return;
            }
            tape_ = std::move(*out);
            tape_ok_ = true;
        }
        if (!tape_ok_) return;
        auto bytes = data.first(entry.file_length);
        auto prefix = tap_prefix(entry);
        std::uint8_t checksum = tap_data_checksum(bytes);
        tape_ok_ = write(tape_, prefix) && write(tape_, bytes) && write(tape_, std::span<const std::uint8_t>(&checksum, 1));
        if (!tape_ok_) {
            // The tape is broken: nothing of it stays, and the rest of its blocks are not saved.
            report_(file_not_created_message(tape_name_));
            tape_.discard();
            tape_ = {};
            tape_refused_ = true;
        }
    }

    static bool write(platform::PcFile& out, std::span<const std::uint8_t> bytes) {
        return out.write(bytes.data(), bytes.size()) == bytes.size();
    }

    void close_counted(platform::PcFile& out, bool ok, const std::string& name) {
        if (!ok) out.discard();
        if (ok && out.close()) {
            ++counts_.other_files;
        } else {
            report_(file_not_created_message(name));
        }
    }

    platform::PcFolder folder_;
    const std::function<void(const MessageText&)>& report_;
    const std::function<bool(const std::string&)>& replace_existing_;
    ExportCounts counts_;
    platform::PcFile tape_;
    bool tape_ok_ = false;
    bool tape_refused_ = false;
    bool kept_ = false;  // the last file started exists and stays
    std::string tape_name_;
};

}  // namespace

std::string export_file_name(const CatalogueEntry& entry, const std::string& extension) {
    std::size_t length = name_length;
    while (length > 1 && entry.file_name[length - 1] == ' ') --length;
    const auto& n = entry.file_name;
    std::string name;
    bool leading_dots = true;
    for (std::size_t i = 0; i < length; ++i) {
        unsigned char c = n[i];
        leading_dots = leading_dots && c == '.';
        // Dots that start the name or stand in a run of two or more could climb or hide.
        bool dot_run = c == '.' && ((i > 0 && n[i - 1] == '.') || (i + 1 < length && n[i + 1] == '.'));
        name += unsafe_in_pc_name(c) || leading_dots || dot_run ? '_' : static_cast<char>(c);
    }
    return name + extension;
}

ExportCounts export_files(const Disk& disk, std::span<const ExportItem> items, bool save_bin,
                          const std::filesystem::path& folder,
                          const std::function<void(const MessageText&)>& report,
                          const std::function<bool(const std::string&)>& replace_existing) {
    ExportRun run(folder, report, replace_existing);
    Catalogue catalogue;
    std::vector<std::uint8_t> file;
    for (const ExportItem& item : items) {
        if (!read_catalogue(disk, item.area, catalogue)) {
            report(catalogue_unread_message(item.area));
            continue;
        }
        if (slot_offset(catalogue.sector_size, item.slot) + entry_size > catalogue.read_end()) continue;
        CatalogueEntry entry = catalogue_entry(catalogue.slot(item.slot));
        // Zeroed room for the units and for what a save takes past them; a file
        // too large for the largest buffer fails to read as it should.
        file.assign(std::min(file_buffer_size, std::max(units_bytes(disk.state, entry.file_units), save_span)), 0);
        if (!read_units(disk, item.area, entry.first_unit, entry.file_units, file)) {
            report(file_unread_message(entry.name()));
            continue;
        }
        Kind kind = Kind::tape;
        if (save_bin) {
            kind = Kind::bin;
        } else if (entry.is_snapshot()) {
            kind = Kind::z80;
            if (!snapshot_block::inside_ram(entry.snapshot_sp)) {
                report(snapshot_as_bin_message(entry.name()));
                kind = Kind::bin;
            }
        } else if (entry.file_length > max_tape_data) {
            report(tape_as_bin_message(entry.name()));
            kind = Kind::bin;
        }
        run.save(entry, file, kind);
    }
    return run.finish();
}

}  // namespace retrodisk::pelmor
