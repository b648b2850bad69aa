/*
 * Copies chosen entries of a browsed FAT directory into a PC folder, with subfolders taken depth
 * first. extract_entries hands files and folders to one FolderWalk, which keeps a stack of loaded
 * directories and passes each file to extract_file. That function follows the cluster chain in
 * contiguous runs and discards the PC file when the copy breaks off. A file that fails is reported
 * and the run goes on, whereas an unreadable folder or a requested stop ends it.
 */
#include "gemdos/extract.h"

#include <algorithm>
#include <set>

#include "gemdos/dos_time.h"
#include "gemdos/gemdos_texts.h"

namespace retrodisk::gemdos {
namespace {

// Contiguous clusters are read in one transfer of at most this many bytes.
constexpr std::uint32_t run_bytes = 1 << 20;

// One folder being copied: its loaded entries, the PC folder that receives them, and the place to
// go on from once a subfolder is done.
struct Level {
    Directory dir;
    platform::PcFolder pc;
    std::uint32_t resume = 0;  // offset of the next entry to visit
};

// Holds references only, so the volume, browsed directory, options and report must outlive it. The
// set of entered folders is kept from one walk to the next.
class FolderWalk {
public:
    FolderWalk(FatVolume& volume, const Directory& browsed, const ExtractOptions& options, ExtractReport& report)
        : volume_(volume), browsed_(browsed), options_(options), report_(report) {
        // Lets an entry that links back to the browsed folder be refused. The root has first
        // cluster 0 and is not recorded.
        if (browsed.first_cluster != 0) entered_.insert(browsed.first_cluster);
    }

    // Copies the folder entry of the browsed directory into `parent`.
    ExtractEnd walk(const EntryView& entry, const platform::PcFolder& parent) {
        if (stop(pc_name(entry.name()))) return ExtractEnd::stopped;
        std::vector<Level> stack;
        // The depth check in push keeps the stack within depth_limit levels, so push_back never
        // moves the levels that `top` and `parent_dir` refer to.
        stack.reserve(depth_limit + 1);
        // A folder that was merely skipped leaves the stack empty; the loop is then passed over,
        // and the closing reports are still made.
        if (!push(stack, entry, browsed_, parent) && unreadable_) return ExtractEnd::folder_unreadable;
        while (!stack.empty()) {
            Level& top = stack.back();
            const std::uint32_t held = top.dir.held_bytes(volume_.geometry);
            bool descended = false;
            while (!descended && top.resume + entry_size <= held) {
                const std::uint32_t offset = top.resume;
                // Moved on before the entry is handled, so that the walk resumes behind a
                // subfolder instead of entering it again.
                top.resume += entry_size;
                EntryView e = top.dir.entry(offset);
                if (e.first() == entry_unused) {
                    // An unused entry ends the directory. Setting the offset to the end marks this
                    // level as done.
                    top.resume = held;
                    break;
                }
                // The dot entries stand for the folder itself and its parent, and following them
                // would lead the walk back up.
                if (e.first() == entry_deleted || e.first() == '.') continue;
                // Volume labels and long-name parts hold no file data.
                if (e.is_volume() && !e.is_folder()) continue;
                const std::string name = pc_name(e.name());
                if (stop(name)) return ExtractEnd::stopped;
                report_.folder_row(row_text(e));
                report_.entry_started(name);
                if (e.is_folder()) {
                    const std::size_t before = stack.size();
                    if (!push(stack, e, top.dir, top.pc)) {
                        if (unreadable_) return ExtractEnd::folder_unreadable;
                        continue;
                    }
                    descended = stack.size() > before;
                } else if (!copy_file(e, top.pc)) {
                    return ExtractEnd::stopped;
                }
            }
            // The parent stays on the stack with its offset kept, and the next turn works on the
            // new top.
            if (descended) continue;
            stack.pop_back();
            if (stack.empty()) break;
            // push appended each folder's own name, so the last name is that of the folder
            // returned to.
            report_.folder_shown(stored_text(stack.back().dir.names.back()), false);
        }
        // The root has no names, so back() must not be called for it.
        report_.folder_shown(browsed_.depth == 0 ? "ROOT" : stored_text(browsed_.names.back()), false);
        report_.walk_finished();
        return ExtractEnd::finished;
    }

    // False when a stop was asked for before or during the copy.
    bool copy_file(const EntryView& e, const platform::PcFolder& folder) {
        const std::string name = pc_name(e.name());
        if (stop(name)) return false;
        const FileCopyResult copy = extract_file(volume_, e, folder, options_);
        switch (copy.outcome) {
            case FileCopy::copied: report_.file_copied(name); break;
            case FileCopy::open_failed:
                // Two reports are made: first which name could not be created, then the reason it
                // was not copied.
                report_.open_failed(name);
                report_.entry_failed(copy.reason);
                break;
            case FileCopy::failed: report_.entry_failed(copy.reason); break;
            case FileCopy::kept: report_.file_kept(name); break;
            case FileCopy::stopped: report_.stopped_before(name); return false;
        }
        return true;
    }

    // True (and said) when a stop was asked for before `next` is begun.
    bool stop(const std::string& next) {
        if (!options_.stop_requested || !options_.stop_requested()) return false;
        report_.stopped_before(next);
        return true;
    }

private:
    // Loads the folder of `entry` (which lies in `parent_dir`) and makes its PC
    // folder. False when it was skipped (reported) or could not be read.
    bool push(std::vector<Level>& stack, const EntryView& entry, const Directory& parent_dir,
              const platform::PcFolder& parent_pc) {
        const std::string name = pc_name(entry.name());
        // Checked before anything is loaded. A parent at depth 31 may still gain a level, one at
        // 32 may not; if both conditions hold, too_deep is reported.
        if (parent_dir.depth + 1 > depth_limit || entered_.count(entry.first_cluster()) != 0) {
            report_.folder_refused(name, parent_dir.depth + 1 > depth_limit ? FolderRefusal::too_deep
                                                                             : FolderRefusal::loops_back);
            report_.entry_failed({});
            return false;
        }
        Level level;
        level.dir.depth = parent_dir.depth + 1;
        level.dir.names = parent_dir.names;
        level.dir.names.push_back(entry.name());
        level.dir.level_clusters = parent_dir.level_clusters;
        level.dir.level_clusters.push_back(entry.first_cluster());
        // Reported before loading, so the folder is named even when its chain turns out to be
        // unreadable.
        report_.folder_shown(stored_text(entry.name()), true);
        if (!load_directory(volume_, entry.first_cluster(), level.dir)) {
            // Tells callers this false from that of a skipped folder. It is not reset, since it
            // ends the run.
            unreadable_ = true;
            return false;
        }
        // Entries are not removed when a folder is finished, so a second entry with the same first
        // cluster is also refused, even if it forms no loop.
        entered_.insert(entry.first_cluster());
        level.pc = parent_pc.enter(name);
        if (!level.pc) {
            report_.open_failed(name);
            report_.entry_failed(level.pc.error());
            return false;
        }
        stack.push_back(std::move(level));
        return true;
    }

    FatVolume& volume_;
    const Directory& browsed_;
    const ExtractOptions& options_;
    ExtractReport& report_;
    std::set<std::uint32_t> entered_;  // folders copied in this run: a link back is refused
    bool unreadable_ = false;
};

}  // namespace

// The result starts as `copied` and changes only through `fail`; the loop leaves at the first
// failure, so the first reason is the one returned.
FileCopyResult extract_file(FatVolume& volume, const EntryView& entry, const platform::PcFolder& folder,
                            const ExtractOptions& options) {
    const std::string name = pc_name(entry.name());
    // The question is put only for a name that exists, and without a callback the answer counts as
    // no.
    if (folder.has_entry(name) && !(options.replace_existing && options.replace_existing(name)))
        return {FileCopy::kept, {}};
    platform::PcFile file = folder.create_file(name);
    if (!file) return {FileCopy::open_failed, file.error()};
    const auto& g = volume.geometry;
    const std::uint32_t cluster_bytes = g.cluster_bytes();
    // Clusters of 1024 bytes give runs of up to 1024 clusters; a cluster larger than the transfer
    // limit is still read whole, one at a time.
    const std::uint32_t run_limit = std::max<std::uint32_t>(1, run_bytes / cluster_bytes);
    // 64 bits wide, because rounding a size near 4 GiB up to whole clusters would overflow 32
    // bits.
    std::uint64_t remaining = entry.size();
    FileCopyResult result;
    const auto fail = [&result](FileCopy outcome, std::string reason) {
        result = {outcome, std::move(reason)};
    };
    // An empty file never touches the chain; it is just created, stamped and closed.
    if (remaining > 0) {
        // Grown to the longest run met: the size in an entry may promise far more
        // than its chain holds.
        std::vector<std::uint8_t> buffer;
        ChainWalk walk(volume, entry.first_cluster());
        while (remaining > 0) {
            if (walk.broken() || walk.ended()) {
                fail(FileCopy::failed, chain_ends_early_reason);  // the chain ends before the size is reached
                break;
            }
            if (options.stop_requested && options.stop_requested()) {
                fail(FileCopy::stopped, {});
                break;
            }
            // Rounded up to whole clusters: 2500 bytes in clusters of 1024 need 3. If the chain
            // gives a run of 2 and then 1, 2048 and then 452 bytes are written.
            const std::uint64_t needed = (remaining + cluster_bytes - 1) / cluster_bytes;
            const auto run = walk.take_run(static_cast<std::uint32_t>(std::min<std::uint64_t>(needed, run_limit)));
            const std::size_t run_span = static_cast<std::size_t>(run.count) * cluster_bytes;
            if (buffer.size() < run_span) buffer.resize(run_span);
            if (!read_volume_sectors(volume, g.cluster_sector(run.first), run.count * g.sectors_per_cluster,
                                     buffer.data())) {
                fail(FileCopy::failed, medium_unread_reason);
                break;
            }
            // Cuts the last run to the entry's size, so the unused rest of its final cluster stays
            // out of the PC file.
            const std::size_t n =
                static_cast<std::size_t>(std::min<std::uint64_t>(remaining, std::uint64_t{run.count} * cluster_bytes));
            if (file.write(buffer.data(), n) != n) {
                fail(FileCopy::failed, file.error());
                break;
            }
            remaining -= n;
        }
    }
    if (result.outcome != FileCopy::copied) {
        file.discard();
        return result;
    }
    if (options.use_entry_time) file.set_modified_utc(dos_to_unix({entry.date(), entry.time()}));
    // Closing can still fail, and only a successful close lets `copied` stand.
    if (!file.close()) fail(FileCopy::failed, file.error());
    return result;
}

ExtractEnd extract_entries(FatVolume& volume, const Directory& browsed, const std::vector<std::uint32_t>& offsets,
                           const platform::PcFolder& destination, const ExtractOptions& options,
                           ExtractReport& report) {
    // One walker serves all offsets, so a folder already copied for one of them is refused when
    // another leads to it.
    FolderWalk walker(volume, browsed, options, report);
    for (std::uint32_t offset : offsets) {
        if (offset + entry_size > browsed.buffer.size()) continue;
        EntryView e = browsed.entry(offset);
        // Long-name parts carry the volume bit too (0x0F contains 0x08), so this one test drops
        // both kinds.
        if (e.is_volume()) continue;
        report.entry_started(pc_name(e.name()));
        if (e.is_folder()) {
            const ExtractEnd end = walker.walk(e, destination);
            if (end != ExtractEnd::finished) return end;
        } else if (!walker.copy_file(e, destination)) {
            return ExtractEnd::stopped;
        }
    }
    return ExtractEnd::finished;
}

}  // namespace retrodisk::gemdos
