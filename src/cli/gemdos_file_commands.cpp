// ls, get, put, mkdir
#include <algorithm>
#include <filesystem>
#include <iostream>

#include "cli/commands.h"
#include "cli/gemdos_disk_access.h"
#include "gemdos/gemdos_texts.h"
#include "image/medium_texts.h"
#include "image/write_access.h"
#include "platform/pc_files.h"

namespace retrodisk::cli {
namespace {

struct FileOptions {
    MediumOptions medium;
    int partition = -1;
    std::string dir;
    bool current_time = false;
};

// Adds what ls, get, put and mkdir have in common. The parser keeps references into options, so
// the object has to outlive the parse; the callers pass statics.
CLI::App* file_command(CLI::App& app, const char* name, const char* help, FileOptions& options) {
    auto* command = app.add_subcommand(name, help);
    command->add_option("MEDIUM", options.medium.medium, "drive:N or an image file")->required();
    add_format_option(command, options.medium);
    command->add_option("--partition", options.partition, "Row K of the partition list (0-based)")->required();
    command->add_option("--dir", options.dir, "Folder inside the partition, e.g. GAMES/UTIL.DIR (default: the root)");
    return command;
}

void add_current_time(CLI::App* command, FileOptions& options) {
    command->add_flag("--current-time", options.current_time,
                      "Stamp files with the time of copying (check box \"Current time:\")");
}

// "/" for the root, else "/GAMES/UTIL.DIR".
std::string folder_text(const gemdos::Volume& volume) {
    // The root is answered here, before pop_back; below it the path line loses its last character,
    // so that the folder name ends the text.
    if (volume.current.depth == 0) return "/";
    std::string path = gemdos::path_line(volume.current);
    path.pop_back();
    return path;
}

// The disk, the partition's volume and the directory that --dir names.
struct OpenFolder {
    // Declared before volume, so it is destroyed after it. put and mkdir also need disk.medium to
    // obtain write access.
    gemdos::Disk disk;
    gemdos::Volume volume;
};

// Goes from medium to partition to folder and stops at the first step that fails. The first two
// steps report their own failures; only a failed walk is reported here.
std::optional<OpenFolder> open_folder(CommandContext& context, const FileOptions& options, const std::string& name) {
    auto disk = open_gemdos_disk(context, options.medium, name);
    if (!disk) return std::nullopt;
    auto volume = open_gemdos_volume(context, *disk, options.partition, name);
    if (!volume) return std::nullopt;
    const gemdos::PathWalk walk = gemdos::enter_path(*volume, options.dir);
    if (walk.result == gemdos::Move::done) return OpenFolder{std::move(*disk), std::move(*volume)};
    // enter_path moves volume.current, so this names the folder the walk had reached. With --dir
    // GAMES/NONE, where GAMES exists and NONE does not, the text becomes "no folder NONE in
    // /GAMES".
    const std::string where = folder_text(*volume);
    switch (walk.result) {
        case gemdos::Move::too_deep:
            context.prompts.message_box(gemdos::folder_refused_message(gemdos::FolderRefusal::too_deep, walk.failed_name));
            break;
        case gemdos::Move::unreadable:
            std::cerr << name << ": folder " << walk.failed_name << " in " << where << " cannot be read\n";
            break;
        default:
            if (walk.not_found)
                std::cerr << name << ": no folder " << walk.failed_name << " in " << where << '\n';
            else
                std::cerr << name << ": " << walk.failed_name << " in " << where << " is no folder\n";
            break;
    }
    context.exit_code = exit_failed;
    return std::nullopt;
}

// The rows of the directory list, then the usage line.
void print_listing(gemdos::Volume& volume, gemdos::ListingRule rule) {
    // The row text is made from the current directory's entry at the listed offset, not from the
    // list element itself.
    for (const gemdos::Entry& e : gemdos::directory_entries(volume, rule))
        std::cout << gemdos::row_text(volume.current.entry(e.offset)) << '\n';
    // The count has to come first, because usage_line takes its figures from volume.fat, which
    // count_usage brings up to date.
    gemdos::count_usage(volume.fat);
    std::cout << gemdos::usage_line(volume.fat) << '\n';
}

// How the directory list shows a directory just opened or entered.
gemdos::ListingRule opened_rule(const gemdos::Volume& volume) {
    // Only depth 0 takes the root rule. put, and mkdir after a change, use relist instead.
    return volume.current.depth == 0 ? gemdos::ListingRule::root : gemdos::ListingRule::directory;
}

// Failures of an extract on the console: what the window shows in its info lines
// goes to standard output, its message boxes to standard error.
class ExtractConsole final : public gemdos::ExtractReport {
public:
    explicit ExtractConsole(CommandContext& context) : context_(context) {}
    // Kept because entry_failed gets only a reason and still has to print which entry it was.
    void entry_started(const std::string& name) override { name_ = name; }
    // Not added to errors: this goes through a message box, and get checks prompts.reported_error
    // as well as errors.
    void open_failed(const std::string& name) override {
        context_.prompts.message_box(gemdos::extract_open_failed_message(name));
    }
    void entry_failed(const std::string& reason) override {
        ++errors;
        std::cout << name_ << '\n' << gemdos::entry_failed_text(reason) << '\n';
    }
    void folder_refused(const std::string& name, gemdos::FolderRefusal why) override {
        context_.prompts.message_box(gemdos::folder_refused_message(why, name));
    }
    // Counts as an error, so a get that leaves an existing file in place does not end as a
    // success.
    void file_kept(const std::string& name) override {
        ++errors;
        std::cerr << "get: " << name << " exists in the PC folder; give --overwrite to replace it\n";
    }
    void file_copied(const std::string&) override { ++copied; }
    void stopped_before(const std::string& name) override { next = name; }
    void folder_shown(const std::string&, bool) override {}
    void folder_row(const std::string&) override {}
    void walk_finished() override {}
    int errors = 0;
    int copied = 0;
    std::string next;  // the entry a stop came before

private:
    CommandContext& context_;
    std::string name_;
};

// "my file.bin stored as MY_FILE.BIN" when the 8.3 name is not the given one.
void say_stored_name(const std::string& path, const gemdos::StoredName& name) {
    const std::string given = std::filesystem::path(path).filename().string();
    // Only the file name is compared, so for "dir/my file.bin" the folder plays no part; an exact
    // 8.3 name prints nothing.
    if (!gemdos::short_name(given).exact) std::cout << given << " stored as " << gemdos::pc_name(name) << '\n';
}

// Refusals as message boxes; a file stored under a name other than its own says
// so; Ctrl-C (or a hang-up or termination) stops the batch between two files.
class AddConsole final : public gemdos::AddReport {
public:
    explicit AddConsole(CommandContext& context) : context_(context) {}
    void file_started(const std::string&) override {}
    // For a file that could not be opened the reason comes from open_error_, so open_failed has to
    // be called before refused for the same file. Other refusals leave that text out.
    void refused(gemdos::AddResult why, const gemdos::PcSource& source) override {
        ui::Message message = gemdos::named_add_message(why, source.path, ui::Icon::warning);
        if (why == gemdos::AddResult::open_failed) message = image::with_reason(message, source.path + ": " + open_error_);
        context_.prompts.message_box(message);
        // Remembered here because put has to tell a batch cut short from one that merely skipped a
        // file.
        if (gemdos::ends_batch(why)) batch_ended = true;
    }
    void open_failed(const gemdos::PcSource&, const std::string& reason) override { open_error_ = reason; }
    void file_stored(const gemdos::PcSource& source, const gemdos::StoredName& name) override {
        ++stored;
        say_stored_name(source.path, name);
    }
    bool stop_requested() override { return context_.activity.abort_requested(); }
    int stored = 0;
    bool batch_ended = false;  // a refusal stopped the files after it

private:
    CommandContext& context_;
    std::string open_error_;
};

// Write access to the medium as put and mkdir start; false (message printed,
// exit status set) when the medium is read-only.
bool obtain_write_access(CommandContext& context, OpenFolder& folder) {
    // The failure status is set below, so the callers only have to return.
    if (image::obtain_write_access(context.state, *folder.disk.medium, context.prompts)) return true;
    context.finish(false);
    return false;
}

}  // namespace

void register_gemdos_file_commands(CLI::App& app, CommandContext& context) {
    // Static, because the callback runs during parsing, after this function has returned. The
    // lambdas use statics without capturing them; only context is captured, by reference, and it
    // must live as long as the callbacks can run.
    static FileOptions ls_options;
    file_command(app, "ls", "List a folder of a GemDos/FAT16 partition", ls_options)->callback([&context] {
        auto folder = open_folder(context, ls_options, "ls");
        if (folder) print_listing(folder->volume, opened_rule(folder->volume));
    });

    static FileOptions get_options;
    static std::vector<std::string> get_names;
    static std::string get_to;
    auto* get = file_command(app, "get", "Copy files and folders (recursively) to a PC folder", get_options);
    get->add_option("NAME", get_names, "Files or folders of the folder, by their PC names")->required();
    get->add_option("--to", get_to, "PC folder that receives the copies")->required();
    add_current_time(get, get_options);
    static bool overwrite = false;
    get->add_flag("--overwrite", overwrite, "Replace PC files that exist already");
    get->callback([&context] {
        auto folder = open_folder(context, get_options, "get");
        if (!folder) return;
        // All names are looked up before the PC folder is opened, so one unknown name ends the
        // command with nothing copied.
        std::vector<gemdos::Entry> entries;
        for (const auto& name : get_names) {
            std::optional<gemdos::Entry> entry = gemdos::find_entry(folder->volume, name);
            if (!entry) {
                std::cerr << "get: no file or folder " << name << " in " << folder_text(folder->volume) << '\n';
                context.exit_code = exit_failed;
                return;
            }
            // An entry named twice has the same directory offset both times, so "get A.TXT A.TXT"
            // copies it once.
            const bool named_twice = std::any_of(entries.begin(), entries.end(),
                                                 [&](const gemdos::Entry& e) { return e.offset == entry->offset; });
            if (!named_twice) entries.push_back(*entry);
        }
        platform::PcFolder destination = platform::PcFolder::open(get_to);
        if (!destination) {
            std::cerr << "get: cannot open folder " << get_to << '\n';
            context.exit_code = exit_failed;
            return;
        }
        gemdos::ExtractOptions options;
        options.use_entry_time = !get_options.current_time;
        // Left unset without --overwrite; files that exist already are then reported through
        // file_kept.
        if (overwrite) options.replace_existing = [](const std::string&) { return true; };
        options.stop_requested = context.stop_poll();
        ExtractConsole report(context);
        context.activity.wait_cursor();
        const gemdos::ExtractEnd end = gemdos::extract_to_folder(folder->volume, entries, destination, options, report);
        context.activity.arrow_cursor();
        if (end == gemdos::ExtractEnd::folder_unreadable) std::cerr << "get: a folder could not be read\n";
        if (end == gemdos::ExtractEnd::stopped) std::cerr << "get: " << gemdos::extract_stopped_text(report.copied, report.next) << '\n';
        // Three things can spoil the result: an early end, a counted entry error, or an error
        // shown in a message box. Each needs its own test, since the report counts only some of
        // the failures.
        context.finish(end == gemdos::ExtractEnd::finished && report.errors == 0 && !context.prompts.reported_error);
    });

    static FileOptions put_options;
    static std::vector<std::string> put_files;
    auto* put = file_command(app, "put", "Add PC files to a folder of the partition", put_options);
    put->add_option("FILE", put_files, "PC files, added in this order")->required();
    add_current_time(put, put_options);
    put->callback([&context] {
        auto folder = open_folder(context, put_options, "put");
        // The folder comes first, so a wrong row or --dir is refused before write access is asked
        // for.
        if (!folder || !obtain_write_access(context, *folder)) return;
        gemdos::AddOptions options;
        options.use_file_time = !put_options.current_time;
        // Taken once for the batch, so files stamped with the current time share one time.
        options.now = platform::current_time_utc();
        AddConsole report(context);
        context.activity.wait_cursor();
        const gemdos::AddResult end = gemdos::add_pc_files(folder->volume, gemdos::pc_sources(put_files), options, report);
        if (end == gemdos::AddResult::write_failed)
            context.prompts.message_box(gemdos::add_message(gemdos::AddResult::write_failed, "", ui::Icon::warning));
        context.activity.arrow_cursor();
        // Listed after failures too, so the user sees what did reach the folder. With five files
        // given and two stored when the batch ends early, the line below reads "stopped after 2 of
        // 5 files were stored"; when all were stored it is not printed.
        print_listing(folder->volume, gemdos::ListingRule::relist);
        // A stop, or a refusal that ends the batch (a file that cannot be read): say what was not stored.
        if ((end == gemdos::AddResult::stopped || report.batch_ended) &&
            report.stored < static_cast<int>(put_files.size()))
            std::cerr << "put: stopped after " << report.stored << " of " << put_files.size() << " files were stored\n";
        // The end of the batch is not enough: an error shown in a message box also makes the
        // command fail, even when end is done.
        context.finish(!context.prompts.reported_error && end == gemdos::AddResult::done);
    });

    static FileOptions mkdir_options;
    static std::string mkdir_name;
    auto* mkdir = file_command(app, "mkdir", "Create a folder in a folder of the partition", mkdir_options);
    mkdir->add_option("NAME", mkdir_name, "Folder name (8.3; typed as the upper-case field takes it)")->required();
    mkdir->callback([&context] {
        auto folder = open_folder(context, mkdir_options, "mkdir");
        if (!folder || !obtain_write_access(context, *folder)) return;
        // The last point at which a stop request is honoured here; make_folder is given no stop
        // callback.
        if (context.activity.abort_requested()) {
            std::cerr << "mkdir: stopped, no folder was made\n";
            context.finish(false);
            return;
        }
        // Cut to folder_name_limit first, then changed to upper case; the refusal message below
        // still shows the name as it was typed.
        const std::string text = gemdos::upper_case(mkdir_name.substr(0, gemdos::folder_name_limit));
        const gemdos::AddResult result = gemdos::make_folder(folder->volume, text, platform::current_time_utc());
        if (result == gemdos::AddResult::done) say_stored_name(mkdir_name, gemdos::short_name(text).stored);
        if (result != gemdos::AddResult::done)
            context.prompts.message_box(gemdos::named_add_message(result, mkdir_name, ui::Icon::error));
        // A failed write may have changed the folder before it failed, so it is relisted like a
        // successful one; any other refusal keeps the rule for a folder just opened.
        const bool changed = result == gemdos::AddResult::done || result == gemdos::AddResult::write_failed;
        print_listing(folder->volume, changed ? gemdos::ListingRule::relist : opened_rule(folder->volume));
        context.finish(!context.prompts.reported_error);
    });
}

}  // namespace retrodisk::cli
