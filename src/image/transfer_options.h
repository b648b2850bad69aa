// What a transfer does beside copying, as the user chose it.
#pragma once

#include <optional>
#include <string>

#include "image/compression_kind.h"

namespace retrodisk::image {

struct TransferOptions {
    // Reads the written range again from the medium (not the cache) and compares.
    bool verify = false;
    // Computes the SHA-256 of the image file in the same pass and writes it to
    // this file in sha256sum's form; empty: nothing is hashed.
    std::string sha256_file{};
    // Reads on past unreadable sectors (zeros in the image) and maps them in OUT.map.
    bool rescue = false;
    // The container of a written image; without it the name decides (.gz .xz .zst).
    std::optional<Compression> compress{};
};

}  // namespace retrodisk::image
