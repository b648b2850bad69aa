#include "cli/console_ui.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <iostream>

namespace retrodisk::cli {
namespace {

volatile std::sig_atomic_t interrupted = 0;
void on_interrupt(int) { interrupted = 1; }

}  // namespace

ui::Answer ConsolePrompts::message_box(const ui::Message& message) {
    if (message.buttons == ui::Buttons::ok) {
        std::cerr << message.caption << ": " << message.text << std::endl;
        reported_error = true;
        return ui::Answer::ok;
    }
    if (yes) {
        // Answered by --yes: still said, so that a log shows what was agreed to.
        std::cerr << message.caption << ": " << message.text << std::endl;
        return ui::Answer::ok;
    }
    if (isatty(STDIN_FILENO) != 0) {
        std::cerr << message.caption << ": " << message.text << " [y/N] " << std::flush;
        std::string line;
        if (std::getline(std::cin, line) && (line == "y" || line == "Y" || line == "yes")) return ui::Answer::ok;
    } else {
        std::cerr << message.caption << ": " << message.text << std::endl;
    }
    cancelled = true;
    return ui::Answer::cancel;
}

std::vector<std::string> ConsolePrompts::choose_files(const ui::FileDialog&) { return {}; }

// Commands take their folders as arguments: no folder is ever picked here.
std::optional<std::string> ConsolePrompts::choose_folder(const std::string&) { return std::nullopt; }

ConsoleActivity::ConsoleActivity() : terminal_(isatty(STDERR_FILENO) != 0) {
    interrupted = 0;
    std::signal(SIGINT, on_interrupt);
}

ConsoleActivity::~ConsoleActivity() {
    std::signal(SIGINT, SIG_DFL);
    arrow_cursor();
}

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

bool ConsoleActivity::abort_requested() { return interrupted != 0; }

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
