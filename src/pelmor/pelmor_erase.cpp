#include "pelmor/pelmor_erase.h"

#include <algorithm>

#include "pelmor/pelmor_texts.h"

namespace retrodisk::pelmor {

EraseOutcome erase_file(const Disk& disk, Catalogue& catalogue, int area, std::size_t slot) {
    EraseOutcome outcome;
    if (!read_catalogue(disk, area, catalogue)) {
        outcome.result = EraseResult::catalogue_unread;
        return outcome;
    }
    const std::size_t end = catalogue.end();
    const std::size_t p = slot_offset(catalogue.sector_size, slot);
    // A slot past the end, or one already empty (a file picked twice), changes nothing.
    if (p >= end || slot_empty(catalogue.slot(slot))) return outcome;
    const CatalogueEntry entry = catalogue_entry(catalogue.slot(slot));
    outcome.name = entry.name();
    if (p + entry_size < end && !slot_empty(catalogue.slot(slot + 1))) {
        outcome.result = EraseResult::not_last;
        return outcome;
    }
    CatalogueHeader header = catalogue_header(catalogue.header());
    // A damaged entry must not move the pointer into the catalogue or wrap it.
    const std::uint16_t floor = std::min<std::uint16_t>(header.cat_units, header.first_free_unit);
    header.first_free_unit = static_cast<std::uint16_t>(
        std::max<int>(floor, header.first_free_unit - static_cast<int>(entry.file_units)));
    put_catalogue_header(catalogue.header(), header);
    std::fill_n(catalogue.slot(slot), entry_size, std::uint8_t{0});
    // The entry goes first and is stored before the pointer moves back: stopped
    // between the two, the file's units stay behind the pointer unlisted (lost
    // until the area is initialised again), never listed and free.
    const auto slot_sector = static_cast<std::uint32_t>(p / catalogue.sector_size);
    if (!write_catalogue_sector(disk, catalogue, slot_sector) || !disk.medium.flush() ||
        !write_catalogue_sector(disk, catalogue, 0) || !disk.medium.flush()) {
        outcome.result = EraseResult::write_failed;
        return outcome;
    }
    outcome.result = EraseResult::erased;
    return outcome;
}

EraseSummary erase_files(const Disk& disk, Catalogue& catalogue, std::span<const FileReference> files,
                         const std::function<void(const MessageText&)>& report, const std::function<bool()>& stop) {
    EraseSummary summary;
    for (const FileReference& file : files) {
        if (stop && stop()) {
            summary.stopped = true;
            break;
        }
        const EraseOutcome outcome = erase_file(disk, catalogue, file.area, file.slot);
        ++summary.files_done;
        switch (outcome.result) {
        case EraseResult::erased: ++summary.erased; break;
        case EraseResult::not_last: report(not_last_file_message(outcome.name)); break;
        case EraseResult::catalogue_unread: report(catalogue_unread_message(file.area)); break;
        case EraseResult::write_failed: report(not_written_message(outcome.name)); break;
        case EraseResult::outside: break;
        }
    }
    return summary;
}

}  // namespace retrodisk::pelmor
