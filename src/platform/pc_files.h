// Files and folders of the PC that the browsers copy to and from. A folder is
// held open while files are made in it, and nothing is ever created through a
// symbolic link, so a copy cannot land outside the folder the user chose.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace retrodisk::platform {

// A file descriptor closed with its owner.
class OwnedFd {
public:
    OwnedFd() = default;
    explicit OwnedFd(int fd) : fd_(fd) {}
    ~OwnedFd() { reset(); }
    OwnedFd(const OwnedFd&) = delete;
    OwnedFd& operator=(const OwnedFd&) = delete;
    OwnedFd(OwnedFd&& other) noexcept : fd_(other.release()) {}
    OwnedFd& operator=(OwnedFd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.release();
        }
        return *this;
    }
    int get() const { return fd_; }
    int release() {
        int fd = fd_;
        fd_ = -1;
        return fd;
    }
    int reset();  // closes; the close's result (0 or -1)

private:
    int fd_ = -1;
};

class PcFile {
public:
    PcFile() = default;
    ~PcFile() { discard(); }
    PcFile(PcFile&& other) noexcept;
    PcFile& operator=(PcFile&& other) noexcept;

    // An existing regular file, for reading.
    static PcFile open_read(const std::string& path);

    bool is_open() const { return fd_.get() >= 0; }
    explicit operator bool() const { return is_open(); }
    // Why open_read or create_file gave no file, or why the last write or close
    // failed, in the system's words ("No space left on device"); empty when unknown.
    const std::string& error() const { return error_; }

    // Bytes moved; fewer than asked means end of file or an error.
    std::size_t read(void* buffer, std::size_t length);
    std::size_t write(const void* buffer, std::size_t length);
    std::uint64_t size() const;
    // Last-write time in seconds since 1970 (UTC).
    std::int64_t modified_utc() const;
    // Sets the last-write time (the creation time too where the system keeps one);
    // the last-access time stays as it is.
    bool set_modified_utc(std::int64_t seconds);
    // False when the system reports a failed write. A file made by
    // PcFolder::create_file takes its name only here, when complete.
    bool close();
    // A file made by create_file that is not wanted after all (a failed copy):
    // nothing of it stays. A PcFile dropped without close() does the same.
    void discard();

private:
    friend class PcFolder;
    static PcFile refused(std::string reason);
    explicit PcFile(int fd) : fd_(fd) {}
    OwnedFd fd_;
    OwnedFd folder_;         // of a file being made: its folder,
    std::string temporary_;  // the name it is written under,
    std::string name_;       // and the name it takes when complete
    std::string error_;
};

class PcFolder {
public:
    PcFolder() = default;

    static PcFolder open(const std::string& path);
    bool is_open() const { return fd_.get() >= 0; }
    explicit operator bool() const { return is_open(); }

    // Makes the file `name` in this folder for writing: it is written under a
    // temporary name and replaces a file called `name` only when closed complete,
    // so a failure leaves no partial file. Fails for names that are not a plain
    // file name of this folder (see plain_file_name) and where a folder `name` is.
    PcFile create_file(const std::string& name) const;
    // True when this folder holds a file `name` (anything but a folder; a link
    // counts as itself): making `name` would replace it.
    bool has_entry(const std::string& name) const;
    // The folder `name` in this folder, made when missing (an existing folder is used).
    PcFolder enter(const std::string& name) const;
    // Why open or enter gave no folder, in the system's words; empty when unknown.
    const std::string& error() const { return error_; }

private:
    static PcFolder refused(std::string reason);
    explicit PcFolder(int fd) : fd_(fd) {}
    OwnedFd fd_;
    std::string error_;
};

// True when `name` names an entry of a folder itself: not empty, not "." or "..",
// without a path separator or a NUL.
bool plain_file_name(const std::string& name);

// The system time in seconds since 1970 (UTC).
std::int64_t current_time_utc();

// The process's current directory ("." when it cannot be read).
std::string current_directory();

}  // namespace retrodisk::platform
