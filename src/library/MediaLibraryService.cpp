// The media library service: roots, the snapshot file, scans, the folder poll and the queries.
#include "library/MediaLibraryService.h"

#include <QDateTime>

#include <algorithm>
#include <cstdio>
#include <unordered_set>
#include <utility>

#include "library/SnapshotFile.h"
#include "platform/core/OffMainThread.h"
#include "platform/paths/QuorvalePaths.h"
#include "store/media/LibraryRelink.h"
#include "store/persistence/PersistenceFiles.h"

namespace fs = std::filesystem;

namespace qv::library {

namespace {

// What a chosen folder is stored as: absolute, without "." or ".." parts or a trailing "/", so the same
// folder picked twice is one root.
std::string rootPathText(const fs::path& folder) {
    std::error_code ec;
    fs::path p = fs::absolute(folder, ec);
    if (ec) p = folder;
    return persistence::normalized(p).string();
}

// "Library: 120 tracks · 2 roots".
std::string countsText(std::size_t tracks, std::size_t roots) {
    return "Library: " + std::to_string(tracks) + " tracks · " + std::to_string(roots) + " root" +
           (roots == 1 ? "" : "s");
}

} // namespace

MediaLibraryService::MediaLibraryService(MediaLibraryOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {
    if (!options_.access) options_.access = std::make_shared<PlainFolderAccess>();
    // The file's worker tells of an unreadable file it moved aside; the word reaches the status here.
    snapshot_ = std::make_unique<SnapshotFile>(
        options_.snapshotFile.empty() ? QuorvalePaths::applicationSupportRoot() / kSnapshotFileName
                                      : options_.snapshotFile,
        [this](const std::string& newName) {
            QMetaObject::invokeMethod(
                this,
                [this, newName] {
                    asideNotice_ = "the unreadable library file was kept as " + newName;
                    setStatus(status_);
                },
                Qt::QueuedConnection);
        });
    load();
    if (options_.pollIntervalMs > 0) {
        folderWatch_ = std::make_unique<FolderWatch>([this](const Uuid& root) { heardChange(root); });
        quietTimer_.setSingleShot(true);
        connect(&quietTimer_, &QTimer::timeout, this, [this] { lookAtHeardChanges(); });
        updateWatches();
        // The slow poll, for the watched roots the kernel cannot watch.
        pollTimer_.setInterval(options_.pollIntervalMs);
        connect(&pollTimer_, &QTimer::timeout, this, [this] {
            std::vector<LibraryRoot> unheard;
            for (const auto& r : roots_)
                if (r.watch && !isKernelWatched(r.id)) unheard.push_back(r);
            if (!unheard.empty()) pollRoots(std::move(unheard), {});
        });
        pollTimer_.start();
    }
    if (options_.startupScan) QTimer::singleShot(0, this, [this] { scanAll("startup"); });
}

MediaLibraryService::~MediaLibraryService() {
    pollTimer_.stop();
    quietTimer_.stop();
    folderWatch_.reset();
    snapshot_.reset(); // the last write, waited for only so long; the file tells this object nothing after
    for (const auto& [id, folder] : access_)
        options_.access->stopAccess(folder);
}

// ---- Snapshot file

void MediaLibraryService::load() {
    std::string why;
    auto snapshot = snapshot_->read(why);
    if (!snapshot) {
        // Nothing of an unreadable file is used, and it is not written over: the first save sets it aside.
        setStatus(why.empty() ? "Add a media folder (Setup → Media Library)"
                              : "Couldn’t read the media library file (" + why +
                                    "); it will be kept aside — add a media folder (Setup → Media Library)");
        return;
    }
    roots_ = std::move(snapshot->roots);
    tracks_ = std::make_shared<const std::vector<LibraryTrack>>(std::move(snapshot->tracks));
    lastScan_ = snapshot->lastScan;
    for (const auto& root : roots_) {
        if (!root.bookmark) continue;
        // A bookmark that no longer resolves: the root stays and is scanned by its path.
        const auto folder = options_.access->resolveBookmark(*root.bookmark);
        if (folder && options_.access->startAccess(*folder)) access_[root.id] = *folder;
    }
    setStatus("Library loaded: " + std::to_string(tracks_->size()) + " tracks");
}

void MediaLibraryService::persist() { snapshot_->save(roots_, tracks_, lastScan_); }

void MediaLibraryService::waitForWrites() { snapshot_->waitForWrites(); }

const fs::path& MediaLibraryService::snapshotFile() const { return snapshot_->path(); }

void MediaLibraryService::setStatus(std::string text) {
    if (!asideNotice_.empty()) text += " · " + asideNotice_;
    if (text == status_) return;
    status_ = std::move(text);
    emit statusChanged();
}

// ---- Roots

std::vector<fs::path> MediaLibraryService::roots() const {
    std::vector<fs::path> paths;
    paths.reserve(roots_.size());
    for (const auto& r : roots_)
        paths.emplace_back(r.path);
    return paths;
}

LibraryRoot MediaLibraryService::addRoot(const fs::path& folder, bool watch) {
    const std::string path = rootPathText(folder);
    bool started = options_.access->startAccess(path);
    std::string bookmarkError;
    auto bookmark = options_.access->makeBookmark(path, &bookmarkError);
    if (!bookmark && !bookmarkError.empty()) {
        std::printf("Library bookmark: %s\n", bookmarkError.c_str());
        std::fflush(stdout);
    }
    const auto existing =
        std::find_if(roots_.begin(), roots_.end(), [&](const LibraryRoot& r) { return r.path == path; });
    if (existing != roots_.end()) {
        if (bookmark) existing->bookmark = std::move(bookmark);
        existing->watch = watch;
        // Access is held once per root: a second start is let go at once.
        if (started) {
            if (access_.count(existing->id))
                options_.access->stopAccess(path);
            else
                access_[existing->id] = path;
        }
        const LibraryRoot root = *existing;
        persist();
        updateWatches();
        emit rootsChanged();
        QTimer::singleShot(0, this, [this] { scanAll("root updated"); });
        return root;
    }
    LibraryRoot root;
    root.id = Uuid::random();
    root.path = path;
    root.bookmark = std::move(bookmark);
    root.watch = watch;
    root.label = fs::path(path).filename().string();
    if (root.bookmark)
        if (const auto resolved = options_.access->resolveBookmark(*root.bookmark);
            resolved && options_.access->startAccess(*resolved)) {
            access_[root.id] = *resolved;
            if (started) options_.access->stopAccess(path);
            started = false;
        }
    if (started) access_[root.id] = path;
    roots_.push_back(root);
    setStatus("Added library root: " + root.name());
    persist();
    updateWatches();
    emit rootsChanged();
    QTimer::singleShot(0, this, [this] { scanAll("root added"); });
    return root;
}

void MediaLibraryService::removeRoot(const Uuid& id) {
    if (const auto it = access_.find(id); it != access_.end()) {
        options_.access->stopAccess(it->second);
        access_.erase(it);
    }
    const auto rootCount = roots_.size();
    const auto trackCount = tracks_->size();
    std::erase_if(roots_, [&](const LibraryRoot& r) { return r.id == id; });
    if (std::any_of(tracks_->begin(), tracks_->end(), [&](const LibraryTrack& t) { return t.rootId == id; })) {
        auto kept = std::make_shared<std::vector<LibraryTrack>>();
        std::copy_if(tracks_->begin(), tracks_->end(), std::back_inserter(*kept),
                     [&](const LibraryTrack& t) { return t.rootId != id; });
        tracks_ = std::move(kept);
    }
    setStatus("Removed library root");
    persist();
    updateWatches();
    if (roots_.size() != rootCount) emit rootsChanged();
    if (tracks_->size() != trackCount) emit tracksChanged();
}

void MediaLibraryService::setWatch(const Uuid& id, bool on) {
    const auto it = std::find_if(roots_.begin(), roots_.end(), [&](const LibraryRoot& r) { return r.id == id; });
    if (it == roots_.end()) return;
    it->watch = on;
    persist();
    updateWatches();
    emit rootsChanged();
}

bool MediaLibraryService::isKernelWatched(const Uuid& root) const {
    return folderWatch_ && folderWatch_->coverage(root) == FolderWatch::Coverage::watched;
}

void MediaLibraryService::updateWatches() {
    if (!folderWatch_) return;
    std::vector<std::pair<Uuid, std::string>> watched;
    for (const auto& r : roots_)
        if (r.watch) watched.emplace_back(r.id, r.path);
    folderWatch_->setRoots(watched);
}

void MediaLibraryService::heardChange(const Uuid& root) {
    const auto now = QDateTime::currentMSecsSinceEpoch();
    if (heard_.empty()) firstHeardMs_ = now;
    heard_.insert(root);
    // Quiet for a moment, or the burst has gone on for long enough: look.
    const auto waited = now - firstHeardMs_;
    quietTimer_.start(
        int(std::max<std::int64_t>(0, std::min<std::int64_t>(options_.quietMs, options_.quietMaxMs - waited))));
}

void MediaLibraryService::lookAtHeardChanges() {
    // One look at a time, never over a scan: what was heard waits for the next quiet moment.
    if (scanning_ || polling_) {
        quietTimer_.start(options_.quietMs);
        return;
    }
    std::vector<LibraryRoot> heard;
    for (const auto& r : roots_)
        if (r.watch && heard_.count(r.id)) heard.push_back(r);
    heard_.clear();
    if (!heard.empty()) pollRoots(std::move(heard), {});
}

// ---- Scanning and the folder poll

bool MediaLibraryService::stillBlocked(const Uuid& root) {
    const auto it = blocked_.find(root);
    if (it == blocked_.end()) return false;
    if (!it->second->finished.load()) return true;
    blocked_.erase(it);
    return false;
}

bool MediaLibraryService::markNotAnswering(std::unordered_set<Uuid> roots) {
    if (roots == notAnswering_) return false;
    notAnswering_ = std::move(roots);
    emit rootsChanged();
    return true;
}

std::string MediaLibraryService::notAnsweringNote() const {
    std::string text;
    for (const auto& r : roots_)
        if (notAnswering_.count(r.id)) text += (text.empty() ? " · not answering: " : ", ") + r.name();
    return text;
}

void MediaLibraryService::scanAll(const std::string& reason, std::function<void()> done) {
    // A request that meets a running scan starts none; its `done` waits for the running scan's tracks,
    // unless the roots have changed since that scan began (a folder added meanwhile): then one more scan
    // follows it, for every such request at once.
    if (scanning_) {
        if (roots_ != scanningRoots_) {
            followUpReason_ = reason;
            if (done) followUpWaiters_.push_back(std::move(done));
        } else if (done) {
            scanWaiters_.push_back(std::move(done));
        }
        return;
    }
    if (done) scanWaiters_.push_back(std::move(done));
    scanning_ = true;
    scanningRoots_ = roots_;
    emit scanningChanged();
    setStatus("Scanning library… (" + reason + ")");
    // One walk per root; a root whose earlier walk is still blocked is not walked again.
    std::vector<LibraryRoot> walked;
    std::vector<Uuid> passedOver;
    for (const auto& r : roots_) {
        if (stillBlocked(r.id))
            passedOver.push_back(r.id);
        else
            walked.push_back(r);
    }
    auto results = std::make_shared<std::vector<ScanResult>>(walked.size());
    std::vector<RootWalks::Work> works;
    for (std::size_t i = 0; i < walked.size(); ++i)
        works.push_back([root = walked[i], duration = options_.duration, results, i](WalkProgress& progress) {
            (*results)[i] = scanRoots({root}, duration, &progress);
        });
    auto walks = std::make_shared<std::vector<std::shared_ptr<RootWalks::Walk>>>();
    *walks = RootWalks::start(
        std::move(works), options_.answerBoundMs, this,
        [this, reason, walked, passedOver, results, walks](const std::vector<bool>& answered) {
            std::vector<Uuid> notAnswering = passedOver;
            auto answeredResults = std::make_shared<std::vector<ScanResult*>>();
            for (std::size_t i = 0; i < walked.size(); ++i) {
                if (answered[i]) {
                    answeredResults->push_back(&(*results)[i]);
                } else {
                    notAnswering.push_back(walked[i].id);
                    blocked_[walked[i].id] = (*walks)[i];
                }
            }
            // The roots' listings joined in root order, with their ids carried over, on the pool: with ten
            // thousand tracks that and a copy of the result would hold the main thread for tens of
            // milliseconds. A walk given up may still write its own result meanwhile; it is not read.
            std::vector<Uuid> ids;
            for (const auto& r : scanningRoots_)
                ids.push_back(r.id);
            offMainThread(
                this,
                [results, answeredResults, earlier = tracks_, ids = std::move(ids)] {
                    ScanResult all;
                    for (ScanResult* one : *answeredResults) {
                        all.tracks.insert(all.tracks.end(), std::make_move_iterator(one->tracks.begin()),
                                          std::make_move_iterator(one->tracks.end()));
                        all.fingerprints.merge(one->fingerprints);
                        all.unreadableRoots.insert(all.unreadableRoots.end(), one->unreadableRoots.begin(),
                                                   one->unreadableRoots.end());
                        all.unreadableRootIds.insert(all.unreadableRootIds.end(), one->unreadableRootIds.begin(),
                                                     one->unreadableRootIds.end());
                    }
                    carryOver(all.tracks, *earlier);
                    return ScanOutcome{std::make_shared<const std::vector<LibraryTrack>>(std::move(all.tracks)),
                                       std::make_shared<const Fingerprints>(std::move(all.fingerprints)),
                                       std::move(all.unreadableRoots), std::move(all.unreadableRootIds), ids};
                },
                [this, reason, notAnswering](ScanOutcome outcome) {
                    publishScan(reason, std::move(outcome), notAnswering);
                });
        });
}

void MediaLibraryService::publishScan(const std::string& reason, ScanOutcome result, std::vector<Uuid> notAnswering) {
    tracks_ = std::move(result.tracks);
    // A root removed while the scan ran takes its tracks with it.
    std::unordered_set<Uuid> gone(result.roots.begin(), result.roots.end());
    for (const auto& r : roots_)
        gone.erase(r.id);
    if (!gone.empty()) {
        auto kept = std::make_shared<std::vector<LibraryTrack>>();
        std::copy_if(tracks_->begin(), tracks_->end(), std::back_inserter(*kept),
                     [&](const LibraryTrack& t) { return !gone.count(t.rootId); });
        tracks_ = std::move(kept);
    }
    lastFingerprint_ = std::move(result.fingerprints);
    lastScan_ = Date::now();
    scanning_ = false;
    const bool rowsTold = markNotAnswering({notAnswering.begin(), notAnswering.end()});
    // The root rows say which folders the scan could not read, in place of their watch state.
    if (std::unordered_set<Uuid> unreadable(result.unreadableRootIds.begin(), result.unreadableRootIds.end());
        unreadable != unreadable_) {
        unreadable_ = std::move(unreadable);
        if (!rowsTold) emit rootsChanged();
    }
    std::string text = countsText(tracks_->size(), roots_.size()) + " · scanned " + reason;
    if (!result.unreadableRoots.empty()) {
        text += " · can’t read ";
        for (std::size_t i = 0; i < result.unreadableRoots.size(); ++i)
            text += (i ? ", " : "") + result.unreadableRoots[i];
    }
    setStatus(text + notAnsweringNote());
    asideNotice_.clear(); // shown until a scan has reported with it
    persist();
    emit tracksChanged();
    emit scanningChanged();
    finishWaiters();
    if (followUpReason_) {
        const std::string next = *std::exchange(followUpReason_, std::nullopt);
        scanWaiters_ = std::exchange(followUpWaiters_, {});
        scanAll(next);
    }
}

void MediaLibraryService::finishWaiters() {
    auto waiters = std::move(scanWaiters_);
    scanWaiters_.clear();
    for (auto& done : waiters)
        done();
}

void MediaLibraryService::pollIfNeeded(std::function<void()> done) {
    std::vector<LibraryRoot> watched;
    std::copy_if(roots_.begin(), roots_.end(), std::back_inserter(watched),
                 [](const LibraryRoot& r) { return r.watch; });
    pollRoots(std::move(watched), std::move(done));
}

void MediaLibraryService::pollRoots(std::vector<LibraryRoot> roots, std::function<void()> done) {
    std::vector<LibraryRoot> watched;
    std::copy_if(roots.begin(), roots.end(), std::back_inserter(watched),
                 [this](const LibraryRoot& r) { return !stillBlocked(r.id); });
    // One poll at a time: on a slow share a poll may outlast the period, and stacked polls only add load.
    if (watched.empty() || scanning_ || polling_) {
        if (done) done();
        return;
    }
    polling_ = true;
    // Each root compared on its own thread against the last scan's fingerprints, which are shared, not
    // copied: nothing grows with the library on the main thread every period.
    auto differ = std::make_shared<std::vector<char>>(watched.size(), 0);
    std::vector<RootWalks::Work> works;
    for (std::size_t i = 0; i < watched.size(); ++i)
        works.push_back([root = watched[i], seen = lastFingerprint_, differ, i](WalkProgress& progress) {
            (*differ)[i] = fingerprintsDiffer({root}, *seen, &progress);
        });
    auto walks = std::make_shared<std::vector<std::shared_ptr<RootWalks::Walk>>>();
    *walks = RootWalks::start(
        std::move(works), options_.answerBoundMs, this,
        [this, watched, differ, walks, done = std::move(done)](const std::vector<bool>& answered) mutable {
            polling_ = false;
            bool changed = false;
            auto marks = notAnswering_;
            for (std::size_t i = 0; i < watched.size(); ++i) {
                if (answered[i]) {
                    changed = changed || (*differ)[i];
                } else {
                    marks.insert(watched[i].id);
                    blocked_[watched[i].id] = (*walks)[i];
                }
            }
            if (markNotAnswering(std::move(marks)))
                setStatus(countsText(tracks_->size(), roots_.size()) + notAnsweringNote());
            if (changed)
                scanAll("folder change", std::move(done));
            else if (done)
                done();
        });
}

// ---- Queries

int MediaLibraryService::relink(ShowSet& show, const FileThere& isThere) {
    return relinkByFileName(show, *tracks_, isThere);
}

void MediaLibraryService::setSearchQuery(const std::string& query) {
    if (query == searchQuery_) return;
    searchQuery_ = query;
    emit searchQueryChanged();
}

} // namespace qv::library
