// Partition tables as the GemDos browser reads them: the Atari root sector
// (GEM/BGM entries, XGM chains), the PC boot record (types 04/06/0E, 05/0F
// chains), and a FAT boot sector at sector 0 standing for a medium without a table.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gemdos/partition.h"
#include "image/medium.h"
#include "image/sector0.h"

namespace retrodisk::gemdos {

using Sector = std::array<std::uint8_t, 512>;

// The partition list holds at most this many rows.
constexpr std::size_t max_partitions = 24;

enum class PartitionKind {
    primary,         // Atari root sector, GEM or BGM
    extended,        // Atari extended root sector
    bigdos_primary,  // PC boot record, type 06 or 0E
    dos16_primary,   // PC boot record, type 04
    ext_bigdos,      // PC extended boot record, type 06 or 0E
    ext_dos16,       // PC extended boot record, type 04
    dos16_boot,      // FAT boot sector at sector 0, 16-bit total
    bigdos_boot,     // FAT boot sector at sector 0, 32-bit total
};

struct ListedPartition {
    Partition partition;
    PartitionKind kind = PartitionKind::primary;
};

// Row text of list 304, e.g. "Primary: 16384 KB".
std::string partition_row_text(const ListedPartition& listed);

using RootClass = image::Sector0Class;

// What sector 0 holds (see image::classify_sector0).
RootClass classify_root_sector(const Sector& root);

struct ListingInput {
    image::MediumType medium_type = image::medium_unknown;
    bool medium_swapped = false;
    bool atari_only = false;  // the Atari scan alone, root left as it is
};

// Lists the partitions that `root` describes (at most 24), reading extended
// records as stored. Without atari_only a swapped Atari root is turned to
// logical order in place, as the browser keeps it.
std::vector<ListedPartition> list_partitions(Sector& root, image::Medium& medium, const ListingInput& input);

}  // namespace retrodisk::gemdos
