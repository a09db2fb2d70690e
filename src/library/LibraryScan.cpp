// Walking the library's roots: tracks, fingerprints, the poll's comparison and the ids a rescan keeps.
#include "library/LibraryScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QThread>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <deque>
#include <memory>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/core/OffMainThread.h"
#include "store/core/MediaFiles.h"
#include "store/media/AudioFolderScan.h"
#include "store/persistence/PersistenceFiles.h"

namespace fs = std::filesystem;

namespace qv::library {

namespace {

constexpr int kMaxDepth = 256;

// The audio extensions, tested on the name's bytes without building a path.
bool audioName(std::string_view name) {
    const auto dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0 || name.size() - dot - 1 > 8) return false;
    std::string ext(name.substr(dot + 1));
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return std::find(kAudioExtensions.begin(), kAudioExtensions.end(), ext) != kAudioExtensions.end();
}

FileStamp stampOf(const struct stat& st) {
    return FileStamp{double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9, std::int64_t(st.st_size)};
}

// Walks one folder through its descriptor: names are looked at relative to it (no path is resolved
// again for every file), hidden names are skipped, folder links are not followed, and only files named
// like sounds are handed on, a folder's at once: `each(prefix, names, dirFd)`. A sub-folder that cannot
// be opened is passed over.
template <class Each>
void walkFolder(int dirFd, const std::string& prefix, int depth, bool ordered, Each& each, WalkProgress* progress) {
    DIR* d = ::fdopendir(dirFd);
    if (!d) {
        ::close(dirFd);
        return;
    }
    std::vector<std::string> files, folders;
    while (const dirent* e = ::readdir(d)) {
        if (progress) progress->fetch_add(1, std::memory_order_relaxed);
        const std::string_view name(e->d_name);
        if (name.empty() || name.front() == '.') continue;
        unsigned char type = e->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(dirFd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
        }
        if (type == DT_DIR)
            folders.emplace_back(name);
        else if ((type == DT_REG || type == DT_LNK) && audioName(name))
            files.emplace_back(name);
    }
    // The desktop's name order, so a scan lists the same tree the same way every time.
    if (ordered) {
        std::sort(files.begin(), files.end(), media::naturalLess);
        std::sort(folders.begin(), folders.end(), media::naturalLess);
    }
    if (!files.empty()) each(prefix, files, dirFd);
    if (depth < kMaxDepth)
        for (const auto& name : folders) {
            const int sub = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) walkFolder(sub, prefix + name + "/", depth + 1, ordered, each, progress);
        }
    ::closedir(d);
}

// The text every path the walk lists under `root` begins with ("/Music/").
std::string pathPrefixOf(const LibraryRoot& root) {
    const std::string base = persistence::normalized(root.path).string();
    return base == "/" ? base : base + "/";
}

// The root's folder as the walk's path prefix, and every folder with sound names under it.
template <class Each>
std::vector<const LibraryRoot*> walkRoots(const std::vector<LibraryRoot>& roots, bool ordered, WalkProgress* progress,
                                          Each&& each) {
    std::vector<const LibraryRoot*> unreadable;
    for (const auto& root : roots) {
        // The root itself may be a link the operator chose; below it no folder link is followed.
        const int fd = ::open(root.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            unreadable.push_back(&root);
            continue;
        }
        const std::string rootPrefix = pathPrefixOf(root);
        auto inRoot = [&](const std::string& prefix, std::vector<std::string>& names, int dirFd) {
            each(root, rootPrefix, prefix, names, dirFd);
        };
        walkFolder(fd, rootPrefix, 0, ordered, inRoot, progress);
    }
    return unreadable;
}

// What reading one file found.
struct FileRead {
    FileStamp stamp;
    double duration = 0;
    bool listed = false; // false for a file passed over (gone, a pipe, a link to a folder)
};

// Status and length of the file at `path`. One open serves both. The walk hands on plain files and links
// only; a link to a file counts as that file, a link to anything else is passed over unopened, and
// nothing is waited on should a pipe take a file's place meanwhile.
FileRead readFile(const std::string& path, const DurationReader& duration) {
    FileRead r;
    struct stat st {};
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno == ELOOP) {
        if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return r;
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    }
    const bool known = fd >= 0 ? ::fstat(fd, &st) == 0 : ::stat(path.c_str(), &st) == 0;
    if (known && S_ISREG(st.st_mode)) {
        r.stamp = stampOf(st);
        r.listed = true;
        // An unreadable file is still listed, without a length.
        if (duration && fd >= 0 && r.stamp.size > 0) {
            const double seconds = duration(path, fd, r.stamp.size);
            r.duration = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
        }
    }
    if (fd >= 0) ::close(fd);
    return r;
}

// The files the walk lists, in batches, and the pool's readers taking them in walk order. Reading costs a
// few system calls a file, so the readers overlap them with each other and with the rest of the walk. A
// reader ends when it finds nothing queued; whoever gathers the batches reads a batch nobody has taken, so
// the scan finishes with a full pool (a reader still waiting for a thread then finds nothing), or on the
// pool itself.
// Shared with the readers, which may outlive the scan by the moment they take to leave.
class ReadQueue : public std::enable_shared_from_this<ReadQueue> {
public:
    static constexpr std::size_t kBatch = 32;

    struct Batch {
        const LibraryRoot* root;
        const std::string* prefix;
        std::size_t relativeStart; // where the part below the root begins in the prefix
        const std::string* folder;
        std::vector<std::string> names;
        std::vector<FileRead> reads; // one per name, once read
        std::atomic<bool> taken{false};
        std::atomic<bool> read{false};
    };

    // One core is the walk's own.
    ReadQueue(DurationReader duration, WalkProgress* progress)
        : duration_(std::move(duration)), progress_(progress),
          maxReaders_(std::max(1, QThread::idealThreadCount() - 1)) {}

    void push(const LibraryRoot* root, const std::string* prefix, std::size_t relativeStart, const std::string* folder,
              std::vector<std::string> names) {
        files_ += names.size();
        bool startReader = false;
        {
            std::lock_guard lock(mutex_);
            Batch& b = batches_.emplace_back();
            b.root = root;
            b.prefix = prefix;
            b.relativeStart = relativeStart;
            b.folder = folder;
            b.names = std::move(names);
            if (readers_ < maxReaders_) {
                ++readers_;
                startReader = true;
            }
        }
        if (startReader) offMainThread([self = shared_from_this()] { self->readOn(); });
    }

    /// The walk has listed everything; no batch is added after this.
    void walked() {
        std::lock_guard lock(mutex_);
        count_ = batches_.size();
    }
    std::size_t batchCount() const { return count_; }
    std::size_t fileCount() const { return files_; }

    /// Batch `i`, read: by this thread when no reader has taken it, else once its reader is done.
    Batch& awaitBatch(std::size_t i) {
        Batch* b;
        {
            std::lock_guard lock(mutex_);
            b = &batches_[i];
        }
        if (!b->taken.exchange(true))
            readBatch(*b);
        else
            b->read.wait(false);
        return *b;
    }

private:
    void readOn() {
        for (;;) {
            Batch* b = nullptr;
            {
                std::lock_guard lock(mutex_);
                while (next_ < batches_.size() && !b) {
                    Batch& candidate = batches_[next_++];
                    if (!candidate.taken.exchange(true)) b = &candidate;
                }
                if (!b) {
                    --readers_;
                    return;
                }
            }
            readBatch(*b);
        }
    }

    void readBatch(Batch& b) {
        thread_local std::string path; // grown once per thread, not once per file
        b.reads.resize(b.names.size());
        for (std::size_t i = 0; i < b.names.size(); ++i) {
            b.reads[i] = readFile(path.assign(*b.prefix).append(b.names[i]), duration_);
            if (progress_) progress_->fetch_add(1, std::memory_order_relaxed);
        }
        b.read.store(true);
        b.read.notify_one();
    }

    const DurationReader duration_;
    WalkProgress* const progress_; // outlives the readers: the scan waits for every batch it listed
    const int maxReaders_;
    std::mutex mutex_;
    std::deque<Batch> batches_; // guarded; a batch's own fields belong to whoever took it
    std::size_t next_ = 0;      // the first batch no reader has looked at
    int readers_ = 0;           // readers started and not yet ended
    std::size_t count_ = 0;
    std::size_t files_ = 0;
};

} // namespace

std::string relativePathBelow(const fs::path& file, const fs::path& root) {
    if (auto below = persistence::pathBelow(file, root)) return *below;
    return file.filename().string();
}

std::string folderName(const fs::path& file, const fs::path& root) {
    const fs::path parent = persistence::normalized(file.parent_path());
    if (parent == persistence::normalized(root)) return {};
    return parent.filename().string();
}

ScanResult scanRoots(const std::vector<LibraryRoot>& roots, const DurationReader& duration, WalkProgress* progress) {
    auto queue = std::make_shared<ReadQueue>(duration, progress);
    ScanResult result;
    std::deque<std::string> texts; // folder names and prefixes, at stable addresses
    const auto unreadable = walkRoots(
        roots, true, progress,
        [&](const LibraryRoot& root, const std::string& rootPrefix, const std::string& prefix,
            std::vector<std::string>& names, int) {
            std::string_view below(prefix);
            below.remove_prefix(rootPrefix.size());
            if (!below.empty()) below.remove_suffix(1);
            const std::string& folder =
                texts.emplace_back(below.empty() ? std::string_view{} : below.substr(below.rfind('/') + 1));
            const std::string& folderPrefix = texts.emplace_back(prefix);
            for (std::size_t from = 0; from < names.size(); from += ReadQueue::kBatch) {
                const auto first = names.begin() + std::ptrdiff_t(from);
                const auto last = names.begin() + std::ptrdiff_t(std::min(names.size(), from + ReadQueue::kBatch));
                queue->push(&root, &folderPrefix, rootPrefix.size(), &folder,
                            std::vector<std::string>(std::make_move_iterator(first), std::make_move_iterator(last)));
            }
        });
    for (const LibraryRoot* root : unreadable) {
        result.unreadableRoots.push_back(root->name());
        result.unreadableRootIds.push_back(root->id);
    }
    queue->walked();
    // The tracks are made batch by batch, in walk order, while the pool still reads the later ones; a
    // batch no reader has taken yet is read here.
    const std::size_t listed = queue->fileCount();
    result.tracks.reserve(listed);
    result.fingerprints.reserve(listed);
    for (std::size_t i = 0; i < queue->batchCount(); ++i) {
        ReadQueue::Batch& b = queue->awaitBatch(i);
        for (std::size_t k = 0; k < b.names.size(); ++k) {
            const FileRead& r = b.reads[k];
            if (!r.listed) continue;
            std::string& name = b.names[k];
            LibraryTrack& t = result.tracks.emplace_back();
            t.path.reserve(b.prefix->size() + name.size());
            t.path.assign(*b.prefix).append(name);
            t.relativePath.assign(t.path, b.relativeStart);
            t.title.assign(name, 0, name.rfind('.'));
            t.fileName = std::move(name);
            t.folder = *b.folder;
            t.id = Uuid::random();
            t.rootId = b.root->id;
            t.modified = r.stamp.modified;
            t.fileSize = r.stamp.size;
            t.duration = r.duration;
            result.fingerprints.insert_or_assign(t.path, r.stamp);
        }
    }
    return result;
}

bool fingerprintsDiffer(const std::vector<LibraryRoot>& roots, const Fingerprints& seen, WalkProgress* progress) {
    // Compared while walking, in no particular order: nothing is built but the set of entries met.
    bool differ = false;
    std::unordered_set<const std::string*> met;
    met.reserve(seen.size());
    std::string path;
    walkRoots(roots, false, progress,
              [&](const LibraryRoot&, const std::string&, const std::string& prefix,
                  const std::vector<std::string>& names, int dirFd) {
                  for (const auto& name : names) {
                      if (differ) return;
                      if (progress) progress->fetch_add(1, std::memory_order_relaxed);
                      struct stat st {};
                      // A link to a file counts as that file; a link to anything else, or a pipe, is passed over.
                      if (::fstatat(dirFd, name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
                      path.assign(prefix).append(name);
                      const auto it = seen.find(path);
                      if (it == seen.end() || it->second != stampOf(st))
                          differ = true;
                      else
                          met.insert(&it->first);
                  }
              });
    if (differ) return true;
    // Every file the last scan saw under these roots must have been met again.
    std::vector<std::string> prefixes;
    for (const auto& root : roots)
        prefixes.push_back(pathPrefixOf(root));
    std::size_t below = 0;
    for (const auto& [file, stamp] : seen)
        if (std::any_of(prefixes.begin(), prefixes.end(), [&](const std::string& p) { return file.starts_with(p); }))
            ++below;
    return met.size() != below;
}

void carryOver(std::vector<LibraryTrack>& fresh, const std::vector<LibraryTrack>& earlier) {
    // Overlapping roots list one file once per root: the earlier track of the same root gives its id, so
    // each listing keeps its own; an earlier track at the path whose id no listing kept stands in for a
    // root that is new. No two tracks end up with one id. Keys point into `earlier`: ten thousand tracks
    // are matched without a copied path.
    struct RootAndPath {
        Uuid root;
        std::string_view path;
        bool operator==(const RootAndPath&) const = default;
    };
    struct RootAndPathHash {
        std::size_t operator()(const RootAndPath& k) const {
            return std::hash<Uuid>{}(k.root) ^ (std::hash<std::string_view>{}(k.path) * 31);
        }
    };
    std::unordered_map<std::string_view, const LibraryTrack*> byPath;
    std::unordered_map<RootAndPath, const LibraryTrack*, RootAndPathHash> byRootAndPath;
    byPath.reserve(earlier.size());
    byRootAndPath.reserve(earlier.size());
    for (const auto& t : earlier) {
        byPath.emplace(t.path, &t);
        byRootAndPath.emplace(RootAndPath{t.rootId, t.path}, &t);
    }
    std::vector<const LibraryTrack*> from(fresh.size(), nullptr);
    std::unordered_set<Uuid> kept;
    kept.reserve(fresh.size());
    for (std::size_t i = 0; i < fresh.size(); ++i)
        if (auto it = byRootAndPath.find(RootAndPath{fresh[i].rootId, fresh[i].path}); it != byRootAndPath.end())
            if (kept.insert(it->second->id).second) from[i] = it->second;
    for (std::size_t i = 0; i < fresh.size(); ++i)
        if (!from[i])
            if (auto it = byPath.find(fresh[i].path); it != byPath.end() && kept.insert(it->second->id).second)
                from[i] = it->second;
    for (std::size_t i = 0; i < fresh.size(); ++i) {
        if (!from[i]) continue;
        fresh[i].id = from[i]->id;
        if (from[i]->duration > 0 && !(fresh[i].duration > 0)) fresh[i].duration = from[i]->duration;
    }
}

} // namespace qv::library
