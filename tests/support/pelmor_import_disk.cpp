/*
 * Lays out a full Pelmor disk, stores it in the chosen form and runs imports against it. Fixture
 * changes must be made before open, which writes the image to the scratch folder; arm and the
 * reading methods need the medium that open sets. The reading methods load their area into the one
 * shared catalogue, which import also uses, so the area asked about last is the one left loaded.
 */
#include "support/pelmor_import_disk.h"

#include "pelmor/pelmor_format.h"

namespace retrodisk::test {

ImportDisk::ImportDisk(const DiskForm& f)
    : fixture(f.eight_bit, f.big_sectors, 8, (1 + 36 * area_cylinders) * 8), form(f) {
    // An area's 256 sectors make 256, 128 or 64 units for 1, 2 or 4 sectors per unit.
    const std::uint16_t units = static_cast<std::uint16_t>(area_cylinders * 8 / fixture.sector_factor());
    for (int i = 0; i < pelmor::area_count; ++i) {
        fixture.set_area(i, pelmor::area_letters[i], static_cast<std::uint16_t>(1 + area_cylinders * i), 2, units);
    }
    // The callbacks capture this, so they are valid only while this object lives at the same
    // address.
    events.line = [this](const std::string& line) { lines.push_back(line); };
    events.message = [this](const pelmor::MessageText& m) { messages.push_back(m); };
    events.stored_name = [this](const std::string& name) { stored.push_back(name); };
}

bool ImportDisk::open() {
    const std::string path = dir.file("disk.img");
    if (form.drive) {
        write_file(path, fixture.drive());
        state.drive_number = 3;
        state.drive_device_paths[3] = path;
    } else {
        write_file(path, form.format == image::hdf256 ? fixture.hdf256()
                         : form.format == image::hdf  ? fixture.hdf()
                                                      : fixture.raw());
        state.drive_number = image::image_file;
        state.medium_path = path;
        state.header_offset = form.format == image::raw ? 0 : 128;
    }
    state.image_format = form.format;
    // 4 sectors by 2 heads must match the 8 sectors per cylinder given to the fixture, or the
    // areas would be looked for in the wrong place.
    state.sectors_per_track = 4;
    state.heads = 2;
    pelmor::OpenedDisk opened = pelmor::open_pelmor_disk(state, platform::Access::read_write);
    if (opened.error != pelmor::OpenedDisk::Error::none) return false;
    medium = std::move(opened.medium);
    table = opened.table;
    return true;
}

FaultyStorage& ImportDisk::arm(const Faults& faults) {
    std::vector<std::uint8_t> bytes = read_file(dir.file("disk.img"));
    // Writes to an earlier faulty medium exist only in its memory, so its bytes replace those from
    // the file. The returned reference lasts until the medium is replaced again.
    if (auto* faulty = dynamic_cast<FaultyStorage*>(&medium->storage())) bytes = faulty->bytes();
    auto m = make_faulty_medium(bytes, faults, medium->layout());
    FaultyStorage& storage = *m.storage;
    medium = std::move(m.medium);
    return storage;
}

int ImportDisk::import(const std::string& file_name, const std::vector<std::uint8_t>& bytes) {
    // The name must differ from disk.img, which holds the disk in the same folder.
    const std::string path = dir.file(file_name);
    write_file(path, bytes);
    return pelmor::import_pc_file(disk(), catalogue, path, naming, events);
}

pelmor::CatalogueEntry ImportDisk::entry(int area, std::size_t slot) {
    pelmor::read_catalogue(disk(), area, catalogue);
    return pelmor::catalogue_entry(catalogue.slot(slot));
}

std::size_t ImportDisk::used_slots(int area) {
    pelmor::read_catalogue(disk(), area, catalogue);
    return catalogue.used_slots();
}

std::uint16_t ImportDisk::first_free_unit(int area) {
    pelmor::read_catalogue(disk(), area, catalogue);
    return pelmor::catalogue_header(catalogue.header()).first_free_unit;
}

std::vector<std::uint8_t> ImportDisk::data(int area, std::size_t slot) {
    pelmor::CatalogueEntry e = entry(area, slot);
    std::vector<std::uint8_t> bytes(pelmor::units_bytes(state, e.file_units));
    if (!pelmor::read_units(disk(), area, e.first_unit, e.file_units, bytes)) return {};
    // Reading gives whole units, so a 600-byte file in two 512-byte units is cut from 1024 to 600.
    // A recorded length beyond the units does not extend the result.
    bytes.resize(e.file_length < bytes.size() ? e.file_length : bytes.size());
    return bytes;
}

std::string padded(const std::string& name) {
    std::string text = name;
    text.resize(15, ' ');
    return text;
}

}  // namespace retrodisk::test
