// Copying Pelmor files to PC files: raw .bin, .z80 snapshots, and one .tap per
// export that collects every file saved as tape blocks.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "pelmor/pelmor_disk.h"
#include "pelmor/pelmor_texts.h"

namespace retrodisk::pelmor {

struct ExportItem {
    int area = 0;
    std::size_t slot = 0;
};

struct ExportCounts {
    int tape_files = 0;   // 0 or 1
    int other_files = 0;  // .z80 and .bin
    std::size_t files_done = 0;  // items handled before the end or the stop
    bool stopped = false;        // stop() said so before the next item
};

// The PC name of a Pelmor file: the 15 name bytes without trailing spaces (the
// first always stays), characters a PC name cannot hold and anything that
// would leave the folder (separators, a leading dot run) written as "_", then
// the extension (".bin", ".z80", ".tap").
std::string export_file_name(const CatalogueEntry& entry, const std::string& extension);

// The form a file is saved in: raw with save_bin; otherwise a snapshot as .z80
// and anything else as tape blocks, unless the form cannot hold it (a register
// block outside the RAM image, data longer than a tape block): then raw.
enum class ExportKind { bin, z80, tape };
ExportKind export_kind(const CatalogueEntry& entry, bool save_bin);
const char* export_extension(ExportKind kind);  // ".bin", ".z80", ".tap"

// Bytes of the PC file that the entry alone becomes (a .tap holds its two blocks).
std::uint64_t export_size(const CatalogueEntry& entry, ExportKind kind);

// The PC file's bytes; false when the file's units cannot be read.
bool export_bytes(const Disk& disk, int area, const CatalogueEntry& entry, ExportKind kind,
                  std::vector<std::uint8_t>& out);

// Exports the items in order into folder; each file is written under a
// temporary name and renamed when complete. A PC file that exists already is
// replaced only when replace_existing says so (unset: it stays). Every problem (a catalogue or file
// that cannot be read, an output file that cannot be written, a snapshot or
// tape file saved raw instead) is reported and the export goes on. stop() is
// asked before each item (never during one).
ExportCounts export_files(const Disk& disk, std::span<const ExportItem> items, bool save_bin,
                          const std::filesystem::path& folder,
                          const std::function<void(const MessageText&)>& report,
                          const std::function<bool(const std::string&)>& replace_existing = {},
                          const std::function<bool()>& stop = {});

}  // namespace retrodisk::pelmor
