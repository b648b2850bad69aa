/*
 * Carries a pelmor command from its MEDIUM argument to an opened disk and a list of files found on
 * it. open_disk selects the medium, has large drives confirmed, opens for reading, settles the
 * geometry and only then asks for write access. Each step may end the sequence, and callers must
 * test the error field of the result before they use the disk. The geometry ends up in the shared
 * context state, where later catalogue reads find it. FILE arguments are handled in two stages,
 * their form before the opening and their place in the catalogues after it.
 */
#include "cli/pelmor_disk_options.h"

#include <iostream>

#include "image/medium_texts.h"
#include "cli/compressed_refusal.h"
#include "image/write_access.h"
#include "pelmor/geometry_guess.h"

namespace retrodisk::cli {

void add_disk_options(CLI::App* command, MediumOptions& options, CommandContext& context) {
    command->add_option("MEDIUM", options.medium, "drive:N or an image file")->required();
    add_format_option(command, options);
    add_chs_option(command, options);
    // The flag writes into the shared context, not into the options of one command, so every
    // prompt of the run sees it.
    command->add_flag("--yes", context.prompts.yes, "Answer OK to every question (\"Probably PC disk!\")");
}

void show_message(CommandContext& context, const ui::Message& message) { context.prompts.message_box(message); }

namespace {

// The geometry the catalogues are found at: --chs, or else the guess's. False
// (message printed) when the catalogues are not where the geometry puts them.
bool settle_geometry(CommandContext& context, const MediumOptions& options, pelmor::OpenedDisk& disk) {
    auto& s = context.state;
    // A geometry given with --chs is never replaced by a guess. If the guess finds nothing, the
    // one already in the state stays and is tested below.
    if (options.chs.empty()) {
        auto found = pelmor::guess_cylinder_sectors(*disk.medium, disk.table, [](std::uint32_t) {});
        if (found) {
            // Stored in the state before cylinder_sectors is read below, so the test uses the
            // guessed values.
            pelmor::take_found_geometry(s, *found);
            std::cerr << "geometry: " << s.sectors_per_track << ' ' << s.heads << ' ' << s.cylinders << " (guessed)\n";
        }
    }
    const auto p = static_cast<std::uint32_t>(s.geometry().cylinder_sectors());
    // Given and guessed geometries pass the same test, so a mistyped --chs is refused before a
    // catalogue is read from the wrong place.
    if (pelmor::catalogue_headers_at(*disk.medium, disk.table, p)) return true;
    std::cerr << "The catalogues cannot be read with the geometry " << s.sectors_per_track << ' ' << s.heads << ' '
              << s.cylinders << ": it is not the one the disk was initialized with.\n"
              << "Run `retrodisk-cli pelmor guess " << options.medium << "` to find it, and give it with --chs.\n";
    return false;
}

}  // namespace

pelmor::OpenedDisk open_disk(CommandContext& context, const MediumOptions& options, const char* command,
                             platform::Access access, Geometry geometry) {
    pelmor::OpenedDisk opened;
    SelectedMedium selected = select_medium(context, options);
    if (!selected.ok) {
        if (!context.prompts.reported_error) std::cerr << command << ": " << selected.error << '\n';
        opened.error = pelmor::OpenedDisk::Error::cannot_open;
        context.exit_code = exit_failed;
        return opened;
    }
    if (refuse_compressed(context)) {
        opened.error = pelmor::OpenedDisk::Error::cannot_open;
        return opened;
    }
    // Asked as the window asks before its browser shows a large drive.
    if (!image::large_drive_confirmed(context.state, context.prompts)) {
        opened.error = pelmor::OpenedDisk::Error::cannot_open;
        context.exit_code = exit_cancelled;
        return opened;
    }
    // Opened for reading whatever access was asked for; the last step raises it. A command that
    // fails before then has never held the medium for writing.
    opened = pelmor::open_pelmor_disk(context.state, platform::Access::read);
    switch (opened.error) {
        case pelmor::OpenedDisk::Error::cannot_open: show_message(context, image::access_denied_message()); break;
        case pelmor::OpenedDisk::Error::table_unreadable:
            show_message(context, pelmor::area_table_unread_message());
            break;
        case pelmor::OpenedDisk::Error::none: break;
    }
    if (opened.error != pelmor::OpenedDisk::Error::none) {
        context.exit_code = exit_failed;
        return opened;
    }
    // With as_given neither the guess nor the test runs, so a disk whose geometry is still unknown
    // can be opened.
    if (geometry == Geometry::checked && !settle_geometry(context, options, opened)) {
        // Set after the switch above, so no second message appears: settle_geometry has already
        // explained the failure.
        opened.error = pelmor::OpenedDisk::Error::table_unreadable;
        context.exit_code = exit_failed;
        return opened;
    }
    // Read-only until a command that writes asks for more.
    if (access != platform::Access::read &&
        !image::obtain_write_access(context.state, *opened.medium, context.prompts)) {
        // The medium is still inside the result here, so a caller that tested the medium and not
        // the error would go on without write access.
        opened.error = pelmor::OpenedDisk::Error::cannot_open;
        context.exit_code = exit_failed;
    }
    return opened;
}

bool file_references_well_formed(CommandContext& context, const char* command, const std::vector<std::string>& files) {
    for (const auto& file : files) {
        // Only the area part is judged here, with a negative index as the refusal; whether the
        // slot or name exists needs the disk and is left to resolve_file_references.
        if (pelmor::reference_area(file) < 0) {
            std::cerr << command << ": " << file << ": name a file as AREA:SLOT or AREA:NAME\n";
            context.exit_code = exit_usage;
            return false;
        }
    }
    return true;
}

std::optional<std::vector<pelmor::FileReference>> resolve_file_references(CommandContext& context, const char* command,
                                                                         const pelmor::Disk& disk,
                                                                         pelmor::Catalogue& catalogue,
                                                                         const std::vector<std::string>& files) {
    std::vector<pelmor::FileReference> found;
    for (const auto& file : files) {
        std::string error;
        // The caller's one catalogue object is passed for every FILE, so after the loop it should
        // not be taken for the catalogue of a particular area.
        auto reference = pelmor::resolve_file_reference(disk, file, catalogue, error);
        if (!reference) {
            std::cerr << command << ": " << error << '\n';
            context.exit_code = exit_failed;
            // References found so far are dropped, so a caller gets all of them or none.
            return std::nullopt;
        }
        found.push_back(*reference);
    }
    return found;
}

}  // namespace retrodisk::cli
