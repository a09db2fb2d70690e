// A QLab workspace imported as a new, unsaved show. The leave question, the draft flush and the
// "pre-qlab-import" snapshot come first on the main thread; the importer then reads the workspace, copies
// its media and reads durations on the detached pool while the main loop goes on. Its outcome comes
// back as a queued call, and only then is the show replaced (or the failure said), after the questions
// of what changed meanwhile: a cue fired during the import, a sheet's typed changes. The previous session
// is stashed only after a success: a failed or cancelled import leaves the real previous one in place.
// Nothing on the main thread waits for the importer without a bound: cancelling drops its outcome at
// once, and quitting waits for it a moment only.
#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>

#include "platform/core/OffMainThread.h"
#include "store/core/StatusLine.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "store/files/WorkspaceImport.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"

namespace qv {

namespace fs = std::filesystem;

struct WorkspaceImport::QLabImportJob {
    std::atomic<bool> cancel{false};
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    /// Where the outcome goes; cleared under the mutex when the group lets go of the job.
    WorkspaceImport* owner = nullptr;
    /// The importer's latest progress, and whether a call to hand it over is on its way to the main thread:
    /// however fast the cues go by, one call at a time is queued.
    TaskProgress progress;
    bool progressPosted = false;
};

namespace {

/// How long quitting waits for a cancelled importer to wind up (remove its partial copy, close its files).
constexpr auto kQuitWait = std::chrono::milliseconds(500);

/// The importer's outcome; an exception it lets through counts as an unreadable workspace, so the worker
/// never ends the program.
QLabImporter::Outcome runImporter(const QLabImporter::ImportFunction& importer, const fs::path& picked,
                                  const TaskControl& control) {
    try {
        return importer(picked, control);
    } catch (...) {
    }
    return QLabImporter::Failure::of(QLabImporter::ImportError::unreadable);
}

std::string importedStatus(const QLabImporter::Result& r) {
    // What the operator must act on comes first, so that a status line cut short still says it.
    std::string status = "QLab";
    if (!r.missingFiles.empty()) status += " · " + std::to_string(r.missingFiles.size()) + " missing file(s)";
    if (!r.outsideCues.empty()) {
        // Named: the operator must know which cues reached outside the workspace for their files.
        constexpr std::size_t kNamed = 3;
        status += " · files from outside the workspace folder: ";
        for (std::size_t i = 0; i < r.outsideCues.size() && i < kNamed; ++i)
            status += (i ? ", “" : "“") + r.outsideCues[i] + "”";
        if (r.outsideCues.size() > kNamed) status += " and " + std::to_string(r.outsideCues.size() - kNamed) + " more";
    }
    return status + " · " + std::to_string(r.audioCueCount) + " audio · " + std::to_string(r.midiCueCount) +
           " MIDI · " + std::to_string(r.videoCueCount) + " video · " + std::to_string(r.lightCueCount) + " light · " +
           std::to_string(r.cueListNames.size()) + " list(s) · Save As…";
}

} // namespace

WorkspaceImport::WorkspaceImport(const GroupBasics& basics, ShowDocument& document, ShellState& shell,
                                 Playback& playback, CueStacks& stacks, ShowFiles& files,
                                 QLabImporter::ImportFunction qlabImporter)
    : StoreGroup(basics), prompter_(basics.prompter), document_(document), shell_(shell), status_(basics.status),
      playback_(playback), stacks_(stacks), files_(files), qlabImporter_(std::move(qlabImporter)) {}

// A running importer is cancelled; its outcome, should it still come, goes nowhere.
WorkspaceImport::~WorkspaceImport() { letGoOfQLabImport(); }

void WorkspaceImport::presentImportQLabPanel() {
    if (!canImportQLab() || qlabImportRunning_) return;
    StoreFilePanel panel;
    panel.title = "Import a QLab workspace (.qlab5 / .qlab4) or project folder with audio/";
    panel.prompt = "Import";
    // Workspace files, packages and folders, and a workspace file that lost its extension: anything goes,
    // the importer tells what it cannot read.
    panel.allowFolders = true;
    if (auto chosen = prompter_.openFile(panel)) importQLabShow(*chosen);
}

void WorkspaceImport::importQLabShow(const fs::path& picked) {
    if (!canImportQLab() || qlabImportRunning_) return;
    const std::string name = "“" + picked.stem().string() + "”";
    const ShowReplacement replacement{"importing a QLab show", "import " + name, "Stop and Import",
                                      name + " was not imported"};
    LeaveAgreement agreed;
    if (!files_.confirmLeaveCurrentShow(
            replacement, [this, picked] { importQLabShow(picked); }, agreed))
        return;
    // Asked again when the imported show comes in: the show plays on while the importer runs. "Don't Save"
    // let the show go as clean; should it stay after all, it is still unsaved.
    qlabAgreement_ = std::move(agreed);
    qlabReplacement_ = replacement;
    qlabReplacement_.replacing = "bring in " + name;
    qlabReplacement_.detail = "The import of " + name + " has finished.";

    files_.flushDraftNow();
    files_.writeRecoverySnapshot("pre-qlab-import");

    auto job = std::make_shared<QLabImportJob>();
    job->owner = this;
    qlabJob_ = job;
    setQLabImportRunning(true);
    // The job, not the thread, is what the group keeps, so that nothing ever waits for an importer that
    // may wait on a disk. The outcome is posted only while the group still listens.
    setQLabImportProgress({true, {}, 0, 0});
    offMainThread([job, importer = qlabImporter_, picked] {
        TaskControl control{&job->cancel, [job](std::int64_t cue, std::int64_t cues, const std::string& copying) {
                                std::lock_guard lock(job->mutex);
                                job->progress = {true, copying, cue, cues};
                                if (!job->owner || std::exchange(job->progressPosted, true)) return;
                                QMetaObject::invokeMethod(
                                    job->owner, [owner = job->owner, job] { owner->takeQLabImportProgress(job); },
                                    Qt::QueuedConnection);
                            }};
        QLabImporter::Outcome outcome = runImporter(importer, picked, control);
        std::lock_guard lock(job->mutex);
        if (job->owner)
            QMetaObject::invokeMethod(
                job->owner,
                [owner = job->owner, job, outcome = std::move(outcome)]() mutable {
                    owner->finishQLabImport(job, std::move(outcome));
                },
                Qt::QueuedConnection);
        job->done = true;
        job->ended.notify_all();
    });
}

void WorkspaceImport::cancelQLabImport() {
    if (!qlabImportRunning_ || !qlabJob_) return;
    qlabJob_->cancel.store(true);
    setQLabImportRunning(false);
    files_.takeBackLetGo(std::exchange(qlabAgreement_, {}));
    status_.set("QLab import cancelled · the show is as it was");
}

void WorkspaceImport::waitForQLabImport() {
    if (!qlabJob_) return;
    {
        std::unique_lock lock(qlabJob_->mutex);
        qlabJob_->ended.wait(lock, [this] { return qlabJob_->done; });
    }
    QCoreApplication::sendPostedEvents(this);
}

void WorkspaceImport::letGoOfQLabImport() {
    if (!qlabJob_) return;
    qlabJob_->cancel.store(true);
    std::unique_lock lock(qlabJob_->mutex);
    qlabJob_->ended.wait_for(lock, kQuitWait, [this] { return qlabJob_->done; });
    qlabJob_->owner = nullptr;
}

void WorkspaceImport::setQLabImportRunning(bool running) {
    if (!running) setQLabImportProgress({});
    assign(qlabImportRunning_, running, &WorkspaceImport::qlabImportRunningChanged);
}

void WorkspaceImport::setQLabImportProgress(TaskProgress progress) {
    assign(qlabImportProgress_, std::move(progress), &WorkspaceImport::qlabImportProgressChanged);
}

void WorkspaceImport::takeQLabImportProgress(const std::shared_ptr<QLabImportJob>& job) {
    TaskProgress latest;
    {
        std::lock_guard lock(job->mutex);
        job->progressPosted = false;
        latest = job->progress;
    }
    // A cancelled or finished import's late word changes nothing.
    if (job == qlabJob_ && qlabImportRunning_ && !job->cancel.load()) setQLabImportProgress(std::move(latest));
}

void WorkspaceImport::finishQLabImport(const std::shared_ptr<QLabImportJob>& job, QLabImporter::Outcome outcome) {
    // A cancelled import was already undone; its outcome, whatever it is, changes nothing.
    if (job != qlabJob_ || job->cancel.load()) return;
    // The progress goes before anything else is said, so the failure's alert is not under it.
    setQLabImportRunning(false);
    const LeaveAgreement agreed = std::exchange(qlabAgreement_, {});
    if (auto* failure = std::get_if<QLabImporter::Failure>(&outcome)) {
        files_.takeBackLetGo(agreed);
        status_.set("QLab import failed: " + failure->description);
        StoreAlert alert;
        alert.style = StoreAlert::Style::warning;
        alert.title = "Could not import QLab show";
        alert.message = failure->description;
        alert.buttons = {"OK"};
        prompter_.alert(alert);
        return;
    }
    // A cue fired while the importer ran was never agreed to: asked now, Keep Playing drops the import.
    if (!files_.mayReplaceNow(qlabReplacement_, agreed)) return;
    installImportedShow(std::get<QLabImporter::Result>(std::move(outcome)));
}

void WorkspaceImport::installImportedShow(QLabImporter::Result result) {
    // The draft may have moved on while the importer ran: the stash takes the show being replaced as it is.
    files_.flushDraftNow();
    files_.stashDraftAndStop();
    files_.installReplacementShow(std::move(result.show), std::nullopt, true, std::nullopt);
    files_.ensureStacksExist();

    const auto& stacks = document_.show().stacks;
    const Quorvale* first = stacks && !stacks->empty() ? &stacks->front() : nullptr;
    stacks_.setActiveStackId(first ? std::optional<Uuid>(first->id) : std::nullopt);
    stacks_.setSelectedStackStepId(first && !first->steps.empty() ? std::optional<Uuid>(first->steps.front().id)
                                                                  : std::nullopt);
    stacks_.setStackPlayhead(0);

    files_.flushDraftNow();
    playback_.prefetchCurrentPage();
    playback_.nowPlaying().refreshBroadcastWaveform();
    status_.set(importedStatus(result));
    if (!result.missingFiles.empty() || !result.missingButtonIds.empty())
        shell_.setShown(ShellState::Sheet::showMissingMedia, true);
}

} // namespace qv
