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

// The PC file bytes of one entry in the given form, from its data (the file's
// units, zero beyond them up to save_span).
std::vector<std::uint8_t> form_bytes(const CatalogueEntry& entry, std::span<const std::uint8_t> data, ExportKind kind) {
    std::vector<std::uint8_t> out;
    switch (kind) {
    case ExportKind::bin: out.assign(data.begin(), data.begin() + entry.file_length); break;
    case ExportKind::z80: {
        const auto header = z80_header_from_block(data, entry.snapshot_sp);
        out.assign(header.begin(), header.end());
        out.insert(out.end(), data.begin(), data.begin() + snapshot_block::ram_size);
        break;
    }
    case ExportKind::tape: {
        const auto prefix = tap_prefix(entry);
        const auto bytes = data.first(entry.file_length);
        out.assign(prefix.begin(), prefix.end());
        out.insert(out.end(), bytes.begin(), bytes.end());
        out.push_back(tap_data_checksum(bytes));
        break;
    }
    }
    return out;
}

// The file's units into data, zeroed room for what a save takes past them; a
// file too large for the largest buffer fails to read as it should.
bool read_file_data(const Disk& disk, int area, const CatalogueEntry& entry, std::vector<std::uint8_t>& data) {
    data.assign(std::min(file_buffer_size, std::max(units_bytes(disk.state, entry.file_units), save_span)), 0);
    return read_units(disk, area, entry.first_unit, entry.file_units, data);
}

class ExportRun {
public:
    ExportRun(const std::filesystem::path& folder, const std::function<void(const MessageText&)>& report)
        : folder_(folder), report_(report) {}

    void save(const CatalogueEntry& entry, std::span<const std::uint8_t> data, ExportKind kind) {
        const std::vector<std::uint8_t> bytes = form_bytes(entry, data, kind);
        if (kind == ExportKind::tape) {
            save_tape(entry, bytes);
            return;
        }
        const std::string name = export_file_name(entry, export_extension(kind));
        std::ofstream out(folder_ / name, std::ios::binary | std::ios::trunc);
        write(out, bytes);
        if (out) out.close();
        if (out) {
            ++counts_.other_files;
        } else {
            report_(file_not_created_message(name));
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
    // Every file saved as tape blocks in one export goes into the first one's .tap.
    void save_tape(const CatalogueEntry& entry, std::span<const std::uint8_t> blocks) {
        if (!tape_) {
            tape_name_ = export_file_name(entry, ".tap");
            tape_ = std::make_unique<std::ofstream>(folder_ / tape_name_, std::ios::binary | std::ios::trunc);
            if (!*tape_) {
                report_(file_not_created_message(tape_name_));
                tape_.reset();
                return;
            }
        }
        write(*tape_, blocks);
        if (!*tape_) {
            // The tape is broken from here on: report it, and let a later file start a new one.
            report_(file_not_created_message(tape_name_));
            tape_.reset();
        }
    }

    static void write(std::ofstream& out, std::span<const std::uint8_t> bytes) {
        if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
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

ExportKind export_kind(const CatalogueEntry& entry, bool save_bin) {
    if (save_bin) return ExportKind::bin;
    if (entry.is_snapshot()) return snapshot_block::inside_ram(entry.snapshot_sp) ? ExportKind::z80 : ExportKind::bin;
    return entry.file_length > max_tape_data ? ExportKind::bin : ExportKind::tape;
}

const char* export_extension(ExportKind kind) {
    switch (kind) {
    case ExportKind::z80: return ".z80";
    case ExportKind::tape: return ".tap";
    default: return ".bin";
    }
}

std::uint64_t export_size(const CatalogueEntry& entry, ExportKind kind) {
    switch (kind) {
    case ExportKind::z80: return z80_header_size + snapshot_block::ram_size;
    case ExportKind::tape: return tap_prefix_size + std::uint64_t{entry.file_length} + 1;
    default: return entry.file_length;
    }
}

bool export_bytes(const Disk& disk, int area, const CatalogueEntry& entry, ExportKind kind,
                  std::vector<std::uint8_t>& out) {
    std::vector<std::uint8_t> data;
    if (!read_file_data(disk, area, entry, data)) return false;
    out = form_bytes(entry, data, kind);
    return true;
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
        if (!read_file_data(disk, item.area, entry, file)) {
            report(file_unread_message(entry.name()));
            continue;
        }
        const ExportKind kind = export_kind(entry, save_bin);
        if (!save_bin && kind == ExportKind::bin) {
            report(entry.is_snapshot() ? snapshot_as_bin_message(entry.name()) : tape_as_bin_message(entry.name()));
        }
        run.save(entry, file, kind);
    }
    return run.finish();
}

}  // namespace retrodisk::pelmor
