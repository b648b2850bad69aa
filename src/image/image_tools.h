// The image-file tools: a new zero-filled image, RAW <-> HDF conversion and a
// byte-swapped copy.
#pragma once

#include <string>

#include "image/image_file_storage.h"
#include "image/program_state.h"
#include "image/sha256_hasher.h"
#include "image/transfer_options.h"
#include "image/storage.h"
#include "image/transfer_result.h"
#include "ui/activity.h"

namespace retrodisk::image {

// Writes sectors_per_track x heads x cylinders zero sectors (256 bytes each for
// HDF 256) behind an HDF header when image_format asks for one. The user may stop
// it at a poll.
TransferResult write_empty_image(Storage& target, const ProgramState& state, ui::Activity& activity);
TransferResult create_image(const ProgramState& state, const std::string& path, ui::Activity& activity,
                            const TransferStarted& started = {});

// With RAW chosen the source is RAW and the result HDF (header from the geometry);
// with HDF the source is HDF and the result RAW; with HDF 256 the source's halved
// sectors are expanded into a RAW result. Copies medium_sectors sectors of the
// source from its first, stopping at its end; polls before every sector.
// `hasher` (may be null) gets the result's bytes, header first; `stream` is the
// source when it is compressed (its end tells a complete image from a cut one).
TransferResult copy_converted(Storage& source, Storage& result, const ProgramState& state,
                              ui::Activity& activity, Sha256Hasher* hasher = nullptr, StreamStorage* stream = nullptr);
// The source may be compressed; the result is compressed by its name or the
// options, else written with holes; hashed when the options ask.
TransferResult convert_image(const ProgramState& state, const std::string& result_path,
                             ui::Activity& activity, const TransferStarted& started = {},
                             const TransferOptions& options = {});

// Copies medium_sectors sectors from start_sector of the source with the two bytes
// of every word exchanged, stopping at the source's end; polls before every sector.
// An HDF or HDF 256 source keeps its header unchanged in front of the sectors.
TransferResult copy_swapped(Storage& source, Storage& result, const ProgramState& state,
                            ui::Activity& activity);
TransferResult swap_image(const ProgramState& state, const std::string& result_path,
                          ui::Activity& activity, const TransferStarted& started = {});

}  // namespace retrodisk::image
