#include "store/media/MediaIntegrity.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "platform/audio/AudioFile.h"
#include "platform/paths/QuorvalePaths.h"
#include "store/demo/StockSFX.h"
#include "store/media/MediaFiles.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

bool entryExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec)) && fs::exists(p, ec);
}

bool isMediaPad(const SoundButton& b) { return b.kind == ButtonKind::sound || b.kind == ButtonKind::video; }

/// A file found below a folder, ordered shallowest first, then by path.
struct Found {
    std::size_t depth;
    std::string path;
    bool operator<(const Found& o) const { return depth != o.depth ? depth < o.depth : path < o.path; }
};

/// The regular files below a folder (hidden entries skipped), each once, in the stable order.
std::vector<Found> walk(const fs::path& root, bool mediaOnly) {
    std::vector<Found> out;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return out;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const fs::path& p = it->path();
        if (p.filename().string().rfind('.', 0) == 0) {
            if (it->is_directory(ec)) it.disable_recursion_pending();
            continue;
        }
        std::error_code e2;
        if (!it->is_regular_file(e2)) continue;
        if (mediaOnly && !isMediaFileName(p)) continue;
        out.push_back({std::size_t(it.depth()), p.string()});
    }
    std::sort(out.begin(), out.end());
    return out;
}

/// Lower-cased file names and stems of the files below one folder, each to the first file in the stable order.
struct FolderIndex {
    std::map<std::string, std::string> direct; // exact names of the files right inside the folder
    std::map<std::string, std::string> byName, byStem;

    explicit FolderIndex(const fs::path& root) {
        for (const Found& f : walk(root, false)) {
            const fs::path p(f.path);
            if (f.depth == 0) direct.emplace(p.filename().string(), f.path);
            byName.emplace(asciiLower(p.filename().string()), f.path);
            // Only media files count for the stem: "intro.txt" is not a sound for "intro.wav".
            if (isMediaFileName(p)) byStem.emplace(lowerStem(p), f.path);
        }
    }
};

/// The search roots with their indexes, each built on first need, so that one operation walks each root at
/// most once and a path found directly walks nothing.
class RootSearch {
public:
    std::optional<std::string> find(const std::string& stored) {
        const std::string path = asciiTrimmed(stored);
        if (path.empty()) return std::nullopt;
        if (entryExists(path)) return path;
        const fs::path name = fs::path(path).filename();
        if (name.empty()) return std::nullopt;
        const std::string lowerName = asciiLower(name.string()), stem = lowerStem(name), ext = lowerExtension(name);
        std::optional<std::string> alternate;
        if (ext == "wav") alternate = stem + ".mp3";
        if (ext == "mp3") alternate = stem + ".wav";
        if (roots_.empty()) {
            roots_ = MediaIntegrity::searchRoots();
            indexes_.resize(roots_.size());
        }
        // Every look-up is in the roots' indexes (only regular files: never a folder, nor a FIFO or device
        // named like the sound), so a show of thousands of missing files costs no file-system calls each.
        for (std::size_t r = 0; r < roots_.size(); ++r) {
            if (!indexes_[r]) indexes_[r].emplace(roots_[r]);
            if (auto it = indexes_[r]->direct.find(name.string()); it != indexes_[r]->direct.end()) return it->second;
            if (alternate)
                if (auto it = indexes_[r]->direct.find(*alternate); it != indexes_[r]->direct.end()) return it->second;
            if (auto it = indexes_[r]->byName.find(lowerName); it != indexes_[r]->byName.end()) return it->second;
            if (!stem.empty())
                if (auto it = indexes_[r]->byStem.find(stem); it != indexes_[r]->byStem.end()) return it->second;
        }
        return std::nullopt;
    }

private:
    std::vector<fs::path> roots_;
    std::vector<std::optional<FolderIndex>> indexes_;
};

template <class F> void forEachPad(ShowSet& show, F f) {
    for (auto& group : show.groups)
        for (auto& page : group.pages)
            for (auto& pad : page.buttons)
                f(pad);
}

void takeDurationOf(SoundButton& pad, const std::string& path, bool zeroWhenUnknown) {
    if (pad.duration > 0) return;
    if (const auto d = MediaIntegrity::probeDuration(path))
        pad.duration = *d;
    else if (zeroWhenUnknown)
        pad.duration = 0;
}

} // namespace

std::vector<fs::path> MediaIntegrity::searchRoots() {
    const fs::path demo = QuorvalePaths::appSupport({StockSFX::kFolder});
    return {demo,
            demo / StockSFX::kSoundFxFolder,
            demo / StockSFX::kWalkonsFolder,
            QuorvalePaths::appSupport({StockSFX::kLegacyFolder}),
            QuorvalePaths::appSupport({"DemoAudio"}),
            QuorvalePaths::appSupport({"Library"}),
            QuorvalePaths::appSupport({"QLabImport"})};
}

std::optional<std::string> MediaIntegrity::resolvedPath(const std::string& storedPath) {
    return RootSearch().find(storedPath);
}

std::function<std::optional<std::string>(const std::string&)> MediaIntegrity::resolverForOnePass() {
    return [search = std::make_shared<RootSearch>()](const std::string& storedPath) { return search->find(storedPath); };
}

std::optional<std::string> MediaIntegrity::unplayableReason(const std::string& path) {
    if (audio::AudioError error; !audio::checkMediaFile(path, &error)) return audio::unplayableReason(path, error);
    if (!audio::startsLikeMedia(path))
        return isAudioFileName(path) ? "not a readable audio file" : "not a readable media file";
    return std::nullopt;
}

bool MediaIntegrity::padFileMissing(const SoundButton& pad) {
    if (!isMediaPad(pad) || !pad.filePath || pad.filePath->empty()) return false;
    return unplayableReason(*pad.filePath).has_value(); // "file not found" included
}

std::vector<MissingMediaItem> MediaIntegrity::missingItems(const ShowSet& show) {
    std::vector<MissingMediaItem> out;
    RootSearch search;
    for (const auto& group : show.groups)
        for (const auto& page : group.pages)
            for (const auto& pad : page.buttons) {
                if (!isMediaPad(pad)) continue;
                const bool hasPath = pad.filePath && !pad.filePath->empty();
                if (hasPath)
                    if (const auto found = search.find(*pad.filePath); found && !unplayableReason(*found)) continue;
                if (!hasPath && (pad.kind != ButtonKind::video || pad.title.empty())) continue;
                MissingMediaItem item;
                item.id = pad.id;
                item.title = !pad.title.empty() || !hasPath ? pad.title : fs::path(*pad.filePath).filename().string();
                item.subtitle = pad.subtitle;
                item.oldPath = hasPath ? *pad.filePath : "(no path)";
                item.pageName = page.name;
                item.groupLetter = group.letter;
                item.kind = pad.kind;
                out.push_back(std::move(item));
            }
    return out;
}

int MediaIntegrity::healShowPaths(ShowSet& show, const ProjectLookup& project, StockSFX* stock) {
    if (stock) stock->ensureInstalled(false);
    RootSearch search;
    int changed = 0;
    forEachPad(show, [&](SoundButton& pad) {
        if (!isMediaPad(pad) || !pad.filePath || pad.filePath->empty() || entryExists(*pad.filePath)) return;
        std::optional<std::string> found = project ? project(*pad.filePath) : std::nullopt;
        if (!found) found = search.find(*pad.filePath);
        if (!found || *found == *pad.filePath) return;
        pad.filePath = *found;
        takeDurationOf(pad, *found, false);
        ++changed;
    });
    return changed;
}

int MediaIntegrity::relinkFromFolder(const fs::path& folder, ShowSet& show) {
    // Lower-cased file name → file, the first in the stable order for each name.
    std::map<std::string, std::string> byName;
    for (const Found& f : walk(folder, true))
        byName.emplace(asciiLower(fs::path(f.path).filename().string()), f.path);

    auto byPrefix = [&](const std::string& prefix) -> std::optional<std::string> {
        if (prefix.empty()) return std::nullopt;
        std::optional<Found> best, bestExact;
        for (auto it = byName.lower_bound(prefix); it != byName.end() && it->first.rfind(prefix, 0) == 0; ++it) {
            const Found f{std::size_t(std::count(it->second.begin(), it->second.end(), '/')), it->second};
            auto& slot = lowerStem(it->first) == prefix ? bestExact : best;
            if (!slot || f < *slot) slot = f;
        }
        if (bestExact) return bestExact->path;
        if (best) return best->path;
        return std::nullopt;
    };

    int changed = 0;
    forEachPad(show, [&](SoundButton& pad) {
        std::optional<std::string> hit;
        if (pad.filePath && !pad.filePath->empty()) {
            if (entryExists(*pad.filePath)) return;
            const auto it = byName.find(asciiLower(fs::path(*pad.filePath).filename().string()));
            if (it != byName.end()) hit = it->second;
        } else if (isMediaPad(pad) && !pad.title.empty()) {
            const std::string title = asciiLower(pad.title);
            if (const auto it = byName.find(title); it != byName.end()) {
                hit = it->second;
            } else {
                const auto dot = title.rfind('.');
                hit = byPrefix(dot == std::string::npos ? title : title.substr(0, dot));
            }
        }
        if (!hit) return;
        pad.filePath = *hit;
        takeDurationOf(pad, *hit, true);
        ++changed;
    });
    return changed;
}

std::optional<double> MediaIntegrity::probeDuration(const std::string& path) {
    if (!isRegularFile(path)) return std::nullopt;
    const auto d = audio::probeMediaDuration(path);
    if (d && std::isfinite(*d) && *d > 0) return d;
    return std::nullopt;
}

} // namespace qv
