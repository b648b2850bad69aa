#include "cli/console_ui.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <iostream>

namespace retrodisk::cli {
namespace {

volatile std::sig_atomic_t stop_signal = 0;
// Written by the handler so that a question waiting for its answer wakes up,
// however close to the wait the signal comes.
int wake_pipe[2] = {-1, -1};

void on_stop_signal(int signal) {
    stop_signal = signal;
    if (wake_pipe[1] >= 0) {
        const int saved = errno;
        [[maybe_unused]] const ssize_t ignored = ::write(wake_pipe[1], "!", 1);
        errno = saved;
    }
}

constexpr int stop_signals[] = {SIGINT, SIGTERM, SIGHUP};

// One line typed on the terminal, without its newline; nothing when a stop
// signal came first or the input ended.
std::optional<std::string> read_answer() {
    std::string line;
    for (;;) {
        pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {wake_pipe[0], POLLIN, 0}};
        if (stop_signal != 0) return std::nullopt;
        if (::poll(waits, wake_pipe[0] >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            return std::nullopt;
        }
        if (stop_signal != 0) return std::nullopt;
        char c = 0;
        const ssize_t n = ::read(STDIN_FILENO, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return std::nullopt;
        if (c == '\n') return line;
        line += c;
    }
}

}  // namespace

void install_stop_signals() {
    if (wake_pipe[0] < 0 && ::pipe2(wake_pipe, O_CLOEXEC | O_NONBLOCK) != 0) wake_pipe[0] = wake_pipe[1] = -1;
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no SA_RESTART: a wait for input returns
    for (int signal : stop_signals) {
        // A signal ignored from the start (nohup, a background job) stays ignored.
        struct sigaction before {};
        if (::sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

void release_stop_signals() {
    for (int signal : stop_signals) {
        struct sigaction now {};
        if (::sigaction(signal, nullptr, &now) == 0 && now.sa_handler == on_stop_signal) std::signal(signal, SIG_DFL);
    }
}

int stop_signal_received() { return stop_signal; }

ui::Answer ConsolePrompts::message_box(const ui::Message& message) {
    if (message.buttons == ui::Buttons::ok) {
        std::cerr << message.caption << ": " << message.text << std::endl;
        reported_error = true;
        return ui::Answer::ok;
    }
    if (stop_signal != 0) {
        // Asked after a stop was requested: nothing more is begun, not even with --yes.
        std::cerr << message.caption << ": " << message.text << std::endl;
    } else if (yes) {
        // Answered by --yes: still said, so that a log shows what was agreed to.
        std::cerr << message.caption << ": " << message.text << std::endl;
        return ui::Answer::ok;
    } else if (isatty(STDIN_FILENO) != 0) {
        std::cerr << message.caption << ": " << message.text << " [y/N] " << std::flush;
        const std::optional<std::string> line = read_answer();
        if (line && (*line == "y" || *line == "Y" || *line == "yes")) return ui::Answer::ok;
        if (!line) std::cerr << std::endl;  // the question's line ends before what follows
    } else {
        std::cerr << message.caption << ": " << message.text << std::endl;
    }
    cancelled = true;
    return ui::Answer::cancel;
}

std::vector<std::string> ConsolePrompts::choose_files(const ui::FileDialog&) { return {}; }

// Commands take their folders as arguments: no folder is ever picked here.
std::optional<std::string> ConsolePrompts::choose_folder(const std::string&) { return std::nullopt; }

ConsoleActivity::ConsoleActivity() : terminal_(isatty(STDERR_FILENO) != 0) {}

ConsoleActivity::~ConsoleActivity() { arrow_cursor(); }

void ConsoleActivity::progress_reset() {
    steps_ = 0;
    rate_.clear();
    draw();
}

void ConsoleActivity::progress_text(const std::string& text) {
    rate_ = text;
    draw();
}

void ConsoleActivity::progress_step() {
    if (steps_ < 50) ++steps_;
    draw();
}

bool ConsoleActivity::abort_requested() { return stop_signal != 0; }

void ConsoleActivity::arrow_cursor() {
    if (drawn_) {
        std::fputs("\r\033[K", stderr);
        drawn_ = false;
    }
}

void ConsoleActivity::draw() {
    if (!terminal_) return;
    std::string bar(static_cast<std::size_t>(steps_), '#');
    bar.resize(50, '.');
    std::fprintf(stderr, "\r[%s] %3d%%%s%s\033[K", bar.c_str(), steps_ * 2, rate_.empty() ? "" : "  ", rate_.c_str());
    std::fflush(stderr);
    drawn_ = true;
}

}  // namespace retrodisk::cli
