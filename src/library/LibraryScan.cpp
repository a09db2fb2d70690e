// Walking the library's roots: tracks, fingerprints and the ids a rescan keeps.
#include "library/LibraryScan.h"

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "store/editing/AudioFolderScan.h"
#include "store/persistence/PersistenceFiles.h"

namespace fs = std::filesystem;

namespace qv::library {

namespace {

struct FileFacts {
    double modified = 0;
    std::int64_t size = 0;
};

// One stat per file (links followed, as the walk only lists regular files); nothing when the file went
// away between the walk and now.
std::optional<FileFacts> factsOf(const fs::path& file) {
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return FileFacts{double(st.st_mtim.tv_sec) + double(st.st_mtim.tv_nsec) / 1e9, std::int64_t(st.st_size)};
}

template <class Each> std::vector<std::string> walkRoots(const std::vector<LibraryRoot>& roots, Each&& each) {
    std::vector<std::string> unreadable;
    for (const auto& root : roots) {
        const auto found = editing::collectAudioFiles(root.path);
        if (found.error) {
            unreadable.push_back(root.name());
            continue;
        }
        for (const auto& file : found.files)
            if (const auto facts = factsOf(file)) each(root, file, *facts);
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
    ScanResult result;
    result.unreadableRoots = walkRoots(roots, [&](const LibraryRoot& root, const fs::path& file, FileFacts facts) {
        LibraryTrack t;
        t.id = Uuid::random();
        t.path = file.string();
        t.relativePath = relativePathBelow(file, root.path);
        t.rootId = root.id;
        t.fileName = file.filename().string();
        t.title = file.stem().string();
        t.folder = folderName(file, root.path);
        const double seconds = duration ? duration(t.path) : 0.0;
        t.duration = std::isfinite(seconds) && seconds > 0 ? seconds : 0.0;
        t.modified = facts.modified;
        t.fileSize = facts.size;
        result.fingerprints[t.path] = fingerprintText(facts.modified, facts.size);
        result.tracks.push_back(std::move(t));
    });
    return result;
}

Fingerprints fingerprintRoots(const std::vector<LibraryRoot>& roots) {
    Fingerprints map;
    walkRoots(roots, [&](const LibraryRoot&, const fs::path& file, FileFacts facts) {
        map[file.string()] = fingerprintText(facts.modified, facts.size);
    });
    return map;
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
