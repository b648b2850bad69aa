// A FUSE file system with one file, "disk", that serves an image file and fails
// with EIO every read or write that touches chosen byte ranges. A loop device over
// "disk" then gives failing reads through the kernel, as a worn-out card does.
//
//   faulty_fuse [--refuse-direct] [--hold POS:FLAG] IMAGE RANGES MOUNTPOINT [FUSE options]
//
// RANGES: "POS+SIZE,POS+SIZE..." in bytes of IMAGE (decimal or 0x hex), or "-".
// --refuse-direct: opens with O_DIRECT fail with EINVAL, as on file systems
// without direct I/O.
// --hold POS:FLAG: the first read or write that touches byte POS creates the file
// FLAG and waits until it is removed before it is served, so that a test can act
// while a program is at that exact place (a slow card, without timing).
// The program returns once the file system is mounted.
#define FUSE_USE_VERSION 31
#include <fuse.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr const char* file_path = "/disk";

struct Range {
    std::uint64_t pos;
    std::uint64_t size;
};

struct Settings {
    int image_fd = -1;
    std::vector<Range> bad;
    bool refuse_direct = false;
    std::uint64_t hold_at = 0;
    std::string hold_flag;  // empty: nothing is held
};

Settings settings;

bool parse_ranges(const std::string& text, std::vector<Range>& ranges) {
    if (text == "-") return true;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const std::string item = text.substr(at, comma - at);
        const std::size_t plus = item.find('+');
        if (plus == std::string::npos) return false;
        char* end = nullptr;
        const std::uint64_t pos = std::strtoull(item.c_str(), &end, 0);
        if (end != item.c_str() + plus) return false;
        const std::uint64_t size = std::strtoull(item.c_str() + plus + 1, &end, 0);
        if (*end != '\0' || size == 0) return false;
        ranges.push_back({pos, size});
        at = comma + 1;
    }
    return true;
}

bool touches_bad(off_t offset, std::size_t length) {
    const auto begin = static_cast<std::uint64_t>(offset);
    const std::uint64_t end = begin + length;
    for (const Range& r : settings.bad)
        if (begin < r.pos + r.size && r.pos < end) return true;
    return false;
}

// Holds the first request that touches the hold byte until the flag file is gone.
void hold_if_asked(off_t offset, std::size_t length) {
    static std::atomic<bool> held{false};
    const auto begin = static_cast<std::uint64_t>(offset);
    if (settings.hold_flag.empty() || settings.hold_at < begin || settings.hold_at >= begin + length) return;
    if (held.exchange(true)) return;
    const int fd = ::open(settings.hold_flag.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) ::close(fd);
    while (::access(settings.hold_flag.c_str(), F_OK) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

int get_attributes(const char* path, struct stat* st, fuse_file_info*) {
    std::memset(st, 0, sizeof *st);
    if (std::strcmp(path, "/") == 0) {
        st->st_mode = S_IFDIR | 0755;
        st->st_nlink = 2;
        return 0;
    }
    if (std::strcmp(path, file_path) != 0) return -ENOENT;
    struct stat image {};
    if (::fstat(settings.image_fd, &image) != 0) return -errno;
    st->st_mode = S_IFREG | 0644;
    st->st_nlink = 1;
    st->st_size = image.st_size;
    return 0;
}

int read_folder(const char* path, void* entries, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
    if (std::strcmp(path, "/") != 0) return -ENOENT;
    fill(entries, ".", nullptr, 0, FUSE_FILL_DIR_PLUS);
    fill(entries, "..", nullptr, 0, FUSE_FILL_DIR_PLUS);
    fill(entries, file_path + 1, nullptr, 0, FUSE_FILL_DIR_PLUS);
    return 0;
}

int open_file(const char* path, fuse_file_info* fi) {
    if (std::strcmp(path, file_path) != 0) return -ENOENT;
    if (settings.refuse_direct && (fi->flags & O_DIRECT)) return -EINVAL;
    // No page cache here: every read reaches this program with the size and
    // place the reader asked for, so a failure stays on its own sectors.
    fi->direct_io = 1;
    return 0;
}

int read_file(const char*, char* buffer, std::size_t size, off_t offset, fuse_file_info*) {
    hold_if_asked(offset, size);
    if (touches_bad(offset, size)) return -EIO;
    const ssize_t n = ::pread(settings.image_fd, buffer, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int write_file(const char*, const char* buffer, std::size_t size, off_t offset, fuse_file_info*) {
    hold_if_asked(offset, size);
    if (touches_bad(offset, size)) return -EIO;
    const ssize_t n = ::pwrite(settings.image_fd, buffer, size, offset);
    return n < 0 ? -errno : static_cast<int>(n);
}

int sync_file(const char*, int, fuse_file_info*) { return ::fsync(settings.image_fd) == 0 ? 0 : -errno; }

int usage() {
    std::fprintf(stderr, "usage: faulty_fuse [--refuse-direct] [--hold POS:FLAG] IMAGE POS+SIZE[,POS+SIZE...]|- MOUNTPOINT "
                         "[FUSE options]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int next = 1;
    if (next < argc && std::strcmp(argv[next], "--refuse-direct") == 0) {
        settings.refuse_direct = true;
        ++next;
    }
    if (next + 1 < argc && std::strcmp(argv[next], "--hold") == 0) {
        const char* colon = std::strchr(argv[next + 1], ':');
        if (colon == nullptr) return usage();
        settings.hold_at = std::strtoull(argv[next + 1], nullptr, 0);
        settings.hold_flag = colon + 1;
        next += 2;
    }
    if (argc - next < 3) return usage();
    settings.image_fd = ::open(argv[next], O_RDWR | O_CLOEXEC);
    if (settings.image_fd < 0) {
        std::fprintf(stderr, "faulty_fuse: %s: %s\n", argv[next], std::strerror(errno));
        return 1;
    }
    if (!parse_ranges(argv[next + 1], settings.bad)) return usage();

    fuse_operations operations{};
    operations.getattr = get_attributes;
    operations.readdir = read_folder;
    operations.open = open_file;
    operations.read = read_file;
    operations.write = write_file;
    operations.fsync = sync_file;
    std::vector<char*> fuse_args{argv[0]};
    for (int i = next + 2; i < argc; ++i) fuse_args.push_back(argv[i]);
    return fuse_main(static_cast<int>(fuse_args.size()), fuse_args.data(), &operations, nullptr);
}
