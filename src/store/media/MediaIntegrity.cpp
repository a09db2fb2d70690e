#include "store/media/MediaIntegrity.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <unordered_map>

#include "model/CueKind.h"
#include "platform/audio/AudioFile.h"
#include "platform/paths/QuorvalePaths.h"
#include "store/core/MediaFiles.h"
#include "store/demo/StockSFX.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

bool entryExists(const fs::path& p) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(p, ec)) && fs::exists(p, ec);
}

/// A file found below a folder, ordered shallowest first, then by path.
struct Found {
    std::size_t depth;
    std::string path;
    bool operator<(const Found& o) const { return depth != o.depth ? depth < o.depth : path < o.path; }
};

constexpr std::size_t kMaxDepth = 256;
constexpr std::size_t kProgressEvery = 512; // entries between two progress reports

/// What a walk below a folder found.
struct Walked {
    std::vector<Found> files;            // in the stable order
    std::vector<std::string> unreadable; // "name (why)" of each folder that could not be listed, from the root
    std::size_t entries = 0;             // entries looked at
    bool cancelled = false;
};

std::string unreadableEntry(const fs::path& folder, const fs::path& root, const std::error_code& ec) {
    const fs::path below = folder.lexically_relative(root);
    const std::string name = below.empty() || below == "." ? folder.filename().string() : below.string();
    return name + " (" + ec.message() + ")";
}

/// The regular files below a folder (hidden entries skipped, folder links not followed), each once, in the
/// stable order. Only regular files count: a device, a pipe or a socket named like a sound is never one. A
/// folder that cannot be listed is noted and the walk goes on with the others.
Walked walk(const fs::path& root, bool mediaOnly, const TaskControl& control = {}) {
    Walked out;
    std::vector<std::pair<fs::path, std::size_t>> folders{{root, 0}};
    while (!folders.empty()) {
        auto [folder, depth] = std::move(folders.back());
        folders.pop_back();
        std::error_code ec;
        fs::directory_iterator it(folder, ec);
        for (const fs::directory_iterator end; !ec && it != end; it.increment(ec)) {
            if (control.cancelled()) {
                out.cancelled = true;
                return out;
            }
            if (++out.entries % kProgressEvery == 0) control.report(std::int64_t(out.entries), 0);
            const fs::path& p = it->path();
            if (p.filename().string().rfind('.', 0) == 0) continue;
            std::error_code e2;
            if (it->is_directory(e2) && !it->is_symlink(e2)) {
                if (depth < kMaxDepth) folders.emplace_back(p, depth + 1);
                continue;
            }
            if (!it->is_regular_file(e2)) continue;
            if (mediaOnly && !isMediaFileName(p)) continue;
            out.files.push_back({depth, p.string()});
        }
        if (ec) out.unreadable.push_back(unreadableEntry(folder, root, ec));
    }
    control.report(std::int64_t(out.entries), 0);
    std::sort(out.files.begin(), out.files.end());
    std::sort(out.unreadable.begin(), out.unreadable.end());
    return out;
}

/// Lower-cased file names and stems of the files below one folder, each to the first file in the stable order.
struct FolderIndex {
    std::map<std::string, std::string> direct; // exact names of the files right inside the folder
    std::map<std::string, std::string> byName, byStem;

    explicit FolderIndex(const fs::path& root) {
        for (const Found& f : walk(root, false).files) {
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

template <class Show, class F> void forEachPad(Show& show, F f) {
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
    return
        [search = std::make_shared<RootSearch>()](const std::string& storedPath) { return search->find(storedPath); };
}

std::optional<std::string> MediaIntegrity::unplayableReason(const std::string& path) {
    if (audio::AudioError error; !audio::checkMediaFile(path, &error)) return audio::unplayableReason(path, error);
    if (!audio::startsLikeMedia(path))
        return isAudioFileName(path) ? "not a readable audio file" : "not a readable media file";
    return std::nullopt;
}

bool MediaIntegrity::padFileMissing(const SoundButton& pad) {
    if (!carriesMedia(pad.kind) || !pad.filePath || pad.filePath->empty()) return false;
    return unplayableReason(*pad.filePath).has_value(); // "file not found" included
}

std::vector<MissingMediaItem> MediaIntegrity::missingItems(const ShowSet& show) {
    RootSearch search;
    return missingItems(show, [&search](const std::string& stored) -> std::optional<bool> {
        const auto found = search.find(stored);
        return found && !unplayableReason(*found);
    });
}

namespace {

/// The missing-media list's rule for one pad.
bool listedAsMissing(const SoundButton& pad, const MediaIntegrity::PlayableLookup& playable) {
    if (!carriesMedia(pad.kind)) return false;
    const bool hasPath = pad.filePath && !pad.filePath->empty();
    if (!hasPath) return cueKind(pad.kind).media == CueMedia::video && !pad.title.empty();
    const auto plays = playable(*pad.filePath);
    return plays && !*plays;
}

} // namespace

std::size_t MediaIntegrity::missingCount(const ShowSet& show, const PlayableLookup& playable) {
    std::size_t n = 0;
    forEachPad(show, [&](const SoundButton& pad) { n += listedAsMissing(pad, playable); });
    return n;
}

std::vector<MissingMediaItem> MediaIntegrity::missingItems(const ShowSet& show, const PlayableLookup& playable) {
    std::vector<MissingMediaItem> out;
    for (const auto& group : show.groups)
        for (const auto& page : group.pages)
            for (const auto& pad : page.buttons) {
                if (!listedAsMissing(pad, playable)) continue;
                const bool hasPath = pad.filePath && !pad.filePath->empty();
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
        if (!carriesMedia(pad.kind) || !pad.filePath || pad.filePath->empty() || entryExists(*pad.filePath)) return;
        std::optional<std::string> found = project ? project(*pad.filePath) : std::nullopt;
        if (!found) found = search.find(*pad.filePath);
        if (!found || *found == *pad.filePath) return;
        pad.filePath = *found;
        takeDurationOf(pad, *found, false);
        ++changed;
    });
    return changed;
}

MediaIntegrity::FolderRelink MediaIntegrity::planRelinkFromFolder(const fs::path& folder, const ShowSet& show,
                                                                  const TaskControl& control) {
    FolderRelink plan;
    Walked walked = walk(folder, true, control);
    plan.unreadable = std::move(walked.unreadable);
    plan.entries = walked.entries;
    plan.cancelled = walked.cancelled;
    if (plan.cancelled) return plan;
    // Lower-cased file name and stem → file, the first in the stable order for each.
    std::map<std::string, std::string> byName, byStem;
    for (const Found& f : walked.files) {
        const fs::path p(f.path);
        byName.emplace(asciiLower(p.filename().string()), f.path);
        byStem.emplace(lowerStem(p), f.path);
    }
    auto lookUp = [](const std::map<std::string, std::string>& index, const std::string& key) {
        const auto it = key.empty() ? index.end() : index.find(key);
        return it == index.end() ? std::nullopt : std::optional<std::string>(it->second);
    };

    forEachPad(show, [&](const SoundButton& pad) {
        if (control.cancelled()) plan.cancelled = true;
        if (plan.cancelled) return;
        std::optional<std::string> hit;
        if (pad.filePath && !pad.filePath->empty()) {
            // A pipe or a device where the file was is no sound: the pad counts as missing.
            if (isRegularFile(*pad.filePath)) return;
            hit = lookUp(byName, asciiLower(fs::path(*pad.filePath).filename().string()));
        } else if (carriesMedia(pad.kind) && !pad.title.empty()) {
            // The title names the whole file, with or without its extension: "Bighat" is not "Bighat-old.wav".
            const std::string title = asciiLower(pad.title);
            const auto dot = title.rfind('.');
            hit = lookUp(byName, title);
            if (!hit) hit = lookUp(byStem, title);
            if (!hit && dot != std::string::npos) hit = lookUp(byStem, title.substr(0, dot));
        }
        if (!hit) return;
        SoundButton relinked = pad;
        relinked.filePath = *hit;
        takeDurationOf(relinked, *hit, true);
        plan.changes.push_back({pad.id, pad.filePath, *hit, relinked.duration});
    });
    // Relinking is one step: a relink stopped part way changes nothing.
    if (plan.cancelled) plan.changes.clear();
    return plan;
}

std::vector<MediaIntegrity::PathChange> MediaIntegrity::pathChanges(const ShowSet& before, const ShowSet& after) {
    std::unordered_map<Uuid, const SoundButton*> now;
    forEachPad(after, [&](const SoundButton& pad) { now.emplace(pad.id, &pad); });
    std::vector<PathChange> changes;
    forEachPad(before, [&](const SoundButton& pad) {
        const auto it = now.find(pad.id);
        if (it == now.end() || it->second->filePath == pad.filePath || !it->second->filePath) return;
        changes.push_back({pad.id, pad.filePath, *it->second->filePath, std::nullopt});
    });
    return changes;
}

int MediaIntegrity::applyPathChanges(ShowSet& show, const std::vector<PathChange>& changes) {
    std::unordered_map<Uuid, const PathChange*> byPad;
    for (const auto& c : changes)
        byPad.emplace(c.padId, &c);
    int applied = 0;
    forEachPad(show, [&](SoundButton& pad) {
        const auto it = byPad.find(pad.id);
        // A pad given another file since the change was worked out keeps it.
        if (it == byPad.end() || pad.filePath != it->second->before) return;
        pad.filePath = it->second->path;
        if (it->second->duration && pad.duration <= 0) pad.duration = *it->second->duration;
        ++applied;
    });
    return applied;
}

int MediaIntegrity::relinkFromFolder(const fs::path& folder, ShowSet& show) {
    return applyPathChanges(show, planRelinkFromFolder(folder, show).changes);
}

std::optional<double> MediaIntegrity::probeDuration(const std::string& path) {
    if (!isRegularFile(path)) return std::nullopt;
    const auto d = audio::probeMediaDuration(path);
    if (d && std::isfinite(*d) && *d > 0) return d;
    return std::nullopt;
}

} // namespace qv
