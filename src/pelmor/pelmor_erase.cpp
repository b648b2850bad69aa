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
    const auto slot_sector = static_cast<std::uint32_t>(p / catalogue.sector_size);
    if (!write_catalogue_sector(disk, catalogue, slot_sector) || !write_catalogue_sector(disk, catalogue, 0)) {
        outcome.result = EraseResult::write_failed;
        return outcome;
    }
    outcome.result = EraseResult::erased;
    return outcome;
}

int erase_files(const Disk& disk, Catalogue& catalogue, std::span<const FileReference> files,
                const std::function<void(const MessageText&)>& report) {
    int erased = 0;
    bool wrote = false;
    std::string last_name;
    for (const FileReference& file : files) {
        const EraseOutcome outcome = erase_file(disk, catalogue, file.area, file.slot);
        if (outcome.result == EraseResult::erased || outcome.result == EraseResult::write_failed) {
            wrote = true;
            last_name = outcome.name;
        }
        switch (outcome.result) {
        case EraseResult::erased: ++erased; break;
        case EraseResult::not_last: report(not_last_file_message(outcome.name)); break;
        case EraseResult::catalogue_unread: report(catalogue_unread_message(file.area)); break;
        case EraseResult::write_failed: report(not_written_message(outcome.name)); break;
        case EraseResult::outside: break;
        }
    }
    // The erased entries count only once the medium has stored them.
    if (wrote && !disk.medium.flush()) {
        report(not_written_message(last_name));
        return 0;
    }
    return erased;
}

}  // namespace retrodisk::pelmor
