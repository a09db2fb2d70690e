// Walking the library's roots: tracks, fingerprints, the poll's comparison and the ids a rescan keeps.
#include "library/LibraryScan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "store/editing/AudioFolderScan.h"
#include "store/media/MediaFiles.h"
#include "store/persistence/PersistenceFiles.h"

namespace fs = std::filesystem;

namespace qv::library {

namespace {

struct FileFacts {
    double modified = 0;
    std::int64_t size = 0;
};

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

FileFacts factsOf(const struct stat& st) {
    return FileFacts{double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9, std::int64_t(st.st_size)};
}

// Walks one folder through its descriptor: names are looked at relative to it (no path is resolved
// again for every file), hidden names are skipped, folder links are not followed, and only files named
// like sounds are handed on, a folder's at once: `each(prefix, names, dirFd)`. A sub-folder that cannot
// be opened is passed over.
template <class Each> void walkFolder(int dirFd, const std::string& prefix, int depth, bool ordered, Each& each) {
    DIR* d = ::fdopendir(dirFd);
    if (!d) {
        ::close(dirFd);
        return;
    }
    std::vector<std::string> files, folders;
    while (const dirent* e = ::readdir(d)) {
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
        std::sort(files.begin(), files.end(), editing::naturalLess);
        std::sort(folders.begin(), folders.end(), editing::naturalLess);
    }
    if (!files.empty()) each(prefix, files, dirFd);
    if (depth < kMaxDepth)
        for (const auto& name : folders) {
            const int sub = ::openat(dirFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (sub >= 0) walkFolder(sub, prefix + name + "/", depth + 1, ordered, each);
        }
    ::closedir(d);
}

// The root's folder as the walk's path prefix ("/Music/"), and every folder with sound names under it.
template <class Each>
std::vector<std::string> walkRoots(const std::vector<LibraryRoot>& roots, bool ordered, Each&& each) {
    std::vector<std::string> unreadable;
    for (const auto& root : roots) {
        // The root itself may be a link the operator chose; below it no folder link is followed.
        const int fd = ::open(root.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            unreadable.push_back(root.name());
            continue;
        }
        const std::string base = persistence::normalized(root.path).string();
        const std::string rootPrefix = base == "/" ? base : base + "/";
        auto inRoot = [&](const std::string& prefix, std::vector<std::string>& names, int dirFd) {
            each(root, rootPrefix, prefix, names, dirFd);
        };
        walkFolder(fd, rootPrefix, 0, ordered, inRoot);
    }
    return unreadable;
}

} // namespace

std::string fingerprintText(double modified, std::int64_t size) {
    char buf[64];
    auto end = std::to_chars(buf, buf + sizeof buf, std::isfinite(modified) ? modified : 0.0).ptr;
    *end++ = '|';
    end = std::to_chars(end, buf + sizeof buf, size).ptr;
    return std::string(buf, end);
}

std::string relativePathBelow(const fs::path& file, const fs::path& root) {
    if (auto below = persistence::pathBelow(file, root)) return *below;
    return file.filename().string();
}

std::string folderName(const fs::path& file, const fs::path& root) {
    const fs::path parent = persistence::normalized(file.parent_path());
    if (parent == persistence::normalized(root)) return {};
    return parent.filename().string();
}

ScanResult scanRoots(const std::vector<LibraryRoot>& roots, const DurationReader& duration) {
    // The walk only lists names. Each folder's files go to the pool as soon as the folder is listed, in
    // small batches: a file's status and header cost a few system calls each, which the pool's threads
    // overlap with each other and with the rest of the walk.
    constexpr std::size_t kBatch = 32;
    struct Batch {
        const LibraryRoot* root;
        const std::string* prefix;
        std::size_t relativeStart; // where the part below the root begins in the prefix
        const std::string* folder;
        std::vector<std::string> names;
        std::vector<LibraryTrack> tracks;      // one per name; an empty path for a file passed over
        std::vector<std::string> fingerprints; // one per track
    };
    // Stable addresses while the pool works on them.
    std::deque<std::string> texts;
    std::deque<Batch> batches;
    std::vector<QFuture<void>> work;
    auto read = [&duration](Batch& b) {
        b.tracks.resize(b.names.size());
        b.fingerprints.resize(b.names.size());
        for (std::size_t i = 0; i < b.names.size(); ++i) {
            const std::string& name = b.names[i];
            std::string path = *b.prefix + name;
            // One open per file serves its status and its header. The walk hands on plain files and
            // links only; a link to a file counts as that file, a link to anything else is passed over
            // unopened, and nothing is waited on should a pipe take a file's place meanwhile.
            struct stat st {};
            int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY);
            if (fd < 0 && errno == ELOOP) {
                if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
                fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
            }
            if (fd >= 0 ? ::fstat(fd, &st) != 0 : ::stat(path.c_str(), &st) != 0) {
                if (fd >= 0) ::close(fd);
                continue;
            }
            if (!S_ISREG(st.st_mode)) {
                if (fd >= 0) ::close(fd);
                continue;
            }
            const FileFacts facts = factsOf(st);
            LibraryTrack& t = b.tracks[i];
            t.id = Uuid::random();
            t.relativePath = path.substr(b.relativeStart);
            t.rootId = b.root->id;
            t.fileName = name;
            t.title = name.substr(0, name.rfind('.'));
            t.folder = *b.folder;
            t.modified = facts.modified;
            t.fileSize = facts.size;
            b.fingerprints[i] = fingerprintText(facts.modified, facts.size);
            // An unreadable file is still listed, without a length.
            if (duration && fd >= 0 && facts.size > 0) {
                const double seconds = duration(path, fd, facts.size);
                t.duration = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
            }
            if (fd >= 0) ::close(fd);
            t.path = std::move(path);
        }
    };
    ScanResult result;
    result.unreadableRoots =
        walkRoots(roots, true,
                  [&](const LibraryRoot& root, const std::string& rootPrefix, const std::string& prefix,
                      std::vector<std::string>& names, int) {
                      std::string_view below(prefix);
                      below.remove_prefix(rootPrefix.size());
                      if (!below.empty()) below.remove_suffix(1);
                      const std::string& folder =
                          texts.emplace_back(below.empty() ? std::string_view{} : below.substr(below.rfind('/') + 1));
                      const std::string& folderPrefix = texts.emplace_back(prefix);
                      for (std::size_t from = 0; from < names.size(); from += kBatch) {
                          const auto first = names.begin() + std::ptrdiff_t(from);
                          const auto last = names.begin() + std::ptrdiff_t(std::min(names.size(), from + kBatch));
                          Batch& b = batches.emplace_back(Batch{
                              &root,
                              &folderPrefix,
                              rootPrefix.size(),
                              &folder,
                              std::vector<std::string>(std::make_move_iterator(first), std::make_move_iterator(last)),
                              {},
                              {}});
                          work.push_back(QtConcurrent::run([&read, &b] { read(b); }));
                      }
                  });
    // The result is laid out and gathered while the pool still reads: batch by batch, in walk order.
    std::size_t listed = 0;
    for (const auto& b : batches)
        listed += b.names.size();
    result.tracks.resize(listed);
    result.fingerprints.reserve(listed);
    std::size_t kept = 0;
    for (std::size_t i = 0; i < batches.size(); ++i) {
        work[i].waitForFinished();
        Batch& b = batches[i];
        for (std::size_t k = 0; k < b.tracks.size(); ++k) {
            if (b.tracks[k].path.empty()) continue;
            result.fingerprints.insert_or_assign(b.tracks[k].path, std::move(b.fingerprints[k]));
            result.tracks[kept++] = std::move(b.tracks[k]);
        }
    }
    result.tracks.resize(kept);
    return result;
}

bool fingerprintsDiffer(const std::vector<LibraryRoot>& roots, const Fingerprints& seen) {
    // Compared while walking, in no particular order: nothing is built but the set of entries met.
    bool differ = false;
    std::unordered_set<const std::string*> met;
    met.reserve(seen.size());
    std::string path;
    walkRoots(roots, false,
              [&](const LibraryRoot&, const std::string&, const std::string& prefix,
                  const std::vector<std::string>& names, int dirFd) {
                  for (const auto& name : names) {
                      if (differ) return;
                      struct stat st {};
                      // A link to a file counts as that file; a link to anything else, or a pipe, is passed over.
                      if (::fstatat(dirFd, name.c_str(), &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
                      const FileFacts facts = factsOf(st);
                      path.assign(prefix).append(name);
                      const auto it = seen.find(path);
                      if (it == seen.end() || it->second != fingerprintText(facts.modified, facts.size))
                          differ = true;
                      else
                          met.insert(&it->first);
                  }
              });
    return differ || met.size() != seen.size();
}

void carryOver(std::vector<LibraryTrack>& fresh, const std::vector<LibraryTrack>& earlier) {
    // Overlapping roots list one file once per root: the earlier track of the same root gives its id, so
    // each listing keeps its own; an earlier track at the path whose id no listing kept stands in for a
    // root that is new. No two tracks end up with one id.
    std::unordered_map<std::string, const LibraryTrack*> byPath;
    std::unordered_map<std::string, const LibraryTrack*> byRootAndPath;
    for (const auto& t : earlier) {
        byPath.emplace(t.path, &t);
        byRootAndPath.emplace(t.rootId.string() + t.path, &t);
    }
    std::vector<const LibraryTrack*> from(fresh.size(), nullptr);
    std::unordered_set<Uuid> kept;
    for (std::size_t i = 0; i < fresh.size(); ++i)
        if (auto it = byRootAndPath.find(fresh[i].rootId.string() + fresh[i].path); it != byRootAndPath.end())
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
