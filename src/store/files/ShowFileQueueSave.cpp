// The save queue: a save encodes the show with the project's relative paths written in place of its own;
// the live show keeps its absolute paths whatever happens to the write, which replaces the old file in one
// step. The Audio Editor's session goes with it, and, when asked, the show's media are collected into the
// project after.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <utility>

#include <QMetaObject>
#include <QPointer>

#include "engine/core/EngineClock.h"
#include "model/UIPrefs.h"
#include "model/json/JsonCodec.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/BackgroundTask.h"
#include "platform/core/IoFailure.h"
#include "store/core/DraftWriter.h"
#include "store/core/StatusLine.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/files/CollectNotes.h"
#include "store/files/ProjectSave.h"
#include "store/files/RecentProjects.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/ShowFiles.h"
#include "store/persistence/ProjectPackage.h"
#include "store/persistence/ShowDocumentFormat.h"
#include "store/playback/Playback.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

int clipCount(const MiniDawSession& session) {
    int n = 0;
    for (const auto& t : session.tracks)
        n += int(t.clips.size());
    return n;
}

/// Whether the live session holds the operator's last edit: from the edit stamps, or against the other
/// session's modification date when only one carries a stamp (the other cannot have been edited after its
/// last modification). Nothing when the stamps cannot tell.
std::optional<bool> liveEditedLast(const MiniDawSession& live, const MiniDawSession& stored) {
    if (live.editedAt && stored.editedAt) {
        if (*live.editedAt == *stored.editedAt) return std::nullopt;
        return *live.editedAt > *stored.editedAt;
    }
    if (live.editedAt && *live.editedAt > stored.modifiedAt) return true;
    if (stored.editedAt && *stored.editedAt > live.modifiedAt) return false;
    return std::nullopt;
}

/// The Audio Editor session a save keeps: the one the operator edited last. Where the stamps cannot tell,
/// the one with more work: the show's own copy when it is at least as new and reaches at least as far, or
/// holds more clips; else the editor's.
MiniDawSession sessionToSave(const MiniDawSession& live, const std::optional<MiniDawSession>& inShow) {
    if (!inShow) return live;
    if (const auto liveLast = liveEditedLast(live, *inShow)) return *liveLast ? live : *inShow;
    const MiniDawSession* chosen = &live;
    if (inShow->modifiedAt >= live.modifiedAt) {
        const double showEnd = inShow->contentEnd(), liveEnd = live.contentEnd();
        if (!std::isnan(showEnd) && !std::isnan(liveEnd) && showEnd >= liveEnd) chosen = &*inShow;
    }
    if (clipCount(*chosen) < clipCount(*inShow)) chosen = &*inShow;
    return *chosen;
}

/// What a save writes, taken on the main thread, and what the save queue brings back. Written by the
/// queue's thread until `finished`, read on the main thread after.
struct SaveWork {
    fs::path target;
    std::shared_ptr<const ShowSet> show;     // its Audio Editor session is the one chosen to save
    std::string error;                       // empty: written
    std::optional<MiniDawSession> collected; // the session with its clips in the project
    // A Contained save copies the outside media into the project before the file is written, so the file
    // names the copies and a quit that waits for the save waits for them too.
    bool copyMedia = false;
    std::atomic<bool> stopCopies{false};
    // The quit gave up on the save: its copies stop and its file is not written.
    std::atomic<bool> abandoned{false};
    TaskControl copyControl;
    std::atomic<std::int64_t> copyReports{0}; // how often the copies said how far they are
    std::optional<ProjectPackage::CollectResult> media;
    std::vector<MediaIntegrity::PathChange> mediaChanges;
    std::atomic<bool> finished{false};
};

/// Runs on the save queue: the folder, the Audio Editor's media and sidecar, then the document, encoded
/// into the memory the last save kept.
void writeProject(SaveWork& work, json::TextBuffer& text) {
    const fs::path& target = work.target;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec || !fs::is_directory(target.parent_path())) {
        const std::string what = "cannot create the folder " + target.parent_path().string();
        work.error = ec ? ioFailure(ec.message(), what) : what;
        return;
    }
    // A save that fails takes back the folders it made, with what it put there before it failed (the
    // Audio Editor's sidecar and media): nothing but the old state stays.
    struct MadeFolders {
        const SaveWork& work;
        std::vector<fs::path> made;
        ~MadeFolders() {
            std::error_code ignored;
            if (!work.error.empty())
                for (const auto& folder : made)
                    fs::remove_all(folder, ignored);
        }
    } madeFolders{work, {}};
    for (const fs::path& folder : {ProjectPackage::mediaFolder(target), ProjectPackage::backupsFolder(target),
                                   ProjectPackage::audioEditorFolder(target)})
        if (!fs::exists(folder, ec)) madeFolders.made.push_back(folder);
    ProjectPackage::ensureProjectScaffold(target);
    ProjectPackage::removeLeftoverTemporaries(target);
    // The pads are written in the project's path forms as they are encoded: the show is not copied for
    // them. It is copied only when it holds an Audio Editor session, whose clips the save collects (the
    // copy shares the show's pages).
    const ShowSet* show = work.show.get();
    std::optional<ShowSet> withSession;
    if (show->miniDawSession) {
        withSession = *show;
        MiniDawSession& session = *withSession->miniDawSession;
        ProjectPackage::collectMiniDawMedia(target, session, MediaIntegrity::resolvedPath);
        ProjectPackage::writeMiniDawSessionSidecar(session, target, MediaIntegrity::resolvedPath);
        work.collected = session;
        ProjectPackage::relativizeMiniDawPaths(session, target);
        show = &*withSession;
    }
    std::optional<ShowSet> withMedia;
    if (work.copyMedia) {
        withMedia = *show;
        work.media = ProjectPackage::collectMedia(target, *withMedia, MediaIntegrity::resolvedPath, work.copyControl);
        work.mediaChanges = MediaIntegrity::pathChanges(*show, *withMedia);
        show = &*withMedia;
    }
    if (work.abandoned) {
        work.error = "the program ended before the project was written";
        return;
    }
    // Only media files inside the project matter to the relative form, and those are found without the
    // media search.
    const json::PathForm paths = ProjectPackage::padPathFormForSave(target);
    if (!json::encodePrettyInto(text, *show, &paths, &work.error)) return;
    writeFileAtomically(target, text.text(), &work.error);
}

/// Each clip path the collection changed, old to new.
std::map<std::string, std::string> clipPathChanges(const MiniDawSession& before, const MiniDawSession& after) {
    std::map<std::string, std::string> changes;
    for (std::size_t t = 0; t < before.tracks.size() && t < after.tracks.size(); ++t)
        for (std::size_t c = 0; c < before.tracks[t].clips.size() && c < after.tracks[t].clips.size(); ++c)
            if (before.tracks[t].clips[c].filePath != after.tracks[t].clips[c].filePath)
                changes[before.tracks[t].clips[c].filePath] = after.tracks[t].clips[c].filePath;
    return changes;
}

/// The session with the collection's new paths on the clips that still hold the old ones.
std::optional<MiniDawSession> withClipPaths(const MiniDawSession& session,
                                            const std::map<std::string, std::string>& changes) {
    MiniDawSession out = session;
    bool changed = false;
    for (auto& track : out.tracks)
        for (auto& clip : track.clips)
            if (const auto it = changes.find(clip.filePath); it != changes.end()) {
                clip.filePath = it->second;
                changed = true;
            }
    if (!changed) return std::nullopt;
    return out;
}

/// The live session and the show's copy of it take the new clip paths where they still hold the old ones.
/// Neither marks the show: the file holds those paths already.
void takeClipPaths(ShowDocument& document, const std::map<std::string, std::string>& changes) {
    if (changes.empty()) return;
    if (auto live = withClipPaths(document.miniDawSession(), changes)) document.setMiniDawSession(std::move(*live));
    if (document.show().miniDawSession)
        if (auto inShow = withClipPaths(*document.show().miniDawSession, changes))
            document.editShow([&](ShowSet& s) { s.miniDawSession = std::move(*inShow); });
}

/// The standing warning of a save whose disk does not answer.
std::string notAnsweringKey(const fs::path& target) { return "save " + target.string(); }

} // namespace

/// A save on the main thread's side: the work on the queue, what it was asked with and where the show stood.
struct ShowFileQueue::SaveJob {
    std::shared_ptr<SaveWork> work;
    bool wantedMedia = false; // a Contained save
    bool copyMedia = false;   // and its copies run (no collection was running)
    SaveDone done;
    std::uint64_t generation = 0;
    std::uint64_t installed = 0;
    engine::WorkItemPtr answerWatch;
    std::int64_t copyReportsSeen = 0;
    bool toldNotAnswering = false;
};

void ShowFileQueue::watchAnswer(const std::shared_ptr<SaveJob>& job) {
    std::weak_ptr<SaveJob> watched = job;
    job->answerWatch = clock_.after(double(kSaveAnswerBound.count()) / 1000.0, [this, watched] {
        const auto j = watched.lock();
        if (!j) return;
        // Copies still moving along are a disk that answers, however long a gigabyte of media takes.
        if (const auto reports = j->work->copyReports.load(); reports != j->copyReportsSeen) {
            j->copyReportsSeen = reports;
            QMetaObject::invokeMethod(
                this,
                [this, watched] {
                    if (const auto again = watched.lock(); again && !again->work->finished) watchAnswer(again);
                },
                Qt::QueuedConnection);
            return;
        }
        sayDiskNotAnswering(*j);
    });
}

bool ShowFileQueue::saveSet(std::optional<fs::path> url, bool copyMedia, SaveDone done) {
    const auto targetOr = url ? url : document_.setURL();
    if (!targetOr) {
        status_.set("Use Save As… to choose a project file");
        return false;
    }
    // Plays still waiting to be logged go into what is written.
    playback_.writePendingLog();
    document_.syncOptionsIntoShowForSave();
    const std::string workspace(rawValue(view_.workspaceMode()));
    if (document_.show().workspaceMode != workspace)
        document_.editShow([&](ShowSet& s) { s.workspaceMode = workspace; });
    MiniDawSession session = sessionToSave(document_.miniDawSession(), document_.show().miniDawSession);
    if (!(document_.show().miniDawSession == session))
        document_.editShow([&](ShowSet& s) { s.miniDawSession = session; });
    session.ensureFourTracks();
    document_.setMiniDawSession(std::move(session));

    // The show is shared and immutable: the queue writes it as it is now, whatever happens to it meanwhile.
    auto job = std::make_shared<SaveJob>();
    job->work = std::make_shared<SaveWork>();
    job->work->target = *targetOr;
    job->work->show = document_.sharedShow();
    job->wantedMedia = copyMedia;
    job->done = std::move(done);
    // One copier into Media/ at a time: while the operator's collection runs, the save leaves the media be.
    const bool savesCopying = std::any_of(saves_.begin(), saves_.end(), [](const auto& j) { return j->copyMedia; });
    if (copyMedia && (savesCopying || !files_.project().collectProgress().active)) startMediaCopies(*job);
    job->generation = document_.editGeneration();
    job->installed = showsInstalled_;
    watchAnswer(job);
    saves_.push_back(job);
    status_.set("Saving " + job->work->target.filename().string() + "…");
    QPointer<ShowFileQueue> self(this);
    saveWriter_->post([self, work = job->work, text = saveText_] {
        writeProject(*work, *text);
        work->finished = true;
        QMetaObject::invokeMethod(
            self.data(),
            [self] {
                if (self) self->finishSaves();
            },
            Qt::QueuedConnection);
    });
    return true;
}

void ShowFileQueue::showInstalled() {
    ++showsInstalled_;
    // After the saves already on their way.
    saveWriter_->post([text = saveText_] { text->release(); });
}

void ShowFileQueue::finishSaves() {
    while (!saves_.empty() && saves_.front()->work->finished) {
        const auto job = saves_.front();
        saves_.pop_front();
        job->answerWatch.reset();
        finishSave(*job);
    }
}

void ShowFileQueue::startMediaCopies(SaveJob& job) {
    job.copyMedia = true;
    SaveWork& work = *job.work;
    work.copyMedia = true;
    const std::string label = "Collecting media into Media/…";
    files_.project().setCollectProgress({true, label, 0, 0});
    // The copies report every window they write: the main thread is sent the latest figures, one call at a time.
    struct Latest {
        std::mutex lock;
        TaskProgress progress;
        bool posted = false;
    };
    auto latest = std::make_shared<Latest>();
    QPointer<ShowFileQueue> self(this);
    work.copyControl.cancel = &work.stopCopies;
    work.copyControl.progress = [self, latest, label, reports = &work.copyReports](
                                    std::int64_t done, std::int64_t total, const std::string& file) {
        reports->fetch_add(1, std::memory_order_relaxed);
        std::lock_guard hold(latest->lock);
        latest->progress = {true, file.empty() ? label : "Copying “" + file + "” into Media/", done, total};
        if (std::exchange(latest->posted, true)) return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, latest] {
                TaskProgress now;
                {
                    std::lock_guard hold(latest->lock);
                    latest->posted = false;
                    now = latest->progress;
                }
                if (self && self->files_.project().collectProgress().active)
                    self->files_.project().setCollectProgress(std::move(now));
            },
            Qt::QueuedConnection);
    };
}

void ShowFileQueue::cancelMediaCopies() {
    for (const auto& job : saves_)
        job->work->stopCopies = true;
}

void ShowFileQueue::abandonSaves() {
    for (const auto& job : saves_) {
        job->work->abandoned = true;
        job->work->stopCopies = true;
    }
}

void ShowFileQueue::finishSave(SaveJob& job) {
    const SaveWork& work = *job.work;
    if (job.copyMedia && std::none_of(saves_.begin(), saves_.end(), [](const auto& j) { return j->copyMedia; }))
        files_.project().setCollectProgress({});
    const std::string name = work.target.filename().string();
    // The disk answered: whatever it said is said below instead.
    if (job.toldNotAnswering) status_.setStandingWarning(notAnsweringKey(work.target), "");
    if (job.installed != showsInstalled_) {
        // Another show is in place: it is neither renamed nor marked; only a failure is worth its status.
        if (work.error.empty())
            files_.recent().rememberRecent(work.target);
        else
            status_.set("Save failed: " + work.error);
        return;
    }
    if (!work.error.empty()) {
        status_.set("Save failed: " + work.error);
        if (job.done && !job.toldNotAnswering) job.done(false);
        return;
    }
    // The editor's clips now in the project.
    if (work.collected && work.show->miniDawSession)
        takeClipPaths(document_, clipPathChanges(*work.show->miniDawSession, *work.collected));
    document_.setSetURL(work.target);
    if (document_.editGeneration() == job.generation) document_.setIsDirty(false);
    document_.setLastSavedAt(clock_.now());
    files_.recent().rememberRecent(work.target);
    files_.flushDraftNow();
    std::string note;
    if (work.media) {
        // The file names the copies already: the pads take them without marking the show.
        ShowSet show = document_.show();
        if (MediaIntegrity::applyPathChanges(show, work.mediaChanges) > 0) {
            document_.setShow(std::move(show));
            playback_.prefetchCurrentPage();
        }
        note = mediaNote(*work.media);
    } else if (job.wantedMedia) {
        note = " · media not collected: a collection is running";
    }
    status_.set("Saved " + name + note);
    if (job.done && !job.toldNotAnswering) job.done(true);
}

void ShowFileQueue::sayDiskNotAnswering(SaveJob& job) {
    if (job.work->finished || job.toldNotAnswering) return;
    job.toldNotAnswering = true;
    // What waits on the outcome gives up now; the write goes on and says its outcome when it comes.
    if (job.done) job.done(false);
    // It stands while the write waits: a save that never ends must not look like one that is still going.
    status_.setStandingWarning(notAnsweringKey(job.work->target),
                               "Not saved: the disk of " + job.work->target.parent_path().string() +
                                   " does not answer \u2014 changes are only in memory");
    status_.set("Save failed: the disk of " + job.work->target.parent_path().string() + " did not answer");
}

void ShowFileQueue::waitForSaves() {
    saveWriter_->waitUntilIdle();
    deliverPosted_(); // the Audio Editor's collected paths
    finishSaves();
}

void ShowFileQueue::collectMiniDawMediaInBackground(const MiniDawSession& session) {
    const auto document = document_.setURL();
    if (!document) return;
    QPointer<ShowFileQueue> self(this);
    saveWriter_->post([self, document = *document, session] {
        ProjectPackage::ensureProjectScaffold(document);
        auto collected = session;
        ProjectPackage::collectMiniDawMedia(document, collected);
        ProjectPackage::writeMiniDawSessionSidecar(collected, document);
        const auto changes = clipPathChanges(session, collected);
        if (changes.empty()) return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, document, changes] {
                if (self && self->document_.setURL() == document) takeClipPaths(self->document_, changes);
            },
            Qt::QueuedConnection);
    });
}

bool ShowFileQueue::saveSetAs(const fs::path& url, bool copyMedia, SaveDone done) {
    const std::string name = url.stem().string();
    if (document_.show().name != name) document_.editShow([&](ShowSet& s) { s.name = name; });
    return saveSet(url, copyMedia, std::move(done));
}

void ShowFileQueue::finishSavesWithin(std::chrono::milliseconds bound) {
    saveWriter_->waitUntilIdleFor(bound);
    finishSaves();
}

bool ShowFileQueue::saveAndWait(const std::optional<fs::path>& target, bool copyMedia,
                                std::chrono::milliseconds bound) {
    // Quitting is the one place the main thread waits on the disk, and only so long: past the bound the
    // quit is called off and the status says the disk did not answer.
    bool saved = false;
    const auto done = [&saved](bool ok) { saved = ok; };
    const bool started = target ? saveSetAs(*target, copyMedia, done) : saveSet(std::nullopt, copyMedia, done);
    if (!started) return false;
    const auto job = saves_.back();
    if (!saveWriter_->waitUntilIdleFor(bound)) {
        finishSaves();
        job->done = nullptr; // `saved` goes with this call
        sayDiskNotAnswering(*job);
        return false;
    }
    finishSaves();
    return saved;
}

} // namespace qv
