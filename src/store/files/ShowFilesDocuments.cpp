// Show documents on disk: the open panel, opening a file as the current show, saving the show (with its
// Audio Editor session and, when asked, its media) into a project, and the recent projects.
//
// Opening reads and decodes the whole file off the main thread before anything of the current show is
// touched, so a file that cannot be opened, or a disk that stops answering, during a show neither
// silences it nor replaces the previous session. Saving encodes a copy of the show with the project's
// relative paths; the live show keeps its absolute paths whatever happens to the write, which replaces
// the old file in one step.
#include <atomic>
#include <cmath>
#include <filesystem>
#include <map>
#include <new>

#include <QMetaObject>
#include <QPointer>

#include "engine/AudioEngine.h"
#include "model/UIPrefs.h"
#include "model/json/JsonCodec.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/BackgroundTask.h"
#include "platform/core/IoFailure.h"
#include "store/AppStore.h"
#include "store/core/DraftWriter.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/files/CollectNotes.h"
#include "store/files/ShowFiles.h"
#include "store/persistence/ProjectPackage.h"
#include "store/persistence/ShowDocumentFormat.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

std::string plural(int n, const std::string& word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

/// The show in a document file, or nothing with the reason in `error`. Only a regular file is read, so
/// a device or a pipe named like a show never blocks the interface.
std::optional<ShowSet> readShowDocument(const fs::path& file, std::string& error) {
    std::error_code ec;
    const auto status = fs::status(file, ec);
    if (ec || !fs::exists(status)) {
        error = "no file at " + file.string();
        return std::nullopt;
    }
    if (!fs::is_regular_file(status)) {
        error = file.filename().string() + " is not a file";
        return std::nullopt;
    }
    std::string bytes;
    if (!readWholeFile(file, bytes, &error)) return std::nullopt;
    auto decoded = json::decodeText<ShowSet>(bytes);
    if (!decoded) {
        error = file.filename().string() + " cannot be opened as a show (" + decoded.error + ")";
        return std::nullopt;
    }
    return std::move(*decoded.value);
}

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

} // namespace

/// A show document as read off the main thread: the show with its paths resolved and its Audio Editor
/// session, or the reason it cannot be opened.
struct ShowFiles::LoadedDocument {
    std::optional<ShowSet> show;
    std::string error;
    ProjectPackage::PathReport paths;
    int healed = 0; // pads whose missing file was found where the program keeps media
    std::string sidecarError; // a stored editor session refused (a time out of range, a damaged file)
};

ShowFiles::LoadedDocument ShowFiles::readDocument(const fs::path& file, const ProjectPackage::MediaResolver& resolve) {
    LoadedDocument read;
    read.show = readShowDocument(file, read.error);
    if (!read.show) return read;
    ProjectPackage::removeLeftoverTemporaries(file); // what a save cut short by a kill left beside it
    read.paths = ProjectPackage::absolutizePathsAfterLoad(*read.show, file, resolve);
    if (!read.show->miniDawSession)
        if (auto sidecar = ProjectPackage::loadMiniDawSessionSidecar(file, resolve, &read.sidecarError))
            read.show->miniDawSession = std::move(*sidecar);
    // Moved media are found again here too, so putting the show in place asks the disk nothing.
    read.healed = MediaIntegrity::healShowPaths(*read.show, projectLookupFor(file));
    return read;
}

void ShowFiles::presentOpenPanel() {
    StoreFilePanel panel;
    panel.title = "Open a Quorvales project (.quorvale)";
    panel.extensions = ShowDocumentFormat::openExtensions();
    panel.directory =
        store_.document().setURL() ? store_.document().setURL()->parent_path() : UIPrefs::defaultProjectsDirectory();
    if (auto chosen = store_.prompter().openFile(panel)) openDocument(*chosen);
}

void ShowFiles::openDocument(const fs::path& path, std::function<void()> said) {
    std::error_code ec;
    const fs::path file = path.is_absolute() ? path : fs::absolute(path, ec);
    if (!ShowDocumentFormat::isOpenableName(file.filename().string())) {
        store_.shell().setStatusMessage("Load failed: " + file.filename().string() + " is not a show document");
        if (said) said();
        return;
    }
    loadSet(file.lexically_normal(), std::move(said));
}

void ShowFiles::openDocumentAtLaunch(const fs::path& path, std::function<void()> said) {
    // Compared as written (absolute, normal), without asking the disk: the start must not wait on it.
    std::error_code ec;
    const fs::path file = (path.is_absolute() ? path : fs::absolute(path, ec)).lexically_normal();
    const auto& open = store_.document().setURL();
    if (store_.document().isDirty() && open && open->lexically_normal() == file) {
        store_.shell().setStatusMessage("Kept the unsaved changes to “" + file.filename().string() +
                                        "” from the last session");
        if (said) said();
        return;
    }
    openDocument(path, std::move(said));
}

void ShowFiles::loadSet(const fs::path& file, std::function<void()> said) {
    // The read, the paths' look-ups and the sidecar may wait on a disk that stopped answering: they run
    // off the main thread. A new read drops the answer of the one before.
    loadAnswerWatch_.reset();
    load_ = std::make_unique<BackgroundTask>(this);
    const std::string before = store_.shell().statusMessage();
    store_.shell().setStatusMessage("Opening " + file.filename().string() + "…");
    load_->start(
        [this, file, said, before, hold = loadReadHold_,
         resolve = MediaIntegrity::resolverForOnePass()](const TaskControl&) {
            if (hold) hold();
            auto read = std::make_shared<LoadedDocument>();
            try {
                *read = readDocument(file, resolve);
            } catch (const std::bad_alloc&) {
                // Said as what it is, rather than left to the answer's time-out.
                read->show.reset();
                read->error = file.filename().string() + " is too large to read into memory";
            }
            return BackgroundTask::Finish([this, file, said, before, read] {
                loadAnswerWatch_.reset();
                installLoadedDocument(file, std::move(*read), said, before);
            });
        },
        {});
    loadAnswerWatch_ = store_.clock().after(double(kLoadAnswerBound.count()) / 1000.0, [this, file, said] {
        // The late answer is dropped with its task; the show open stays.
        loadAnswerWatch_.reset();
        load_.reset();
        store_.shell().setStatusMessage("Load failed: the disk of " + file.parent_path().string() + " did not answer");
        if (said) said();
    });
}

void ShowFiles::installLoadedDocument(const fs::path& file, LoadedDocument read, const std::function<void()>& said,
                                      const std::string& before) {
    if (!read.show) {
        store_.shell().setStatusMessage("Load failed: " + read.error);
        if (said) said();
        return;
    }
    const std::string name = "“" + file.stem().string() + "”";
    const Replacement replacement{"opening another show", "open " + name, "Stop and Open", name + " was not opened"};
    LeaveAgreement agreed;
    if (!confirmLeaveCurrentShow(replacement, [this, file, said] { loadSet(file, said); }, agreed) ||
        !mayReplaceNow(replacement, agreed)) {
        // Cancelled (a save asked for, or a question answered to keep the show, says its own status): the
        // status the open found comes back.
        if (store_.shell().statusMessage() == "Opening " + file.filename().string() + "…")
            store_.shell().setStatusMessage(before);
        if (said) said();
        return;
    }

    setAsideCurrentShow("pre-load");
    installReplacementShow(std::move(*read.show), file, false, store_.clock().now());

    store_.document().adoptOptionsFromShow();
    applyWorkspaceFromShowOrDefault();
    const int relinked = read.paths.relinked + read.healed;
    ensureWorkingBoardSelection();
    hydrateMiniDawFromShow(true);
    rememberRecent(file);
    flushDraftNow();
    store_.playback().prefetchCurrentPage();
    store_.playback().nowPlaying().refreshBroadcastWaveform();

    std::string status = relinked == 0
                             ? "Loaded show “" + store_.document().show().name + "” — " + file.filename().string()
                             : "Loaded “" + store_.document().show().name + "” · relinked " + plural(relinked, "path");
    if (!read.paths.refused.empty())
        status += " · refused " + plural(int(read.paths.refused.size()), "path") + " outside the project folder";
    const std::string tail =
        read.sidecarError.empty() ? std::string() : " · Audio Editor session not read: " + read.sidecarError;
    store_.shell().setStatusMessage(status + tail);
    if (said) said();
    // The project's own view of its media: a path that leads outside the project counts as missing, and a
    // file that is there but gives no sound (a folder, a pipe, an empty or damaged file) is said too. It
    // asks the disk about every pad's file, so it runs off the main thread and joins the status when back,
    // unless something newer was said meanwhile.
    loadCount_ = std::make_unique<BackgroundTask>(this);
    loadCount_->start(
        [this, status, tail, work = projectMediaInventoryWork()](const TaskControl&) {
            int missing = 0, unplayable = 0;
            for (const auto& e : work()) {
                missing += e.status == ProjectPackage::MediaStatus::missing;
                unplayable += e.unplayable.has_value();
            }
            return BackgroundTask::Finish([this, status, tail, missing, unplayable] {
                if ((missing == 0 && unplayable == 0) || store_.shell().statusMessage() != status + tail) return;
                std::string media = " · ";
                if (missing > 0) media += std::to_string(missing) + " missing";
                if (missing > 0 && unplayable > 0) media += " · ";
                if (unplayable > 0) media += std::to_string(unplayable) + " unplayable";
                store_.shell().setStatusMessage(status + media + " — fix in Media Sync" + tail);
            });
        },
        {});
}

namespace {

/// What a save writes, taken on the main thread, and what the save queue brings back. Written by the
/// queue's thread until `finished`, read on the main thread after.
struct SaveWork {
    fs::path target;
    std::shared_ptr<const ShowSet> show;     // its Audio Editor session is the one chosen to save
    std::string error;                       // empty: written
    std::optional<MiniDawSession> collected; // the session with its clips in the project
    std::atomic<bool> finished{false};
};

/// Runs on the save queue: the folder, the Audio Editor's media and sidecar, then the document.
void writeProject(SaveWork& work) {
    const fs::path& target = work.target;
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec || !fs::is_directory(target.parent_path())) {
        const std::string what = "cannot create the folder " + target.parent_path().string();
        work.error = ec ? ioFailure(ec.message(), what) : what;
        return;
    }
    ProjectPackage::ensureProjectScaffold(target);
    ProjectPackage::removeLeftoverTemporaries(target);
    ShowSet show = *work.show;
    if (show.miniDawSession) {
        ProjectPackage::collectMiniDawMedia(target, *show.miniDawSession, MediaIntegrity::resolvedPath);
        ProjectPackage::writeMiniDawSessionSidecar(*show.miniDawSession, target, MediaIntegrity::resolvedPath);
        work.collected = show.miniDawSession;
    }
    // Only media files inside the project matter to the relative form, and those are found without the
    // media search.
    ProjectPackage::relativizePathsForSave(show, target);
    const auto encoded = json::encodePretty(show);
    if (!encoded) {
        work.error = encoded.error;
        return;
    }
    writeFileAtomically(target, *encoded.text, &work.error);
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

} // namespace

/// A save on the main thread's side: the work on the queue, what it was asked with and where the show stood.
struct ShowFiles::SaveJob {
    std::shared_ptr<SaveWork> work;
    bool copyMedia = false;
    SaveDone done;
    std::uint64_t generation = 0;
    std::uint64_t installed = 0;
    engine::WorkItemPtr answerWatch;
    bool toldNotAnswering = false;
};

bool ShowFiles::saveSet(std::optional<fs::path> url, bool copyMedia, SaveDone done) {
    const auto targetOr = url ? url : store_.document().setURL();
    if (!targetOr) {
        store_.shell().setStatusMessage("Use Save As… to choose a project file");
        return false;
    }
    store_.document().syncOptionsIntoShowForSave();
    const std::string workspace(rawValue(store_.view().workspaceMode()));
    if (store_.document().show().workspaceMode != workspace)
        store_.document().editShow([&](ShowSet& s) { s.workspaceMode = workspace; });
    MiniDawSession session = sessionToSave(store_.document().miniDawSession(), store_.document().show().miniDawSession);
    if (!(store_.document().show().miniDawSession == session))
        store_.document().editShow([&](ShowSet& s) { s.miniDawSession = session; });
    session.ensureFourTracks();
    store_.document().setMiniDawSession(std::move(session));

    // The show is shared and immutable: the queue writes it as it is now, whatever happens to it meanwhile.
    auto job = std::make_shared<SaveJob>();
    job->work = std::make_shared<SaveWork>();
    job->work->target = *targetOr;
    job->work->show = store_.document().sharedShow();
    job->copyMedia = copyMedia;
    job->done = std::move(done);
    job->generation = store_.document().editGeneration();
    job->installed = showsInstalled_;
    std::weak_ptr<SaveJob> watched = job;
    job->answerWatch = store_.clock().after(double(kSaveAnswerBound.count()) / 1000.0, [this, watched] {
        if (const auto j = watched.lock()) sayDiskNotAnswering(*j);
    });
    saves_.push_back(job);
    store_.shell().setStatusMessage("Saving " + job->work->target.filename().string() + "…");
    QPointer<ShowFiles> self(this);
    saveWriter_->post([self, work = job->work] {
        writeProject(*work);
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

void ShowFiles::finishSaves() {
    while (!saves_.empty() && saves_.front()->work->finished) {
        const auto job = saves_.front();
        saves_.pop_front();
        job->answerWatch.reset();
        finishSave(*job);
    }
}

void ShowFiles::finishSave(SaveJob& job) {
    const SaveWork& work = *job.work;
    const std::string name = work.target.filename().string();
    if (job.installed != showsInstalled_) {
        // Another show is in place: it is neither renamed nor marked; only a failure is worth its status.
        if (work.error.empty())
            rememberRecent(work.target);
        else
            store_.shell().setStatusMessage("Save failed: " + work.error);
        return;
    }
    if (!work.error.empty()) {
        store_.shell().setStatusMessage("Save failed: " + work.error);
        if (job.done && !job.toldNotAnswering) job.done(false);
        return;
    }
    // The editor's clips now in the project.
    if (work.collected && work.show->miniDawSession)
        takeClipPaths(store_.document(), clipPathChanges(*work.show->miniDawSession, *work.collected));
    store_.document().setSetURL(work.target);
    if (store_.document().editGeneration() == job.generation) store_.document().setIsDirty(false);
    store_.document().setLastSavedAt(store_.clock().now());
    rememberRecent(work.target);
    flushDraftNow();
    // Copies may take minutes (a gigabyte of media, a slow disk): they run off the main thread once the file
    // is written with the paths as they are, and the file is written again when they are in.
    std::string note;
    const bool collect = job.copyMedia && !collectProgress_.active;
    if (job.copyMedia) note = collect ? kSaveCollectingNote : " · media not collected: a collection is running";
    store_.shell().setStatusMessage("Saved " + name + note);
    if (collect) startCollect(work.target, 0, true);
    if (job.done && !job.toldNotAnswering) job.done(true);
}

void ShowFiles::sayDiskNotAnswering(SaveJob& job) {
    if (job.work->finished || job.toldNotAnswering) return;
    job.toldNotAnswering = true;
    // What waits on the outcome gives up now; the write goes on and says its outcome when it comes.
    if (job.done) job.done(false);
    store_.shell().setStatusMessage("Save failed: the disk of " + job.work->target.parent_path().string() +
                                    " did not answer");
}

void ShowFiles::waitForLoad() {
    if (load_) load_->waitForFinish();
}

void ShowFiles::waitForSaves() {
    saveWriter_->waitUntilIdle();
    store_.deliverPostedEvents(); // the Audio Editor's collected paths
    finishSaves();
}

void ShowFiles::collectMiniDawMediaInBackground(const MiniDawSession& session) {
    const auto document = store_.document().setURL();
    if (!document) return;
    QPointer<ShowFiles> self(this);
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
                if (self && self->store_.document().setURL() == document)
                    takeClipPaths(self->store_.document(), changes);
            },
            Qt::QueuedConnection);
    });
}

bool ShowFiles::saveSetAs(const fs::path& url, bool copyMedia, SaveDone done) {
    const std::string name = url.stem().string();
    if (store_.document().show().name != name) store_.document().editShow([&](ShowSet& s) { s.name = name; });
    return saveSet(url, copyMedia, std::move(done));
}

bool ShowFiles::presentSavePanel() {
    openSaveProjectSheet(store_.document().setURL() ? SaveProjectPurpose::save : SaveProjectPurpose::saveAs);
    return false;
}


bool ShowFiles::saveBeforeQuit(const std::optional<fs::path>& target) {
    // Quitting is the one place the main thread waits on the disk, and only so long: past the bound the
    // quit is called off and the status says the disk did not answer.
    bool saved = false;
    const auto done = [&saved](bool ok) { saved = ok; };
    const bool started = target ? saveSetAs(*target, UIPrefs::defaultCopyMediaOnSave(), done)
                                : saveSet(std::nullopt, UIPrefs::defaultCopyMediaOnSave(), done);
    if (!started) return false;
    const auto job = saves_.back();
    if (!saveWriter_->waitUntilIdleFor(kQuitWriteBound)) {
        finishSaves();
        job->done = nullptr; // `saved` goes with this call
        sayDiskNotAnswering(*job);
        return false;
    }
    finishSaves();
    return saved;
}

} // namespace qv
