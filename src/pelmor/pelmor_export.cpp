#include "pelmor/pelmor_export.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <vector>

#include "pelmor/pelmor_medium.h"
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

class ExportRun {
public:
    ExportRun(const std::filesystem::path& folder, const std::function<void(const MessageText&)>& report)
        : folder_(folder), report_(report) {}

    void save(const CatalogueEntry& entry, std::span<const std::uint8_t> data, Kind kind) {
        switch (kind) {
            case Kind::bin: save_bin(entry, data); break;
            case Kind::z80: save_z80(entry, data); break;
            case Kind::tape: save_tape(entry, data); break;
        }
    }

    ExportCounts finish() {
        if (tape_) {
            tape_->close();
            if (*tape_) counts_.tape_files = 1;
            else report_(file_not_created_message(tape_name_));
            tape_.reset();
        }
        return counts_;
    }

private:
    void save_bin(const CatalogueEntry& entry, std::span<const std::uint8_t> data) {
        std::string name = export_file_name(entry, ".bin");
        std::ofstream out(folder_ / name, std::ios::binary | std::ios::trunc);
        write(out, data.first(entry.file_length));
        close_counted(out, name);
    }

    void save_z80(const CatalogueEntry& entry, std::span<const std::uint8_t> data) {
        std::string name = export_file_name(entry, ".z80");
        auto header = z80_header_from_block(data, entry.snapshot_sp);
        std::ofstream out(folder_ / name, std::ios::binary | std::ios::trunc);
        write(out, header);
        write(out, data.first(snapshot_block::ram_size));
        close_counted(out, name);
    }

    void save_tape(const CatalogueEntry& entry, std::span<const std::uint8_t> data) {
        if (!tape_) {
            tape_name_ = export_file_name(entry, ".tap");
            tape_ = std::make_unique<std::ofstream>(folder_ / tape_name_, std::ios::binary | std::ios::trunc);
            if (!*tape_) {
                report_(file_not_created_message(tape_name_));
                tape_.reset();
                return;
            }
        }
        auto bytes = data.first(entry.file_length);
        auto prefix = tap_prefix(entry);
        std::uint8_t checksum = tap_data_checksum(bytes);
        write(*tape_, prefix);
        write(*tape_, bytes);
        write(*tape_, std::span<const std::uint8_t>(&checksum, 1));
        if (!*tape_) {
            // The tape is broken from here on: report it, and let a later file start a new one.
            report_(file_not_created_message(tape_name_));
            tape_.reset();
        }
    }

    static void write(std::ofstream& out, std::span<const std::uint8_t> bytes) {
        if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    void close_counted(std::ofstream& out, const std::string& name) {
        if (out) out.close();
        if (out) {
            ++counts_.other_files;
        } else {
            report_(file_not_created_message(name));
        }
    }

    std::filesystem::path folder_;
    const std::function<void(const MessageText&)>& report_;
    ExportCounts counts_;
    std::unique_ptr<std::ofstream> tape_;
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
                          const std::function<void(const MessageText&)>& report) {
    ExportRun run(folder, report);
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
