// Outside tools run from a test (sha256sum, ddrescue, losetup) through the shell.
#pragma once

#include <string>

namespace retrodisk::test {

struct CommandResult {
    int status = -1;     // the exit status; -1 when it did not run or ended by a signal
    std::string output;  // standard output and standard error together
};

CommandResult run_command(const std::string& command);

// `text` as one word of a shell command line.
std::string shell_quoted(const std::string& text);

}  // namespace retrodisk::test
