// A QLab workspace imported as a new, unsaved show. The leave question, the draft flush and the
// "pre-qlab-import" snapshot come first on the main thread; the importer then reads the workspace, copies
// its media and reads durations on a worker of its own while the main loop goes on. Its outcome comes
// back as a queued call, and only then is the show replaced (or the failure said). The previous session
// is stashed only after a success: a failed import leaves the real previous one in place.
#include <QCoreApplication>
#include <QMetaObject>

#include "engine/core/SerialQueue.h"
#include "store/AppStore.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

/// The importer's outcome; an exception it lets through counts as an unreadable workspace, so the worker
/// never ends the program.
QLabImporter::Outcome runImporter(const QLabImporter::ImportFunction& importer, const fs::path& picked) {
    try {
        return importer(picked);
    } catch (...) {
    }
    return QLabImporter::Failure::of(QLabImporter::ImportError::unreadable);
}

std::string importedStatus(const QLabImporter::Result& r) {
    std::string status = "QLab · " + std::to_string(r.audioCueCount) + " audio · " + std::to_string(r.midiCueCount) +
                         " MIDI · " + std::to_string(r.videoCueCount) + " video · " +
                         std::to_string(r.lightCueCount) + " light · " + std::to_string(r.cueListNames.size()) +
                         " list(s)";
    if (!r.missingFiles.empty()) status += " · " + std::to_string(r.missingFiles.size()) + " missing file(s)";
    return status + " · Save As…";
}

} // namespace

void ShowFiles::presentImportQLabPanel() {
    if (!canImportQLab() || qlabImportRunning_) return;
    StoreFilePanel panel;
    panel.title = "Import a QLab workspace (.qlab5 / .qlab4) or project folder with audio/";
    panel.prompt = "Import";
    // Workspace files, packages and folders, and a workspace file that lost its extension: anything goes,
    // the importer tells what it cannot read.
    panel.allowFolders = true;
    if (auto chosen = store_.prompter().openFile(panel)) importQLabShow(*chosen);
}

void ShowFiles::importQLabShow(const fs::path& picked) {
    if (!canImportQLab() || qlabImportRunning_) return;
    const bool wasDirty = store_.document().isDirty();
    const auto savedAt = store_.document().lastSavedAt();
    if (!confirmLeaveCurrentShow("importing a QLab show")) return;
    // "Don't Save" let the show go as clean; should it stay after all, it is still unsaved.
    qlabRestoreDirty_ = wasDirty && !store_.document().isDirty() && store_.document().lastSavedAt() == savedAt;

    flushDraftNow();
    writeRecoverySnapshot("pre-qlab-import");

    if (!qlabWorker_) qlabWorker_ = std::make_unique<engine::SerialQueue>("quorvales.store.qlab-import");
    setQLabImportRunning(true);
    // The job holds its own copies; the group waits for it before it goes (~ShowFiles), so `this` outlives it.
    qlabWorker_->async([this, importer = qlabImporter_, picked] {
        QLabImporter::Outcome outcome = runImporter(importer, picked);
        QMetaObject::invokeMethod(
            this, [this, outcome = std::move(outcome)]() mutable { finishQLabImport(std::move(outcome)); },
            Qt::QueuedConnection);
    });
}

void ShowFiles::waitForQLabImport() {
    if (!qlabWorker_) return;
    qlabWorker_->waitUntilIdle();
    QCoreApplication::sendPostedEvents(this);
}

void ShowFiles::setQLabImportRunning(bool running) {
    assign(qlabImportRunning_, running, &ShowFiles::qlabImportRunningChanged);
}

void ShowFiles::finishQLabImport(QLabImporter::Outcome outcome) {
    // The progress goes before anything else is said, so the failure's alert is not under it.
    setQLabImportRunning(false);
    if (auto* failure = std::get_if<QLabImporter::Failure>(&outcome)) {
        if (qlabRestoreDirty_) store_.document().setIsDirty(true);
        qlabRestoreDirty_ = false;
        store_.shell().setStatusMessage("QLab import failed: " + failure->description);
        StoreAlert alert;
        alert.style = StoreAlert::Style::warning;
        alert.title = "Could not import QLab show";
        alert.message = failure->description;
        alert.buttons = {"OK"};
        store_.prompter().alert(alert);
        return;
    }
    qlabRestoreDirty_ = false;
    installImportedShow(std::get<QLabImporter::Result>(std::move(outcome)));
}

void ShowFiles::installImportedShow(QLabImporter::Result result) {
    // The draft may have moved on while the importer ran: the stash takes the show being replaced as it is.
    flushDraftNow();
    stashDraftAndStop();
    installReplacementShow(std::move(result.show), std::nullopt, true, std::nullopt);
    ensureStacksExist();

    const auto& stacks = store_.document().show().stacks;
    const Quorvale* first = stacks && !stacks->empty() ? &stacks->front() : nullptr;
    store_.stacks().setActiveStackId(first ? std::optional<Uuid>(first->id) : std::nullopt);
    store_.stacks().setSelectedStackStepId(first && !first->steps.empty() ? std::optional<Uuid>(first->steps.front().id)
                                                                          : std::nullopt);
    store_.stacks().setStackPlayhead(0);

    flushDraftNow();
    store_.playback().prefetchCurrentPage();
    store_.playback().refreshBroadcastWaveform();
    store_.shell().setStatusMessage(importedStatus(result));
    if (!result.missingFiles.empty() || !result.missingButtonIds.empty())
        store_.shell().setShown(ShellState::Sheet::showMissingMedia, true);
}

} // namespace qv
