// The working draft and the recovery snapshots. The main thread takes the show (shared, immutable) and a
// small metadata record; encoding and writing run on the writer queue, so an autosave never stalls the
// show. Restoring a snapshot reads on the main thread: the operator asked for it and waits for it.
#include <filesystem>

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>

#include "platform/core/AtomicFile.h"
#include "store/AppStore.h"
#include "store/core/DraftWriter.h"
#include "store/persistence/ProjectPackage.h"

namespace qv {

ProjectDraft::SessionUI AppStore::currentSessionUI() const {
    return ProjectDraft::SessionUI::capture(*show_, workspaceMode_ == WorkspaceMode::stacks, activeStackId_,
                                            stackPlayhead_, selectedStackStepId_, selectedButtonId_);
}

ProjectDraft::Meta AppStore::draftMeta(const Date& now) const {
    return ProjectDraft::Meta::of(*show_, setURL_, isDirty_, lastSavedAt_, currentSessionUI(), now);
}

void AppStore::flushDraftNow() {
    syncOptionsIntoShowForSave();
    auto meta = draftMeta(clock().now());
    // A failing draft (a full or read-only disk) is said once on the status line, and again only after a
    // write has worked, so the operator knows unsaved work is not being kept without being flooded.
    QPointer<AppStore> self(this);
    draftWriter_->postDraft([self, show = show_, meta = std::move(meta)] {
        std::string error;
        const bool written = ProjectDraft::flushWorkingDraft(meta, *show, &error);
        QMetaObject::invokeMethod(
            self.data(),
            [self, written, error] {
                if (!self || written == !self->draftFailing_) return;
                self->draftFailing_ = !written;
                if (!written)
                    self->setStatusMessage("Unsaved work is not being kept: the working draft could not be written (" +
                                           error + ")");
            },
            Qt::QueuedConnection);
    });
}

void AppStore::scheduleDraftAutosave() {
    if (draftTimer_) draftTimer_->cancel();
    draftTimer_ = clock().after(kDraftDebounce, [this] {
        draftTimer_.reset();
        flushDraftNow();
    });
}

void AppStore::waitForDraftWrites() {
    draftWriter_->waitUntilIdle();
    // Hand-backs of the writes (snapshot times, status) queued for the main thread land now.
    QCoreApplication::sendPostedEvents(this);
}

void AppStore::writeRecoverySnapshot(const std::string& reason) {
    flushDraftNow();
    // An idle show is not snapshotted again by the timer, so the snapshots of real events stay kept.
    if (reason == "timer" && lastSnapshotShow_ == show_) return;
    lastSnapshotShow_ = show_;
    const Date now = clock().now();
    const int keep = ProjectDraft::recoveryKeepCount();
    QPointer<AppStore> self(this);
    draftWriter_->post([self, show = show_, meta = draftMeta(now), reason, now, keep] {
        // The writer prints the failure line itself; nothing else changes then.
        auto file = ProjectDraft::writeRecoverySnapshot(meta, *show, reason, now, keep);
        if (!file) return;
        QMetaObject::invokeMethod(
            self.data(),
            [self, reason, now, keep, file = *file] {
                if (!self) return;
                self->lastRecoveryFile_ = file;
                self->assign(self->lastRecoveryAt_, std::optional<Date>(now), &AppStore::lastRecoveryAtChanged);
                if (reason == "manual")
                    self->setStatusMessage("Recovery snapshot saved · keeping last " + std::to_string(keep));
            },
            Qt::QueuedConnection);
    });
}

void AppStore::keepWorkingDraftAside(const std::string& reason) {
    const Date now = clock().now();
    const int keep = ProjectDraft::recoveryKeepCount();
    draftWriter_->post([reason, now, keep] {
        std::string bytes;
        if (readWholeFile(ProjectDraft::workingDraftDir() / std::string(ProjectDraft::draftFile), bytes))
            ProjectDraft::writeRecoverySnapshotFile(bytes, reason, now, std::nullopt, keep);
        ProjectDraft::stashCurrentAsPrevious();
    });
    draftWriter_->waitUntilIdle();
}

void AppStore::startRecoveryTimer() {
    if (recoveryTimer_) recoveryTimer_->cancel();
    const double period = ProjectDraft::recoveryIntervalMinutes() * 60.0;
    recoveryTimer_ = clock().every(period, [this] { writeRecoverySnapshot("timer"); });
}

void AppStore::hardStopEverything() {
    engine_->hardStopPool(false);
    engine_->hardStopPool(true);
    engine_->setPaused(false);
    engine_->publishVoices();
    cancelSequenceTimers();
    setStackRunning(false);
}

void AppStore::restoreRecoveryFile(const std::filesystem::path& file) {
    auto bundle = ProjectDraft::readBundleFile(file);
    if (!bundle) {
        setStatusMessage("Could not read recovery file");
        return;
    }
    flushDraftNow();
    writeRecoverySnapshot("pre-restore");
    draftWriter_->post([] { ProjectDraft::stashCurrentAsPrevious(); });
    hardStopEverything();

    suppressDirty_ = true;
    setShow(std::move(bundle->show));
    // A snapshot of a show that was never saved must not inherit the open project as its save target.
    if (bundle->meta.projectPath)
        setSetURL(std::filesystem::path(*bundle->meta.projectPath));
    else
        setSetURL(std::nullopt);
    setIsDirty(true);
    setLastSavedAt(bundle->meta.lastSavedAt);
    suppressDirty_ = false;

    applySessionUI(bundle->meta.session);
    adoptOptionsFromShow();
    ensureStacksExist();
    resetHistory();
    flushDraftNow();
    writeRecoverySnapshot("post-restore");
    setShown(Sheet::showRecoveryBrowser, false);
    prefetchCurrentPage();
    refreshBroadcastWaveform();
    setStatusMessage("Restored recovery · " + bundle->meta.recoveryLabel.value_or(file.filename().string()));
}

} // namespace qv
