#include "library/FolderWatch.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/core/OffMainThread.h"
#include "store/core/MediaFiles.h"

namespace qv::library {

namespace {

constexpr std::uint32_t kMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE | IN_MODIFY |
                                IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW;
constexpr int kDeepestWatched = 256; // as deep as the scan goes

using Tree = FolderWatch::Tree;

bool onNetwork(const char* path) {
    struct statfs fs {};
    return ::statfs(path, &fs) == 0 && FolderWatch::isNetworkFileSystem(long(fs.f_type));
}

// Gives `folder` and every folder below it (hidden ones and links left out) a watch, stopping at the
// first refusal for the watch limit. A folder that is the mount point of a network share makes the tree
// one the kernel cannot watch.
void watchFolder(int fd, const std::string& folder, dev_t parentDevice, int depth, Tree& tree) {
    if (depth > kDeepestWatched || tree.overLimit || tree.network) return;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        if (depth == 0) tree.unreadable = true;
        return;
    }
    if (st.st_dev != parentDevice && onNetwork(folder.c_str())) {
        tree.network = true;
        return;
    }
    const int wd = ::inotify_add_watch(fd, folder.c_str(), kMask);
    if (wd < 0) {
        if (errno == ENOSPC) tree.overLimit = true;
        if (depth == 0) tree.unreadable = !tree.overLimit;
        return;
    }
    tree.watches.emplace_back(wd, folder);
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    std::vector<std::string> folders;
    while (const dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        if (e->d_type == DT_DIR) {
            folders.emplace_back(e->d_name);
        } else if (e->d_type == DT_UNKNOWN) {
            struct stat child {};
            if (::fstatat(::dirfd(d), e->d_name, &child, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(child.st_mode))
                folders.emplace_back(e->d_name);
        }
    }
    ::closedir(d);
    for (const auto& name : folders)
        watchFolder(fd, folder + "/" + name, st.st_dev, depth + 1, tree);
}

} // namespace

// The inotify instance, held by the watch and by every set-up under way on the pool, so that its number
// is never taken for another file's while a set-up still adds watches to it.
struct FolderWatch::Instance {
    int fd = -1;
    Instance() : fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~Instance() {
        if (fd >= 0) ::close(fd);
    }
    Instance(const Instance&) = delete;
    Instance& operator=(const Instance&) = delete;
};

bool FolderWatch::isNetworkFileSystem(long type) {
    switch (static_cast<unsigned long>(type) & 0xFFFFFFFFul) {
    case 0x6969:     // NFS
    case 0x517B:     // SMB
    case 0xFF534D42: // CIFS
    case 0xFE534D42: // SMB2
    case 0x65735546: // FUSE (sshfs, network file systems in user space)
    case 0x5346414F: // AFS
    case 0x6B414653: // kAFS
    case 0x73757245: // Coda
    case 0x564C:     // NCP
    case 0x01021997: // 9P
    case 0x00C36400: // Ceph
    case 0x0BD00BD0: // Lustre
        return true;
    default: return false;
    }
}

FolderWatch::FolderWatch(std::function<void(const Uuid& root)> changed, QObject* parent)
    : QObject(parent), changed_(std::move(changed)) {
    auto instance = std::make_shared<Instance>();
    if (instance->fd >= 0) {
        instance_ = std::move(instance);
        notifier_ = std::make_unique<QSocketNotifier>(instance_->fd, QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { readEvents(); });
    }
}

FolderWatch::~FolderWatch() = default;

void FolderWatch::setRoots(const std::vector<std::pair<Uuid, std::string>>& roots) {
    for (auto it = roots_.begin(); it != roots_.end();) {
        const auto kept = std::find_if(roots.begin(), roots.end(), [&](const auto& r) {
            return r.first == it->first && r.second == it->second.path;
        });
        if (kept != roots.end()) {
            ++it;
            continue;
        }
        const Uuid id = it->first;
        ++it;
        release(id);
        roots_.erase(id);
    }
    for (const auto& [id, path] : roots) {
        if (roots_.count(id)) continue;
        Root& root = roots_[id];
        root.path = path;
        root.generation = ++generations_;
        if (!instance_) {
            root.coverage = Coverage::unavailable;
            continue;
        }
        setUp(id, path, true);
    }
    emit coverageChanged();
}

std::optional<FolderWatch::Coverage> FolderWatch::coverage(const Uuid& root) const {
    const auto it = roots_.find(root);
    if (it == roots_.end()) return std::nullopt;
    return it->second.coverage;
}

void FolderWatch::setUp(const Uuid& root, const std::string& folder, bool whole) {
    const std::uint64_t generation = roots_.at(root).generation;
    qv::offMainThread(
        this,
        [instance = instance_, folder, whole] {
            Tree tree;
            // A whole root is judged by its own file system; a folder below it by whether it is a mount.
            if (whole && onNetwork(folder.c_str())) {
                tree.network = true;
                return tree;
            }
            struct stat parent {};
            const dev_t device = !whole && ::lstat(folder.c_str(), &parent) == 0 ? parent.st_dev : dev_t(-1);
            watchFolder(instance->fd, folder, whole ? dev_t(-1) : device, 0, tree);
            return tree;
        },
        [this, root, generation, whole](Tree tree) { take(root, generation, whole, std::move(tree)); });
}

void FolderWatch::take(const Uuid& id, std::uint64_t generation, bool whole, Tree tree) {
    const auto it = roots_.find(id);
    // A folder's watch is the same descriptor for everyone who asks: one still held (by another root, or
    // by a set-up under way) is not given back.
    const auto giveBack = [this](const std::vector<std::pair<int, std::string>>& watches) {
        for (const auto& [wd, folder] : watches)
            if (!folders_.count(wd)) ::inotify_rm_watch(instance_->fd, wd);
    };
    if (it == roots_.end()) return giveBack(tree.watches);
    // The root is being set up afresh: that set-up takes these folders' watches again.
    if (it->second.generation != generation) return;
    Root& root = it->second;
    if (tree.network || tree.overLimit || (whole && tree.unreadable)) {
        // The root is left whole to the poll: none of its folders keeps a watch.
        giveBack(tree.watches);
        release(id);
        if (tree.overLimit) {
            std::printf("Library watch: %s has more folders than the system lets one user watch "
                        "(fs.inotify.max_user_watches); it is polled instead\n",
                        root.path.c_str());
            std::fflush(stdout);
        }
        root.coverage = tree.network     ? Coverage::networkShare
                        : tree.overLimit ? Coverage::overLimit
                                         : Coverage::unavailable;
        emit coverageChanged();
        changed_(id);
        return;
    }
    for (const auto& [wd, folder] : tree.watches) {
        auto& at = folders_[wd];
        if (std::none_of(at.begin(), at.end(), [&](const Folder& f) { return f.root == id && f.path == folder; }))
            at.push_back(Folder{id, folder});
    }
    if (whole) {
        root.coverage = Coverage::watched;
        emit coverageChanged();
    }
    // What changed while the watches were being set up is looked at now.
    changed_(id);
}

void FolderWatch::release(const Uuid& root) {
    for (auto it = folders_.begin(); it != folders_.end();) {
        auto& at = it->second;
        at.erase(std::remove_if(at.begin(), at.end(), [&](const Folder& f) { return f.root == root; }), at.end());
        if (!at.empty()) {
            ++it;
            continue;
        }
        ::inotify_rm_watch(instance_->fd, it->first);
        it = folders_.erase(it);
    }
}

void FolderWatch::readEvents() {
    alignas(inotify_event) char buffer[16384];
    std::vector<Uuid> touched, moved;
    std::vector<std::pair<Uuid, std::string>> added;
    for (;;) {
        const ssize_t n = ::read(instance_->fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (const char* p = buffer; p < buffer + n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(p);
            p += sizeof(inotify_event) + e->len;
            if (e->mask & IN_Q_OVERFLOW) {
                // Changes were lost: every watched root is looked at again.
                for (const auto& [id, root] : roots_)
                    if (root.coverage == Coverage::watched) touched.push_back(id);
                continue;
            }
            const auto it = folders_.find(e->wd);
            if (it == folders_.end()) continue;
            if (e->mask & IN_IGNORED) {
                // The folder is gone (its parent has said so) and its watch with it.
                folders_.erase(it);
                continue;
            }
            const std::string_view name = e->len ? std::string_view(e->name) : std::string_view();
            if (!name.empty() && name.front() == '.') continue;
            for (const Folder& folder : it->second) {
                if (e->mask & IN_ISDIR) {
                    // A folder come or gone below the root; one come may bring sounds along.
                    if (e->mask & (IN_CREATE | IN_MOVED_TO))
                        added.emplace_back(folder.root, folder.path + "/" + std::string(name));
                    if (e->mask & (IN_MOVED_FROM | IN_MOVED_TO)) moved.push_back(folder.root);
                    touched.push_back(folder.root);
                } else if (e->mask & (IN_DELETE_SELF | IN_MOVE_SELF)) {
                    touched.push_back(folder.root);
                    if (e->mask & IN_MOVE_SELF) moved.push_back(folder.root);
                } else if (isAudioFileName(std::string(name))) {
                    touched.push_back(folder.root);
                }
            }
        }
    }
    // A folder moved within or out of a root keeps its watches under names that no longer hold: the root
    // is set up again from its folder.
    std::sort(moved.begin(), moved.end());
    moved.erase(std::unique(moved.begin(), moved.end()), moved.end());
    for (const Uuid& id : moved) {
        const auto it = roots_.find(id);
        if (it == roots_.end() || it->second.coverage != Coverage::watched) continue;
        release(id);
        it->second.generation = ++generations_;
        setUp(id, it->second.path, true);
    }
    for (const auto& [id, folder] : added)
        if (roots_.count(id) && !std::binary_search(moved.begin(), moved.end(), id)) setUp(id, folder, false);
    std::sort(touched.begin(), touched.end());
    touched.erase(std::unique(touched.begin(), touched.end()), touched.end());
    for (const Uuid& id : touched)
        if (roots_.count(id)) changed_(id);
}

} // namespace qv::library
