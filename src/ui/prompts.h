// Message boxes and file choices.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace retrodisk::ui {

enum class Icon { none, information, question, warning, error };
// With OK and Cancel, Cancel is the default. yes_all_no shows Yes, Yes to all and
// No (the default): Yes answers ok, No cancel.
enum class Buttons { ok, ok_cancel, yes_all_no };
enum class Answer { ok, cancel, yes_to_all };

struct Message {
    std::string text;
    std::string caption;
    Icon icon = Icon::none;
    Buttons buttons = Buttons::ok;
    bool operator==(const Message&) const = default;
};

struct FileFilter {
    std::string description;  // "Img Files (*.img;*.raw)"
    std::string pattern;      // "*.img;*.raw"
    bool operator==(const FileFilter&) const = default;
};

// The folder a file dialog opens in: the one used last for its kind. Folder
// choices (the extraction destination) are of the kind `extract`.
enum class FolderKind { images, extract, import };

struct FileDialog {
    enum class Kind { open, open_multiple, save };
    Kind kind = Kind::open;
    std::vector<FileFilter> filters;
    std::string default_extension;  // without the dot
    bool must_exist = false;        // the chosen file must exist already
    bool confirm_replace = false;   // ask before replacing an existing file
    std::string title;
    FolderKind remembered_folder = FolderKind::images;
};

class Prompts {
public:
    virtual ~Prompts() = default;
    virtual Answer message_box(const Message& message) = 0;
    // Chosen paths; empty when cancelled. A single choice gives one path.
    virtual std::vector<std::string> choose_files(const FileDialog& dialog) = 0;
    virtual std::optional<std::string> choose_folder(const std::string& title) = 0;

    std::optional<std::string> choose_file(const FileDialog& dialog) {
        auto paths = choose_files(dialog);
        if (paths.empty()) return std::nullopt;
        return paths.front();
    }
};

}  // namespace retrodisk::ui
