/*
 * Turns text such as "A:3" or "A:NAME" into an area and slot number, reading that area's catalogue
 * into the caller's object on the way. On failure the result is empty and error says why.
 */
#include "pelmor/file_reference.h"

#include "pelmor/pelmor_texts.h"

namespace retrodisk::pelmor {

int reference_area(const std::string& text) {
    // With at least three characters the part after the colon is never empty, so std::stoul below
    // has digits to read.
    if (text.size() < 3 || text[1] != ':') return -1;
    return area_index(text[0]);
}

namespace {
std::string trimmed_name(const CatalogueEntry& entry) {
    std::string name = entry.name();
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name;
}
}  // namespace

std::optional<FileReference> resolve_file_reference(const Disk& disk, const std::string& text,
                                                    Catalogue& catalogue, std::string& error) {
    const int area = reference_area(text);
    if (area < 0) {
        error = text + ": name a file as AREA:SLOT or AREA:NAME (AREA one of A..Z, 0..9)";
        return std::nullopt;
    }
    if (!read_catalogue(disk, area, catalogue)) {
        error = text + ": " + catalogue_unread_message(area).text;
        return std::nullopt;
    }
    const std::string key = text.substr(2);
    const std::size_t used = catalogue.used_slots();
    // An all-digit key is taken only as a slot number, never compared with names.
    if (key.find_first_not_of("0123456789") == std::string::npos) {
        // The length test comes first and keeps std::stoul in range; "007" is slot 7.
        if (key.size() <= 3 && static_cast<std::size_t>(std::stoul(key)) < used) {
            return FileReference{area, static_cast<std::size_t>(std::stoul(key))};
        }
        error = text + ": area " + area_letter(area) + " has " + std::to_string(used) + " files";
        return std::nullopt;
    }
    for (std::size_t k = 0; k < used; ++k) {
        // Trailing spaces are dropped from the stored name, not from the key; the first match
        // wins.
        if (trimmed_name(catalogue_entry(catalogue.slot(k))) == key) return FileReference{area, k};
    }
    error = text + ": no such file in area " + std::string(1, area_letter(area));
    return std::nullopt;
}

}  // namespace retrodisk::pelmor
