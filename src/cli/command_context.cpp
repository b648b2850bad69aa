/*
 * Turns the medium options of a command line into a medium selected in the shared program state.
 * The option helpers bind CLI11 options to a MediumOptions, and select_medium later works through
 * those values in a fixed order: settle the image format, open the drive or file, take over what
 * recognition found, then lay the typed geometry and range on top. Failures come back as text or
 * as an empty optional, and the calling command sets the exit status.
 */
#include "cli/command_context.h"

#include <charconv>
#include <iostream>

#include "image/drive_list.h"
#include "image/medium_texts.h"
#include "image/transfer_checks.h"
#include "image/transfer_texts.h"

namespace retrodisk::cli {

// CLI11 keeps a reference to each bound field and writes it while parsing, so the options object
// must outlive the parse. The IsMember check turns away other names there, which leaves
// format_from_name with a known name or an empty string.
void add_format_option(CLI::App* command, MediumOptions& options) {
    command->add_option("--format", options.format,
                        "Image format: raw, hdf or hdf256 (default: read from the image's header)")
        ->check(CLI::IsMember({"raw", "hdf", "hdf256"}));
    command->add_flag("--force-format", options.force_format, "Take --format even when the header says otherwise");
}

void add_chs_option(CLI::App* command, MediumOptions& options) {
    command->add_option("--chs", options.chs, "Geometry as sectors per track, heads, cylinders (S,H,C)");
}

void add_range_options(CLI::App* command, MediumOptions& options) {
    command->add_option("--start", options.start, "First sector (Sectors from start)");
    command->add_option("--count", options.count, "Sector count");
}

// Whatever is not hdf or hdf256 becomes raw, the empty string of an absent --format included.
image::ImageFormat format_from_name(const std::string& name) {
    if (name == "hdf") return image::hdf;
    if (name == "hdf256") return image::hdf256;
    return image::raw;
}

const char* format_name(image::ImageFormat format) {
    switch (format) {
        case image::hdf: return "hdf";
        case image::hdf256: return "hdf256";
        default: return "raw";
    }
}

namespace {

// One geometry value as the field that holds it: digits only, no sign, no wrap-around.
std::string parse_field(const std::string& text, const char* name, std::uint32_t lowest, std::uint32_t highest,
                        std::int32_t& value) {
    std::uint64_t parsed = 0;
    const char* end = text.data() + text.size();
    // Parsing into 64 bits keeps 4294967297 as it is, so the range test refuses it instead of
    // seeing 1. An input such as "12x" stops before the end and is refused too.
    const auto [stop, error] = std::from_chars(text.data(), end, parsed);
    if (text.empty() || error != std::errc() || stop != end || parsed < lowest || parsed > highest)
        return std::string(name) + " " + text + " is not in " + std::to_string(lowest) + ".." + std::to_string(highest);
    // The cast keeps the value because the callers pass at most 0x7FFFFFFF as the highest.
    value = static_cast<std::int32_t>(parsed);
    return {};
}

}  // namespace

std::string parse_chs(const std::string& text, std::int32_t& spt, std::int32_t& heads, std::int32_t& cylinders,
                      std::uint32_t lowest, ChsFields fields) {
    // The HDF header holds sectors per track and heads in a byte, cylinders in 16 bits;
    // the program's own geometry (a Pelmor disk's, guessed or given) any 31-bit value.
    constexpr std::uint32_t any = 0x7FFFFFFF;
    const bool header = fields == ChsFields::hdf_header;
    const std::size_t first = text.find(',');
    const std::size_t second = first == std::string::npos ? first : text.find(',', first + 1);
    // Exactly two commas are accepted: "17,4" has no second one and "17,4,615,1" has a third, so
    // both are refused.
    if (second == std::string::npos || text.find(',', second + 1) != std::string::npos)
        return "--chs takes S,H,C: " + text;
    // The values collect in locals, so a fault in any field leaves the caller's geometry
    // untouched; select_medium passes the fields of the program state directly.
    std::int32_t s = 0, h = 0, c = 0;
    std::string fault = parse_field(text.substr(0, first), "sectors per track", lowest, header ? 255 : any, s);
    // In "17,4,615" the commas are at 2 and 4, so this takes 4 - 2 - 1 = 1 character from position
    // 3, the "4". A field is parsed only while no earlier one failed, so the first fault is the
    // one reported.
    if (fault.empty())
        fault = parse_field(text.substr(first + 1, second - first - 1), "heads", lowest, header ? 255 : any, h);
    if (fault.empty()) fault = parse_field(text.substr(second + 1), "cylinders", lowest, header ? 65535 : any, c);
    if (!fault.empty()) return "--chs " + text + ": " + fault;
    spt = s;
    heads = h;
    cylinders = c;
    return {};
}

std::optional<image::ImageFormat> image_format_of(CommandContext& context, const std::string& path,
                                                  const image::ImageFileFormat& found, const std::string& format,
                                                  bool force) {
    if (!found.opened) return format_from_name(format);  // the open that follows reports it
    if (format.empty()) return found.format;
    const image::ImageFormat chosen = format_from_name(format);
    if (force) return chosen;
    // A refusal carries its own message, shown here together with the hint about forcing; the
    // empty result then tells select_medium to stop before opening the file.
    if (auto refusal = image::format_refusal(path, found.format, chosen)) {
        context.prompts.message_box(*refusal);
        std::cerr << "(--force-format takes it as " << format << " all the same)\n";
        return std::nullopt;
    }
    return chosen;
}

SelectedMedium select_medium(CommandContext& context, const MediumOptions& options) {
    SelectedMedium result;
    auto& state = context.state;
    image::ButtonStates buttons;
    // This is the final choice before opening for drives and plain sector files, which have no
    // header to consult: "drive:3" without --format starts as raw.
    state.image_format = format_from_name(options.format);
    if (!options.plain_sectors && options.medium.rfind("drive:", 0) != 0) {
        // Unless the command sets check_format, the call is forced, so a given --format wins over
        // the header without a message.
        const auto chosen = image_format_of(context, options.medium, image::read_image_format(options.medium),
                                            options.format, options.force_format || !options.check_format);
        if (!chosen) {
            result.error = "cannot take " + options.medium + " as " + options.format;
            return result;
        }
        state.image_format = *chosen;
    }
    // The buttons mirror the format chosen so far, so that recognition's result can be applied to
    // them below.
    buttons.raw = state.image_format == image::raw;
    buttons.hdf = state.image_format == image::hdf;
    buttons.hdf256 = state.image_format == image::hdf256;

    const std::string& medium = options.medium;
    if (medium.rfind("drive:", 0) == 0) {
        std::string digits = medium.substr(6);
        // One digit only: "drive:" and "drive:10" are both refused before any drive is touched.
        if (digits.size() != 1 || digits[0] < '0' || digits[0] > '9') {
            result.error = "drive number must be 0..9: " + medium;
            return result;
        }
        image::list_drives(state);
        // Zeroed first, so recognition never reads leftover stack bytes if the selection fills in
        // nothing.
        std::array<std::uint8_t, 512> sector0{};
        image::select_drive(state, digits[0] - '0', sector0);
        result.recognition = image::recognize_drive_sector(state, sector0.data());
    } else {
        image::ImageOpen opened = image::open_image_file(state, medium);
        if (!opened.opened) {
            // The file is opened a second time only to learn the system's error for the message.
            platform::MediumFile probe = platform::MediumFile::open_existing(medium, platform::Access::read);
            std::string reason = image::open_reason(medium, probe.open_error());
            // The file opens: what is in it is the reason (a damaged stream, a
            // compressed kind that is not in this build).
            if (reason.empty()) reason = image::read_image_format(medium).reason;
            context.prompts.message_box(image::with_reason(image::file_open_failed_message(), reason));
            result.error = "cannot open " + medium;
            return result;
        }
        result.recognition = opened.recognition;
    }
    buttons.apply(result.recognition.buttons);
    // The format is read back from the buttons after recognition has been applied to them, so the
    // one set before opening is not yet final.
    state.image_format = buttons.format(state.image_format);

    // The typed values come after opening and recognition so that they replace whatever those
    // steps stored. Moved earlier, they could be overwritten.
    if (!options.chs.empty()) {
        result.error =
            parse_chs(options.chs, state.sectors_per_track, state.heads, state.cylinders, 1, ChsFields::program_state);
        if (!result.error.empty()) return result;
    }
    // Being optional, an explicit --start 0 is told apart from no --start at all.
    if (options.start) state.start_sector = *options.start;
    if (options.count) state.medium_sectors = *options.count;
    state.swap_bytes = options.swap;
    // Set only here, so each early return above reports failure through the default false.
    result.ok = true;
    return result;
}

}  // namespace retrodisk::cli
