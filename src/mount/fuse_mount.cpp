#define FUSE_USE_VERSION 31
#include "mount/fuse_mount.h"

#include <fuse.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <set>

#include "mount/new_file.h"

namespace retrodisk::mount {
namespace {

// What one open file handle of the kernel stands for.
struct Handle {
    std::unique_ptr<OpenFile> reader;  // a file of the medium
    std::shared_ptr<NewFile> written;  // a file made in this mount
    bool writes = false;               // opened to write: its close stores the file
};

struct Served {
    Tree& tree;
    const MountSettings& settings;
    NewFiles new_files;
    uid_t uid = getuid();
    gid_t gid = getgid();
};

Served& served() { return *static_cast<Served*>(fuse_get_context()->private_data); }
Handle* handle_of(const fuse_file_info* fi) { return fi ? reinterpret_cast<Handle*>(fi->fh) : nullptr; }

void fill_stat(const Served& s, const Node& node, struct stat& st) {
    st = {};
    const mode_t write_bits = s.settings.read_only ? 0 : S_IWUSR;
    st.st_mode = node.folder ? (S_IFDIR | 0555 | write_bits) : (S_IFREG | 0444 | write_bits);
    st.st_nlink = node.folder ? 2 : 1;
    st.st_size = static_cast<off_t>(node.size);
    st.st_blocks = static_cast<blkcnt_t>((node.size + 511) / 512);
    st.st_blksize = 1 << 20;  // cp and its kin move a megabyte per call
    st.st_uid = s.uid;
    st.st_gid = s.gid;
    st.st_mtim.tv_sec = st.st_atim.tv_sec = st.st_ctim.tv_sec = static_cast<time_t>(node.time);
}

Node written_node(const NewFile& file) { return Node{false, file.size, file.time}; }

int do_getattr(const char* path, struct stat* st, fuse_file_info* fi) {
    Served& s = served();
    if (Handle* h = handle_of(fi); h && h->written && !h->written->done) {
        fill_stat(s, written_node(*h->written), *st);
        return 0;
    }
    if (auto file = s.new_files.find(path)) {
        fill_stat(s, written_node(*file), *st);
        return 0;
    }
    Node node;
    if (int e = s.tree.stat(split_path(path), node); e < 0) return e;
    fill_stat(s, node, *st);
    return 0;
}

int do_readdir(const char* path, void* buf, fuse_fill_dir_t filler, off_t, fuse_file_info*, fuse_readdir_flags) {
    Served& s = served();
    std::vector<Listed> entries;
    if (int e = s.tree.list(split_path(path), entries); e < 0) return e;
    for (const auto& file : s.new_files.in_folder(path)) {
        entries.push_back({file->path.back(), written_node(*file)});
    }
    filler(buf, ".", nullptr, 0, fuse_fill_dir_flags{});
    filler(buf, "..", nullptr, 0, fuse_fill_dir_flags{});
    std::set<std::string> shown;
    for (const Listed& entry : entries) {
        if (!shown.insert(entry.name).second) continue;
        struct stat st;
        fill_stat(s, entry.node, st);
        if (filler(buf, entry.name.c_str(), &st, 0, fuse_fill_dir_flags{})) break;
    }
    return 0;
}

bool opens_for_writing(int flags) { return (flags & O_ACCMODE) != O_RDONLY || (flags & O_TRUNC); }

int do_open(const char* path, fuse_file_info* fi) {
    Served& s = served();
    auto handle = std::make_unique<Handle>();
    if (auto file = s.new_files.find(path)) {
        handle->written = file;
        handle->writes = opens_for_writing(fi->flags);
        if (fi->flags & O_TRUNC) file->truncate(0);
    } else if (opens_for_writing(fi->flags)) {
        // Files of the medium are never rewritten in place.
        Node node;
        int e = s.tree.stat(split_path(path), node);
        if (e < 0) return e;
        return s.settings.read_only ? -EROFS : -EEXIST;
    } else if (int e = s.tree.open(split_path(path), handle->reader); e < 0) {
        return e;
    }
    if (handle->written) ++handle->written->opens;
    fi->fh = reinterpret_cast<std::uint64_t>(handle.release());
    return 0;
}

int do_create(const char* path, mode_t, fuse_file_info* fi) {
    Served& s = served();
    if (s.settings.read_only) return -EROFS;
    const Path parts = split_path(path);
    Node node;
    if (s.new_files.find(path) || s.tree.stat(parts, node) == 0) return -EEXIST;
    if (int e = s.tree.check_new_file(parts); e < 0) return e;
    auto file = s.new_files.create(path, parts, std::time(nullptr));
    if (!file) return -EIO;
    auto handle = std::make_unique<Handle>();
    handle->written = file;
    handle->writes = true;
    ++file->opens;
    fi->fh = reinterpret_cast<std::uint64_t>(handle.release());
    return 0;
}

int do_read(const char*, char* buf, size_t size, off_t offset, fuse_file_info* fi) {
    Handle* h = handle_of(fi);
    if (!h) return -EBADF;
    if (h->written) return static_cast<int>(h->written->read(static_cast<std::uint64_t>(offset), size, buf));
    return static_cast<int>(h->reader->read(static_cast<std::uint64_t>(offset), size, buf));
}

int do_write(const char*, const char* buf, size_t size, off_t offset, fuse_file_info* fi) {
    Handle* h = handle_of(fi);
    if (!h || !h->written) return -EBADF;
    if (static_cast<std::uint64_t>(offset) + size > new_file_limit) return -EFBIG;
    return static_cast<int>(h->written->write(static_cast<std::uint64_t>(offset), size, buf));
}

// Stores a file made in this mount the first time it is closed.
int store(Served& s, NewFile& file) {
    if (file.done) return 0;
    int e = s.new_files.store(file, s.tree);
    if (e < 0) std::cerr << s.settings.source << ": " << join_path(file.path) << ": not stored: " << std::strerror(-e) << '\n';
    return e;
}

// A reader's close (a file manager looking in) leaves a file being written alone,
// and so does a close before anything was written: a shell opens the file, moves
// the descriptor to standard output and closes the first one before the command
// writes. A file never written is stored when its last descriptor goes.
int do_flush(const char*, fuse_file_info* fi) {
    Handle* h = handle_of(fi);
    if (!h || !h->written || !h->writes || !h->written->changed) return 0;
    return store(served(), *h->written);
}

int do_release(const char*, fuse_file_info* fi) {
    std::unique_ptr<Handle> h(handle_of(fi));
    if (h && h->written && --h->written->opens == 0) store(served(), *h->written);
    return 0;
}

int do_truncate(const char* path, off_t size, fuse_file_info* fi) {
    Served& s = served();
    std::shared_ptr<NewFile> file = handle_of(fi) ? handle_of(fi)->written : s.new_files.find(path);
    if (file && !file->done) {
        if (static_cast<std::uint64_t>(size) > new_file_limit) return -EFBIG;
        return file->truncate(static_cast<std::uint64_t>(size));
    }
    Node node;
    if (int e = s.tree.stat(split_path(path), node); e < 0) return e;
    return s.settings.read_only ? -EROFS : -EPERM;
}

// Stored changes reach the medium before the call returns.
int flushed(Served& s, int result) {
    const int f = s.tree.flush();
    return result < 0 ? result : f;
}

int do_unlink(const char* path) {
    Served& s = served();
    if (s.settings.read_only) return -EROFS;
    if (s.new_files.find(path)) return -EBUSY;
    return flushed(s, s.tree.remove_file(split_path(path)));
}

int do_mkdir(const char* path, mode_t) {
    Served& s = served();
    if (s.settings.read_only) return -EROFS;
    return flushed(s, s.tree.make_folder(split_path(path)));
}

int do_rmdir(const char* path) {
    Served& s = served();
    if (s.settings.read_only) return -EROFS;
    return flushed(s, s.tree.remove_folder(split_path(path)));
}

// A rename never replaces: a name taken is EEXIST, and an exchange is refused.
int do_rename(const char* from, const char* to, unsigned int flags) {
    Served& s = served();
    if (s.settings.read_only) return -EROFS;
    if (flags & ~static_cast<unsigned int>(RENAME_NOREPLACE)) return -EINVAL;
    // A file being written, or a folder holding one, moves once it is stored.
    if (s.new_files.find(from) || s.new_files.find(to) || s.new_files.holds_below(from)) return -EBUSY;
    return flushed(s, s.tree.rename(split_path(from), split_path(to)));
}

int do_statfs(const char* path, struct statvfs* st) {
    Space space;
    if (int e = served().tree.space(split_path(path), space); e < 0) return e;
    *st = {};
    st->f_bsize = st->f_frsize = space.unit_bytes;
    st->f_blocks = space.units;
    st->f_bfree = st->f_bavail = space.free_units;
    st->f_namemax = 255;
    return 0;
}

// Times and modes: a file made in this mount takes its time (cp -p); nothing
// else of the medium changes this way.
int do_utimens(const char* path, const struct timespec tv[2], fuse_file_info* fi) {
    Served& s = served();
    std::shared_ptr<NewFile> file = handle_of(fi) ? handle_of(fi)->written : s.new_files.find(path);
    if (file && !file->done) {
        if (!tv || tv[1].tv_nsec == UTIME_NOW) file->time = std::time(nullptr);
        else if (tv[1].tv_nsec != UTIME_OMIT) file->time = tv[1].tv_sec;
        return 0;
    }
    Node node;
    if (int e = s.tree.stat(split_path(path), node); e < 0) return e;
    return s.settings.read_only ? -EROFS : -EPERM;
}

int do_chmod(const char* path, mode_t, fuse_file_info* fi) {
    Served& s = served();
    if ((handle_of(fi) && handle_of(fi)->written) || s.new_files.find(path)) return 0;
    Node node;
    if (int e = s.tree.stat(split_path(path), node); e < 0) return e;
    return s.settings.read_only ? -EROFS : -EPERM;
}

int do_chown(const char* path, uid_t, gid_t, fuse_file_info* fi) { return do_chmod(path, 0, fi); }

void* do_init(fuse_conn_info* connection, fuse_config* config) {
    // Reads ahead as far as the kernel lets a file system.
    connection->max_readahead = 1u << 20;
    // Names move: a file copied into one Pelmor area lands in another, a new FAT
    // file gets its 8.3 name when it is stored. The kernel keeps nothing.
    config->entry_timeout = 0;
    config->attr_timeout = 0;
    config->negative_timeout = 0;
    return fuse_get_context()->private_data;
}

void do_destroy(void* data) {
    auto* s = static_cast<Served*>(data);
    s->new_files.store_all(s->tree);
    s->tree.flush();
}

fuse_operations operations() {
    fuse_operations ops{};
    ops.getattr = do_getattr;
    ops.readdir = do_readdir;
    ops.open = do_open;
    ops.create = do_create;
    ops.read = do_read;
    ops.write = do_write;
    ops.flush = do_flush;
    ops.release = do_release;
    ops.truncate = do_truncate;
    ops.unlink = do_unlink;
    ops.mkdir = do_mkdir;
    ops.rmdir = do_rmdir;
    ops.rename = do_rename;
    ops.statfs = do_statfs;
    ops.utimens = do_utimens;
    ops.chmod = do_chmod;
    ops.chown = do_chown;
    ops.init = do_init;
    ops.destroy = do_destroy;
    return ops;
}

// A mount option's value with its commas and backslashes escaped.
std::string option_value(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == ',' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

ServeResult serve(Tree& tree, const MountSettings& settings) {
    Served s{tree, settings, NewFiles{}};
    if (!s.new_files.ready()) {
        std::cerr << "cannot make a temporary folder for new files\n";
        return ServeResult::setup_failed;
    }
    std::string options = "fsname=" + option_value(settings.source) + ",subtype=retrodisk,default_permissions";
    if (settings.read_only) options += ",ro";
    std::vector<std::string> words = {"retrodisk-cli", "-o", options};
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    fuse_args args = FUSE_ARGS_INIT(static_cast<int>(argv.size()), argv.data());
    const fuse_operations ops = operations();
    fuse* f = fuse_new(&args, &ops, sizeof ops, &s);
    if (!f) return ServeResult::setup_failed;
    if (fuse_mount(f, settings.folder.c_str()) != 0) {
        fuse_destroy(f);
        return ServeResult::mount_failed;
    }
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    fuse_daemonize(settings.foreground ? 1 : 0);
    fuse_session* session = fuse_get_session(f);
    fuse_set_signal_handlers(session);
    fuse_loop(f);
    fuse_remove_signal_handlers(session);
    fuse_unmount(f);
    fuse_destroy(f);
    return ServeResult::unmounted;
}

}  // namespace retrodisk::mount
