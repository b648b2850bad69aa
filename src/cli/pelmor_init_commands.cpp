// pelmor layout, pelmor init
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "pelmor/area_layout.h"
#include "pelmor/perform_init.h"

namespace retrodisk::cli {
namespace {

// Shared by both commands. The layout command registers neither MEDIUM nor --yes, so those two
// members keep their defaults there.
struct LayoutOptions {
    MediumOptions medium;
    // Optional, so that a missing option can be told from a given 0: when it is missing,
    // layout_from_options does not touch the start cylinder, while 0 sets it to 1.
    std::optional<std::string> data_at;
    bool big_sectors = false;
    std::vector<std::string> areas;
    bool yes = false;
};

// Accepts plain decimal digits and nothing else: std::stoull alone would skip leading spaces, wrap
// "-1" to a huge value and stop quietly at the "x" of "12x". The limit of 10 characters keeps the
// value below 10^10, so the conversion cannot overflow 64 bits.
std::uint64_t parse_number(const std::string& text, const std::string& option) {
    if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
        throw CLI::ValidationError(option, "not a number: " + text);
    return std::stoull(text);
}

// "--area L=CYL[,CATSECT]": the area's cylinders, and its catalogue entry sectors
// when given, within the bounds the dialog's buttons keep.
void apply_area_option(pelmor::AreaLayout& layout, const std::string& value) {
    const std::size_t equals = value.find('=');
    // Requiring the "=" at index 1 also proves that value[0] exists: an empty text gives npos and
    // is refused before the letter is read.
    if (equals != 1 || pelmor::area_index(value[0]) < 0)
        throw CLI::ValidationError("--area", "takes L=CYL[,CATSECT] with L one of A..Z, 0..9: " + value);
    const int area = pelmor::area_index(value[0]);
    const std::string rest = value.substr(2);
    const std::size_t comma = rest.find(',');
    // Without a comma the position is npos and substr takes the whole rest. "C=20,3" leaves
    // "20,3", which splits into 20 cylinders and 3 entry sectors; a second comma would fail the
    // digit check.
    const std::uint64_t cylinders = parse_number(rest.substr(0, comma), "--area");
    // The limit is in sectors, so the cylinders are multiplied first: 100 cylinders of 256 sectors
    // count as 25600. This happens on the 64-bit value, before it is narrowed for storing.
    if (cylinders * layout.cylinder_sectors > pelmor::area_cap(layout))
        throw CLI::ValidationError("--area", value + ": an area holds at most " +
                                                 std::to_string(pelmor::area_cap(layout)) + " sectors");
    // Stored before the second number is checked. If that one throws, the half-changed layout is
    // dropped, because it is a local of layout_from_options.
    layout.area_cylinders[static_cast<std::size_t>(area)] = static_cast<std::uint32_t>(cylinders);
    if (comma != std::string::npos) {
        const std::uint64_t cat = parse_number(rest.substr(comma + 1), "--area");
        // Checked before the cast to 8 bits, which would turn 300 into 44.
        if (cat > pelmor::max_cat_entry_sectors)
            throw CLI::ValidationError("--area", value + ": at most 254 catalogue entry sectors");
        layout.cat_entry_sectors[static_cast<std::size_t>(area)] = static_cast<std::uint8_t>(cat);
    }
}

// The dialog's proposal for the options: the areas laid out from "Data at:" on,
// with big sectors when asked (which changes the geometry), then the --area changes.
pelmor::AreaLayout layout_from_options(image::ProgramState& state, const LayoutOptions& options) {
    // Reset before take_geometry receives the state, so a factor left from earlier use does not
    // enter the new layout.
    state.sector_factor = 1;
    pelmor::AreaLayout layout;
    pelmor::take_geometry(layout, state);
    if (options.data_at) {
        const std::uint8_t start = pelmor::data_start_modulo(*options.data_at);
        layout.data_start_cylinder = start == 0 ? 1 : start;
    }
    // The start cylinder is already in place when either branch runs.
    if (options.big_sectors) {
        pelmor::set_big_sectors(layout, state, true);
    } else {
        pelmor::layout_areas(layout);
    }
    // Applied last, so these values replace the proposed ones, in the order given. For a repeated
    // area the later cylinders win, but an earlier sector count stays if the later option has
    // none: "A=10,4" then "A=20" gives 20 cylinders and 4 entry sectors.
    for (const auto& area : options.areas) apply_area_option(layout, area);
    return layout;
}

void print_layout(const pelmor::AreaLayout& layout) {
    for (int i = 0; i < pelmor::area_count; ++i) std::cout << pelmor::area_row(layout, i) << '\n';
    const auto used = static_cast<std::int64_t>(pelmor::used_sectors(layout));
    std::cout << "total: " << pelmor::kb_text(layout, static_cast<std::int64_t>(pelmor::total_sectors(layout)))
              << '\n'
              << "place: " << pelmor::kb_text(layout, pelmor::pelmor_place(layout)) << '\n'
              << "sizes: " << pelmor::sectors_kb(layout, used) << '\n'
              << "free: " << pelmor::sectors_kb(layout, pelmor::free_sectors(layout)) << '\n';
}

void add_layout_options(CLI::App* command, LayoutOptions& options) {
    add_format_option(command, options.medium);
    add_chs_option(command, options.medium);
    // get_option throws for an unknown name, so add_chs_option has to come first.
    command->get_option("--chs")->required();
    command->add_option("--data-at", options.data_at,
                        "Cylinder at which area A begins (modulo 256; 0 means 1); the areas are laid out after it");
    command->add_flag("--big-sectors", options.big_sectors,
                      "Big sectors: geometry 8 heads x 32 sectors, allocation units of 1 KB");
    command->add_option("--area", options.areas,
                        "L=CYL[,CATSECT]: area L gets CYL cylinders (and CATSECT catalogue entry sectors)");
}

}  // namespace

void register_pelmor_init_commands(CLI::App& pelmor, CommandContext& context) {
    // Each command has its own static set, so the values of one cannot show up in the other, and
    // the set is still there when the callback runs.
    static LayoutOptions layout_options;
    auto* layout_command = pelmor.add_subcommand("layout", "Show the initializer's layout of 36 areas, without writing");
    add_layout_options(layout_command, layout_options);
    layout_command->callback([&context] {
        auto& state = context.state;
        state.image_format = format_from_name(layout_options.medium.format);
        // No medium is opened here: parse_chs writes the geometry straight into the state, from
        // which the layout is then built. An empty string means that the text was accepted.
        const std::string fault =
            parse_chs(layout_options.medium.chs, state.sectors_per_track, state.heads, state.cylinders, 0);
        if (!fault.empty()) throw CLI::ValidationError("--chs", fault);
        print_layout(layout_from_options(state, layout_options));
    });

    static LayoutOptions init_options;
    auto* init_command = pelmor.add_subcommand(
        "init", "Initialize MEDIUM as a Pelmor disk of 36 empty areas (destroys what it holds)");
    init_command->add_option("MEDIUM", init_options.medium.medium, "drive:N or an image file")->required();
    add_layout_options(init_command, init_options);
    init_command->add_flag("--yes", init_options.yes, "Answer the questions with OK");
    init_command->callback([&context] {
        SelectedMedium selected = select_medium(context, init_options.medium);
        if (!selected.ok) {
            // Prints the reason unless an error has already been reported; the exit code is set
            // either way.
            if (!context.prompts.reported_error) std::cerr << "pelmor init: " << selected.error << '\n';
            context.exit_code = exit_failed;
            return;
        }
        auto& state = context.state;
        // A bad --area value throws from here, before perform_init is called, so nothing has been
        // initialized by then.
        const pelmor::AreaLayout layout = layout_from_options(state, init_options);
        print_layout(layout);
        // Has to be set before perform_init, which receives these prompts. The layout is printed
        // even with --yes.
        context.prompts.yes = init_options.yes;
        const auto outcome = pelmor::perform_init(context.prompts, context.activity, state, layout);
        // Any outcome other than written finishes the command as unsuccessful.
        context.finish(outcome == pelmor::InitOutcome::written);
    });
}

}  // namespace retrodisk::cli
