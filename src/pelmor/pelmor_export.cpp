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

// Each PC file is written under a temporary name and takes its own only when
// complete (platform::PcFolder), so a failed save leaves no partial file.
class ExportRun {
public:
    ExportRun(const std::filesystem::path& folder, const std::function<void(const MessageText&)>& report,
              const std::function<bool(const std::string&)>& replace_existing)
        : folder_(platform::PcFolder::open(folder.string())), report_(report), replace_existing_(replace_existing) {}

    void save(const CatalogueEntry& entry, std::span<const std::uint8_t> data, ExportKind kind) {
        const std::vector<std::uint8_t> bytes = form_bytes(entry, data, kind);
        if (kind == ExportKind::tape) {
            save_tape(entry, bytes);
            return;
        }
        const std::string name = export_file_name(entry, export_extension(kind));
        auto out = start(name);
        if (!out) return;
        const bool written = write(*out, bytes);
        if (!written) out->discard();
        if (written && out->close()) {
            ++counts_.other_files;
        } else {
            report_(file_not_created_message(name));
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

    // Every file saved as tape blocks in one export goes into the first one's .tap.
    void save_tape(const CatalogueEntry& entry, std::span<const std::uint8_t> blocks) {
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
        tape_ok_ = write(tape_, blocks);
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
                          const std::function<void(const MessageText&)>& report,
                          const std::function<bool(const std::string&)>& replace_existing,
                          const std::function<bool()>& stop) {
    ExportRun run(folder, report, replace_existing);
    Catalogue catalogue;
    std::vector<std::uint8_t> file;
    std::size_t done = 0;
    bool stopped = false;
    for (const ExportItem& item : items) {
        // Between two files only: the tape so far is closed as a whole below.
        if (stop && stop()) {
            stopped = true;
            break;
        }
        ++done;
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
    ExportCounts counts = run.finish();
    counts.files_done = done;
    counts.stopped = stopped;
    return counts;
}

}  // namespace retrodisk::pelmor
