#pragma once
// FolderWatch: the watched library roots heard from the kernel (inotify) instead of polled. Every folder
// below a root (hidden ones and folder links left out, as the scan leaves them) holds a watch, and a
// sound file coming, going, renamed, written or touched, or a folder coming or going, names the root to
// look at again. Nothing is read while nothing changes.
//
// Some roots cannot be watched, and are left to the service's slow poll:
//  - a root on a network share (NFS, SMB/CIFS, AFS, 9P, Ceph, FUSE mounts such as sshfs, by the file
//    system's type): the kernel hears only the changes this computer makes there;
//  - a root whose folders would pass the per-user watch limit (/proc/sys/fs/inotify/max_user_watches):
//    its watches are given back whole, so that the other roots, and other programs, keep theirs;
//  - any root, when the kernel gives no inotify instance.
// A queue overflow in the kernel names every root.
//
// Threads: main thread. A root's folders are listed and given their watches on the detached pool; the
// kernel's events are read on the main thread when they come.
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Uuid.h"

class QSocketNotifier;

namespace qv::library {

class FolderWatch final : public QObject {
    Q_OBJECT
public:
    /// How a root is watched.
    enum class Coverage {
        settingUp,    // its folders are being given their watches
        watched,      // every folder holds a watch
        networkShare, // on a file system the kernel cannot watch for other computers' changes
        overLimit,    // its folders would pass the per-user watch limit
        unavailable,  // no inotify instance, or the root could not be read
    };

    /// `changed(root)` is called on the main thread, as changes come, for each root something changed under
    /// (several times for a burst: the caller gathers them).
    explicit FolderWatch(std::function<void(const Uuid& root)> changed, QObject* parent = nullptr);
    ~FolderWatch() override;

    /// Watches exactly these roots (id and folder) from now on: new ones are set up, gone ones given back.
    void setRoots(const std::vector<std::pair<Uuid, std::string>>& roots);
    /// How `root` is watched; nothing for a root not given.
    std::optional<Coverage> coverage(const Uuid& root) const;

    /// The file system types of network shares, by statfs's f_type.
    static bool isNetworkFileSystem(long type);

    /// What setting up (part of) a root on the pool found: the watches it took, and why it stopped.
    struct Tree {
        std::vector<std::pair<int, std::string>> watches; // descriptor, folder
        bool overLimit = false, network = false, unreadable = false;
    };

signals:
    /// A root's coverage changed (its set-up finished, or a watch limit was met).
    void coverageChanged();

private:
    struct Folder {
        Uuid root;
        std::string path;
    };
    struct Root {
        std::string path;
        Coverage coverage = Coverage::settingUp;
        std::uint64_t generation = 0; // of the set-up under way
    };
    struct Instance;

    void setUp(const Uuid& root, const std::string& folder, bool whole);
    void take(const Uuid& root, std::uint64_t generation, bool whole, Tree tree);
    void release(const Uuid& root);
    void readEvents();

    std::function<void(const Uuid&)> changed_;
    std::shared_ptr<Instance> instance_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::map<Uuid, Root> roots_;
    std::unordered_map<int, std::vector<Folder>> folders_; // a watch descriptor's folders (roots may overlap)
    std::uint64_t generations_ = 0;
};

} // namespace qv::library
