/*
 * Makes a failing block device for a test by running a shell script, and undoes it in the
 * destructor. The constructor creates a temporary folder, passes it to the script's "start" and
 * takes the device name from the output; the destructor passes the same folder to "stop" before
 * deleting it. A failed step leaves the device name empty and a reason in its place.
 */
#include "support/faulty_loop.h"

#include <cstdlib>
#include <filesystem>

#include "support/shell.h"

namespace retrodisk::test {
namespace {

// The script runs faulty_fuse named in its environment.
std::string script_command(const std::string& arguments) {
    return std::string("FAULTY_FUSE=") + shell_quoted(FAULTY_FUSE) + " bash " + shell_quoted(FAULTY_LOOP) + " " +
           arguments;
}

}  // namespace

FaultyLoop::FaultyLoop(const std::string& image, const std::string& ranges) {
    if (std::string(FAULTY_FUSE).empty()) {
        why_not_ = "faulty_fuse was not built (no libfuse3)";
        return;
    }
    std::string pattern = (std::filesystem::temp_directory_path() / "retrodisk-faulty-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
        why_not_ = "no temporary folder";
        return;
    }
    // Set before the script runs, so that a start that fails halfway is still stopped and its
    // folder removed by the destructor, which does nothing while this is empty.
    dir_ = pattern;
    const CommandResult started =
        run_command(script_command("start " + shell_quoted(dir_) + " " + shell_quoted(image) + " " + shell_quoted(ranges)));
    if (started.status != 0) {
        why_not_ = started.output;
        return;
    }
    // The device is the last line printed.
    std::string out = started.output;
    while (!out.empty() && out.back() == '\n') out.pop_back();
    device_ = out.substr(out.rfind('\n') == std::string::npos ? 0 : out.rfind('\n') + 1);
}

FaultyLoop::~FaultyLoop() {
    if (dir_.empty()) return;
    run_command(script_command("stop " + shell_quoted(dir_)));
    std::error_code ec;
    // The error_code overload reports failure without throwing, as an exception leaving a
    // destructor would end the test program.
    std::filesystem::remove_all(dir_, ec);
}

}  // namespace retrodisk::test
