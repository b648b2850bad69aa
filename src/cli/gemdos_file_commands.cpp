// ls, get, put, mkdir
#include <cctype>
#include <iostream>
#include <sstream>

#include "app/gemdos_browser_ids.h"
#include "cli/commands.h"
#include "cli/gemdos_browser_run.h"
#include "gemdos/directory.h"
#include "platform/pc_files.h"

namespace retrodisk::cli {
namespace {

namespace ids = app::gemdos_ids;

struct FileOptions {
    MediumOptions medium;
    int partition = -1;
    std::string dir;
    bool current_time = false;
};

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

// Failures the file side shows in its info lines are printed as the window shows them.
void report_errors(BrowserRun& run, int& errors) {
    run.browser.file_side().error_pause = [&run, &errors] {
        ++errors;
        std::cout << run.window.text(ids::info_line) << '\n' << run.window.text(ids::info_line2) << '\n';
    };
}

// Opens the browser on MEDIUM, picks the partition and walks down --dir.
std::unique_ptr<BrowserRun> open_folder(CommandContext& context, const FileOptions& options, const std::string& name) {
    auto run = open_gemdos_browser(context, options.medium, name);
    if (!run || !choose_partition(context, *run, options.partition, name)) return nullptr;
    auto& side = run->browser.file_side();
    if (!side.volume_open()) {
        context.exit_code = exit_failed;
        return nullptr;
    }
    std::stringstream path(options.dir);
    for (std::string folder; std::getline(path, folder, '/');) {
        if (folder.empty()) continue;
        const int row = side.find_row(folder);
        const int depth = side.current_directory().depth;
        if (row >= 0) {
            run->window.list_set_current(ids::file_list, row);
            run->browser.command(run->ui, ids::open_dir, 0);
        }
        if (side.current_directory().depth == depth) {
            std::cerr << name << ": no folder " << folder << " in " << options.dir << " that can be read\n";
            context.exit_code = exit_failed;
            return nullptr;
        }
    }
    return run;
}

void print_listing(BrowserRun& run) {
    for (const auto& row : run.window.rows(ids::file_list)) std::cout << row << '\n';
    std::cout << run.window.text(ids::usage_line) << '\n';
}

}  // namespace

void register_gemdos_file_commands(CLI::App& app, CommandContext& context) {
    static FileOptions ls_options;
    file_command(app, "ls", "List a folder of a GemDos/FAT16 partition", ls_options)->callback([&context] {
        auto run = open_folder(context, ls_options, "ls");
        if (run) print_listing(*run);
    });

    static FileOptions get_options;
    static std::vector<std::string> get_names;
    static std::string get_to;
    auto* get = file_command(app, "get", "Copy files and folders (recursively) to a PC folder", get_options);
    get->add_option("NAME", get_names, "Files or folders of the folder, by their PC names")->required();
    get->add_option("--to", get_to, "PC folder that receives the copies")->required();
    add_current_time(get, get_options);
    get->callback([&context] {
        auto run = open_folder(context, get_options, "get");
        if (!run) return;
        auto& side = run->browser.file_side();
        for (const auto& name : get_names) {
            const int row = side.find_row(name);
            if (row < 0) {
                std::cerr << "get: no file or folder " << name << '\n';
                context.exit_code = exit_failed;
                return;
            }
            run->window.list_select_range(ids::file_list, row, row, true);
        }
        if (!platform::PcFolder::open(get_to)) {
            std::cerr << "get: cannot open folder " << get_to << '\n';
            context.exit_code = exit_failed;
            return;
        }
        side.destination = get_to;
        run->window.set_checked(ids::current_time, get_options.current_time);
        int errors = 0;
        report_errors(*run, errors);
        run->browser.command(run->ui, ids::extract, 0);
        context.finish(errors == 0 && !context.prompts.reported_error);
    });

    static FileOptions put_options;
    static std::vector<std::string> put_files;
    auto* put = file_command(app, "put", "Add PC files to a folder of the partition", put_options);
    put->add_option("FILE", put_files, "PC files, added in this order")->required();
    add_current_time(put, put_options);
    put->callback([&context] {
        auto run = open_folder(context, put_options, "put");
        if (!run) return;
        context.prompts.file_choices.push_back(put_files);
        run->window.set_checked(ids::current_time, put_options.current_time);
        run->browser.command(run->ui, ids::add_files, 0);
        print_listing(*run);
        context.finish(!context.prompts.reported_error);
    });

    static FileOptions mkdir_options;
    static std::string mkdir_name;
    auto* mkdir = file_command(app, "mkdir", "Create a folder in a folder of the partition", mkdir_options);
    mkdir->add_option("NAME", mkdir_name, "Folder name (8.3; typed as the upper-case field takes it)")->required();
    mkdir->callback([&context] {
        auto run = open_folder(context, mkdir_options, "mkdir");
        if (!run) return;
        std::string text = mkdir_name;
        for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        run->window.set_text(ids::folder_name, text);
        run->browser.command(run->ui, ids::new_folder, 0);
        print_listing(*run);
        context.finish(!context.prompts.reported_error);
    });
}

}  // namespace retrodisk::cli
