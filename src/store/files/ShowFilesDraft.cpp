// The working draft and the recovery snapshots. The main thread takes the show (shared, immutable) and a
// small metadata record; encoding and writing run on the writer queue, so an autosave never stalls the
// show. Restoring a snapshot reads and decodes it on the writer queue too; the show is put in place once
// it is back.
#include <cstdio>
#include <filesystem>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include "engine/AudioEngine.h"
#include "platform/core/AtomicFile.h"
#include "platform/paths/QuorvalePaths.h"
#include "platform/settings/Settings.h"
#include "store/AppStore.h"
#include "store/core/DraftWriter.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "store/persistence/ProjectPackage.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv {

ProjectDraft::SessionUI ShowFiles::currentSessionUI() const {
    return ProjectDraft::SessionUI::capture(
        store_.document().show(), store_.view().workspaceMode() == WorkspaceMode::stacks,
        store_.stacks().activeStackId(), store_.stacks().stackPlayhead(), store_.stacks().selectedStackStepId(),
        store_.playback().selectedButtonId());
}

ProjectDraft::Meta ShowFiles::draftMeta(const Date& now) const {
    return ProjectDraft::Meta::of(store_.document().show(), store_.document().setURL(), store_.document().isDirty(),
                                  store_.document().lastSavedAt(), currentSessionUI(), now);
}

void ShowFiles::flushDraftNow() {
    store_.document().syncOptionsIntoShowForSave();
    auto meta = draftMeta(store_.clock().now());
    const auto& show = store_.document().sharedShow();
    // Encoding a large show costs the writer a second: what is on disk already is not written again.
    if (draftWritten_ && draftWritten_->same(show, meta)) return;
    draftWritten_ = WrittenContent{show, meta};
    // A failing draft (a full or read-only disk) is said once on the status line, and again only after a
    // write has worked, so the operator knows unsaved work is not being kept without being flooded. The
    // warning is taken down once a draft is written again: it would say what is no longer true.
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
                if (!written)
                    self->store_.shell().setStatusMessage(
                        "Unsaved work is not being kept: " + error,
                        [self] { return self && self->draftFailing_; });
            },
            Qt::QueuedConnection);
    });
}

void ShowFiles::scheduleDraftAutosave() {
    if (draftTimer_) draftTimer_->cancel();
    draftTimer_ = store_.clock().after(kDraftDebounce, [this] {
        draftTimer_.reset();
        flushDraftNow();
    });
}

void ShowFiles::waitForDraftWrites() {
    waitForSaves(); // a save's end flushes the draft
    draftWriter_->waitUntilIdle();
    // Hand-backs of the writes (snapshot times, status) queued for the main thread land now.
    store_.deliverPostedEvents();
}

bool ShowFiles::finishDraftWritesWithin(std::chrono::milliseconds bound) {
    // The project saves first (a stick may hold them), then the drafts in the local data folder, each
    // within the bound.
    const bool saved = saveWriter_->finishWithin(bound);
    if (!saved)
        std::printf("Quitting before the project was saved: the disk did not answer within %.1f s\n",
                    double(bound.count()) / 1000.0);
    if (draftWriter_->finishWithin(bound)) return saved;
    std::printf("Quitting before the working draft and recovery snapshot were written: the disk did not answer "
                "within %.1f s\n",
                double(bound.count()) / 1000.0);
    std::fflush(stdout);
    return false;
}

void ShowFiles::draftIsOnDisk(const ProjectDraft::Meta& meta) {
    draftWritten_ = WrittenContent{store_.document().sharedShow(), meta};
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
        store_.shell().setStatusMessage(*startNotice_);
    } else if (const auto why = stock_.writeProblem()) {
        startNotice_ = "Stock sounds not installed: " + *why;
        store_.shell().setStatusMessage(*startNotice_ + " · " + store_.shell().statusMessage());
    }
}

void ShowFiles::writeRecoverySnapshot(const std::string& reason) { writeRecoverySnapshot(reason, 0); }

void ShowFiles::writeRecoverySnapshot(const std::string& reason, int extraKept) {
    flushDraftNow();
    const Date now = store_.clock().now();
    auto meta = draftMeta(now);
    const auto& show = store_.document().sharedShow();
    // A show unchanged since the last snapshot is in it already: only the operator's own request writes
    // another, so the timer and the events keep the snapshots of real changes and cost no disk.
    if (reason != "manual" && snapshotWritten_ && snapshotWritten_->same(show, meta)) return;
    snapshotWritten_ = WrittenContent{show, meta};
    const int keep = ProjectDraft::recoveryKeepCount(settings().store());
    QPointer<ShowFiles> self(this);
    draftWriter_->post(
        [self, show, meta = std::move(meta), reason, now, keep, extraKept] {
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
                            self->store_.shell().setStatusMessage("Recovery snapshot failed" +
                                                                  (why.empty() ? "" : " · " + why));
                        return;
                    }
                    self->lastRecoveryFile_ = *file;
                    self->assign(self->lastRecoveryAt_, std::optional<Date>(now), &ShowFiles::lastRecoveryAtChanged);
                    if (reason == "manual")
                        self->store_.shell().setStatusMessage("Recovery snapshot saved · keeping last " +
                                                              std::to_string(keep));
                },
                Qt::QueuedConnection);
        });
}

void ShowFiles::readRecoveryEntries() {
    onDraftWriter([this] {
        auto entries = std::make_shared<std::vector<ProjectDraft::RecoveryEntry>>(ProjectDraft::listRecoveryEntries());
        return [this, entries] {
            recoveryEntries_ = std::move(*entries);
            emit recoveryEntriesChanged();
        };
    });
}

void ShowFiles::keepWorkingDraftAside(const std::string& reason) {
    const Date now = store_.clock().now();
    const int keep = ProjectDraft::recoveryKeepCount(settings().store());
    draftWriter_->post([reason, now, keep] {
        std::string bytes;
        if (readWholeFile(ProjectDraft::workingDraftDir() / std::string(ProjectDraft::draftFile), bytes))
            ProjectDraft::writeRecoverySnapshotFile(bytes, reason, now, std::nullopt, keep);
        ProjectDraft::stashCurrentAsPrevious();
    });
    draftWriter_->waitUntilIdle();
}

void ShowFiles::startRecoveryTimer() {
    if (recoveryTimer_) recoveryTimer_->cancel();
    const double period = ProjectDraft::recoveryIntervalMinutes(settings().store()) * 60.0;
    recoveryTimer_ = store_.clock().every(period, [this] { writeRecoverySnapshot("timer"); });
}

void ShowFiles::hardStopEverything() {
    store_.engine().stopAllVoices();
    store_.stacks().cancelSequenceTimers();
    store_.stacks().setStackRunning(false);
}

namespace {

constexpr const char* kRestoreWhat =
    "Current work is snapshotted first. Restore replaces the board + stacks with this dated recovery file.";

ShowFiles::Replacement recoveryReplacement() {
    return {"restoring a recovery snapshot", "restore this recovery file", "Stop and Restore",
            "the recovery file was not restored", kRestoreWhat};
}

} // namespace

bool ShowFiles::confirmRecoveryRestore(LeaveAgreement& agreed) {
    const Replacement replacement = recoveryReplacement();
    if (!sheetsLetGo(replacement)) return false;
    // One question: while something sounds, the sound's, which says what the restore does too.
    if (!store_.engine().voices().empty()) return confirmStopSound(replacement, agreed);
    StoreAlert alert{"Restore this recovery file?", kRestoreWhat, {"Restore", "Cancel"}, StoreAlert::Style::warning};
    return store_.prompter().alert(alert) == 0;
}

/// One read of a recovery file, shared with the writer queue.
struct ShowFiles::RecoveryRead {
    std::optional<ProjectDraft::Bundle> bundle;
    std::string why; // why the file was refused
    engine::WorkItemPtr watch;
};

void ShowFiles::restoreRecoveryFile(const std::filesystem::path& file, const LeaveAgreement& agreed) {
    // Read and decoded on the writer queue, after the snapshots asked for before; a newer restore drops the
    // answer of the one still reading, and one that does not come within kLoadAnswerBound is said.
    auto read = std::make_shared<RecoveryRead>();
    recoveryRead_ = read;
    onDraftWriter([this, read, file, agreed] {
        read->bundle = ProjectDraft::readBundleFile(file, &read->why);
        return [this, read, file, agreed] {
            if (recoveryRead_ != read) return;
            recoveryRead_.reset();
            read->watch.reset();
            if (!read->bundle) {
                store_.shell().setStatusMessage("Could not read recovery file: " + read->why);
                return;
            }
            // What sounds, or was typed, that was not agreed to before the read is asked about now.
            if (!mayReplaceNow(recoveryReplacement(), agreed)) return;
            installRecovery(file, std::move(*read->bundle));
        };
    });
    // The watch holds the read weakly: the read holds the watch.
    const std::weak_ptr<RecoveryRead> watched = read;
    read->watch = store_.clock().after(double(kLoadAnswerBound.count()) / 1000.0, [this, watched] {
        if (!recoveryRead_ || recoveryRead_ != watched.lock()) return;
        recoveryRead_.reset();
        store_.shell().setStatusMessage("Recovery file not restored: the draft folder " +
                                        ProjectDraft::workingDraftPath().string() + " did not answer");
    });
}

void ShowFiles::waitForRecoveryRestore() {
    if (!recoveryRead_) return;
    draftWriter_->waitUntilIdle();
    store_.deliverPostedEvents();
}

void ShowFiles::installRecovery(const std::filesystem::path& file, ProjectDraft::Bundle restored) {
    auto bundle = std::make_optional(std::move(restored));
    flushDraftNow();
    // The restore's own two snapshots are kept on top of the keep count, so they do not push out the
    // listed snapshots the operator may want to go back to next.
    writeRecoverySnapshot("pre-restore", 1);
    stashDraftAndStop();

    showReplaced();
    ++showsInstalled_; // a save still on its way belongs to the show set aside
    store_.document().setSuppressDirty(true);
    store_.document().setShow(std::move(bundle->show));
    // A snapshot of a show that was never saved must not inherit the open project as its save target.
    if (bundle->meta.projectPath)
        store_.document().setSetURL(std::filesystem::path(*bundle->meta.projectPath));
    else
        store_.document().setSetURL(std::nullopt);
    store_.document().setIsDirty(true);
    store_.document().setLastSavedAt(bundle->meta.lastSavedAt);
    store_.document().setSuppressDirty(false);

    applySessionUI(bundle->meta.session);
    store_.document().adoptOptionsFromShow();
    ensureStacksExist();
    store_.document().resetHistory();
    flushDraftNow();
    writeRecoverySnapshot("post-restore", 2);
    store_.shell().setShown(ShellState::Sheet::showRecoveryBrowser, false);
    store_.playback().prefetchCurrentPage();
    store_.playback().nowPlaying().refreshBroadcastWaveform();
    store_.shell().setStatusMessage("Restored recovery · " +
                                    bundle->meta.recoveryLabel.value_or(file.filename().string()));
}

} // namespace qv
