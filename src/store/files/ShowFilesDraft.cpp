// The working draft and the recovery snapshots. The main thread takes the show (shared, immutable) and a
// small metadata record; encoding and writing run on the writer queue, so an autosave never stalls the
// show.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include "engine/EngineFiring.h"
#include "engine/core/EngineClock.h"
#include "platform/core/AtomicFile.h"
#include "platform/paths/QuorvalePaths.h"
#include "platform/settings/Settings.h"
#include "store/core/DraftWriter.h"
#include "store/core/StatusLine.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/ShowFiles.h"
#include "store/persistence/ProjectPackage.h"
#include "store/playback/Playback.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv {

ProjectDraft::SessionUI ShowFiles::currentSessionUI() const {
    return ProjectDraft::SessionUI::capture(document_.show(), view_.workspaceMode() == WorkspaceMode::stacks,
                                            stacks_.activeStackId(), stacks_.stackPlayhead(),
                                            stacks_.selectedStackStepId(), playback_.selectedButtonId());
}

ProjectDraft::Meta ShowFiles::draftMeta(const Date& now) const {
    return ProjectDraft::Meta::of(document_.show(), document_.setURL(), document_.isDirty(), document_.lastSavedAt(),
                                  currentSessionUI(), now);
}

namespace {

constexpr const char* kAutosaveWarning = "autosave";

// "Autosave failed: " and the reason first, so a status line cut short still says why.
std::string autosaveFailure(const std::string& error) {
    const auto full = [&](int code) { return error.rfind(std::strerror(code), 0) == 0; };
    const std::string why = full(ENOSPC) || full(EDQUOT) ? "the disk holding the data folder is full" : error;
    return "Autosave failed: " + why + " \u2014 unsaved changes are only in memory";
}

} // namespace

void ShowFiles::flushDraftNow() {
    document_.syncOptionsIntoShowForSave();
    auto meta = draftMeta(clock_.now());
    const auto& show = document_.sharedShow();
    // Encoding a large show costs the writer a second: what is on disk already is not written again.
    if (draftWritten_ && draftWritten_->same(show, meta)) return;
    draftWritten_ = WrittenContent{show, meta};
    // A failing draft (a full or read-only disk) is said on the status line once, and stands beside it for
    // as long as the writes fail, so the operator knows unsaved work is not being kept without being
    // flooded. It is taken down once a draft is written again: it would say what is no longer true.
    QPointer<ShowFiles> self(this);
    draftWriter_->postDraft([self, show, meta = std::move(meta)] {
        std::string error;
        const bool written = ProjectDraft::flushWorkingDraft(meta, *show, &error);
        QMetaObject::invokeMethod(
            self.data(),
            [self, written, error] {
                if (!self) return;
                if (!written) self->draftWritten_.reset(); // the next flush tries again
                if (written == !self->draftFailing_) return;
                self->draftFailing_ = !written;
                self->status_.setStandingWarning(kAutosaveWarning, written ? "" : autosaveFailure(error));
            },
            Qt::QueuedConnection);
    });
}

void ShowFiles::onDraftWriter(std::function<std::function<void()>()> work) {
    QPointer<ShowFiles> self(this);
    draftWriter_->post([self, work = std::move(work)] {
        auto finish = work();
        QMetaObject::invokeMethod(
            self.data(),
            [self, finish = std::move(finish)] {
                if (self && finish) finish();
            },
            Qt::QueuedConnection);
    });
}

void ShowFiles::scheduleDraftAutosave() {
    if (draftTimer_) draftTimer_->cancel();
    draftTimer_ = clock_.after(kDraftDebounce, [this] {
        draftTimer_.reset();
        flushDraftNow();
    });
}

void ShowFiles::waitForDraftWrites() {
    queue_->waitForSaves(); // a save's end flushes the draft
    draftWriter_->waitUntilIdle();
    // Hand-backs of the writes (snapshot times, status) queued for the main thread land now.
    deliverPosted_();
}

bool ShowFiles::finishDraftWritesWithin(std::chrono::milliseconds bound) {
    // The project saves first (a stick may hold them), then the drafts in the local data folder, each
    // within the bound.
    // One deadline for both. The saves (on a stick that may have stalled) wait at most half of it, so the
    // draft in the local data folder keeps its time; the drafts take what is left.
    const auto deadline = std::chrono::steady_clock::now() + bound;
    const auto left = [&] {
        return std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                          deadline - std::chrono::steady_clock::now()));
    };
    const bool saved = queue_->saveWriter().finishWithin(bound / 2);
    if (!saved) {
        // Nothing more of them is waited for: their copies stop rather than run on into the process's end.
        queue_->abandonSaves();
        std::printf("Quitting before the project was saved: the disk did not answer within %.1f s\n",
                    double((bound / 2).count()) / 1000.0);
        std::fflush(stdout);
    }
    if (draftWriter_->finishWithin(left())) return saved;
    std::printf("Quitting before the working draft and recovery snapshot were written: the disk did not answer "
                "within %.1f s\n",
                double(bound.count()) / 1000.0);
    // The quit goes on without them: the last draft on disk is what the next start can bring back.
    std::fflush(stdout);
    return false;
}

void ShowFiles::draftIsOnDisk(const ProjectDraft::Meta& meta) {
    draftWritten_ = WrittenContent{document_.sharedShow(), meta};
    snapshotWritten_ = draftWritten_;
}

void ShowFiles::probeDataFolder() {
    if (const auto problem = folderWriteProblem(QuorvalePaths::applicationSupportRoot())) {
        draftFailing_ = true; // said once, by the start notice, not again by the first draft write
        startNotice_ = "Nothing is kept: " + *problem + " — the show runs from memory";
    }
}

void ShowFiles::sayStartNotice() {
    if (startNotice_) {
        if (draftFailing_)
            status_.setStandingWarning(kAutosaveWarning, *startNotice_);
        else
            status_.set(*startNotice_);
    } else if (const auto why = stock_.writeProblem()) {
        startNotice_ = "Stock sounds not installed: " + *why;
        status_.set(*startNotice_ + " · " + status_.message());
    }
}

void ShowFiles::writeRecoverySnapshot(const std::string& reason) { writeRecoverySnapshot(reason, 0); }

void ShowFiles::writeRecoverySnapshot(const std::string& reason, int extraKept) {
    flushDraftNow();
    const Date now = clock_.now();
    auto meta = draftMeta(now);
    const auto& show = document_.sharedShow();
    // A show unchanged since the last snapshot is in it already: only the operator's own request writes
    // another, so the timer and the events keep the snapshots of real changes and cost no disk.
    if (reason != "manual" && snapshotWritten_ && snapshotWritten_->same(show, meta)) return;
    snapshotWritten_ = WrittenContent{show, meta};
    const int keep = ProjectDraft::recoveryKeepCount(settings().store());
    QPointer<ShowFiles> self(this);
    draftWriter_->post([self, show, meta = std::move(meta), reason, now, keep, extraKept] {
        std::string why;
        auto file = ProjectDraft::writeRecoverySnapshot(meta, *show, reason, now, keep + extraKept, &why);
        QMetaObject::invokeMethod(
            self.data(),
            [self, reason, now, keep, file, why] {
                if (!self) return;
                if (!file) {
                    self->snapshotWritten_.reset();
                    // Only the operator's own request is answered on the status line; the timer's
                    // failures are in the log.
                    if (reason == "manual")
                        self->status_.set("Recovery snapshot failed" + (why.empty() ? "" : " · " + why));
                    return;
                }
                self->lastRecoveryFile_ = *file;
                self->assign(self->lastRecoveryAt_, std::optional<Date>(now), &ShowFiles::lastRecoveryAtChanged);
                if (reason == "manual")
                    self->status_.set("Recovery snapshot saved · keeping last " + std::to_string(keep));
            },
            Qt::QueuedConnection);
    });
}

void ShowFiles::keepWorkingDraftAside(const std::string& reason) {
    const Date now = clock_.now();
    const int keep = ProjectDraft::recoveryKeepCount(settings().store());
    draftWriter_->post([reason, now, keep] {
        std::string bytes;
        if (readWholeFile(ProjectDraft::workingDraftDir() / std::string(ProjectDraft::draftFile), bytes))
            ProjectDraft::writeRecoverySnapshotFile(bytes, reason, now, std::nullopt, keep);
        ProjectDraft::stashCurrentAsPrevious();
    });
}

void ShowFiles::startRecoveryTimer() {
    if (recoveryTimer_) recoveryTimer_->cancel();
    const double period = ProjectDraft::recoveryIntervalMinutes(settings().store()) * 60.0;
    recoveryTimer_ = clock_.every(period, [this] { writeRecoverySnapshot("timer"); });
}

void ShowFiles::hardStopEverything() {
    firing_.stopAllVoices();
    stacks_.cancelSequenceTimers();
    stacks_.setStackRunning(false);
}

} // namespace qv
