// The recovery browser's restore: the snapshot is read and decoded on the writer queue, after the
// snapshots asked for before; the show is put in place once it is back, after the questions of what
// sounds or was typed meanwhile.
#include <filesystem>

#include "engine/EngineFiring.h"
#include "engine/core/EngineClock.h"
#include "store/core/DraftWriter.h"
#include "store/core/StatusLine.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/ShowFiles.h"
#include "store/files/ShowRestores.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv {

void ShowRestores::readRecoveryEntries() {
    files_.onDraftWriter([this] {
        auto entries = std::make_shared<std::vector<ProjectDraft::RecoveryEntry>>(ProjectDraft::listRecoveryEntries());
        return [this, entries] {
            recoveryEntries_ = std::move(*entries);
            emit recoveryEntriesChanged();
        };
    });
}

namespace {

constexpr const char* kRestoreWhat =
    "Current work is snapshotted first. Restore replaces the board + stacks with this dated recovery file.";

ShowReplacement recoveryReplacement() {
    return {"restoring a recovery snapshot", "restore this recovery file", "Stop and Restore",
            "the recovery file was not restored", kRestoreWhat};
}

} // namespace

bool ShowRestores::confirmRecoveryRestore(LeaveAgreement& agreed) {
    const ShowReplacement replacement = recoveryReplacement();
    if (!files_.sheetsLetGo(replacement)) return false;
    // One question: while something sounds, the sound's, which says what the restore does too.
    if (!firing_.voices().empty()) return files_.confirmStopSound(replacement, agreed);
    StoreAlert alert{"Restore this recovery file?", kRestoreWhat, {"Restore", "Cancel"}, StoreAlert::Style::warning};
    return prompter_.alert(alert) == 0;
}

/// One read of a recovery file, shared with the writer queue.
struct ShowRestores::RecoveryRead {
    std::optional<ProjectDraft::Bundle> bundle;
    std::string why; // why the file was refused
    engine::WorkItemPtr watch;
};

void ShowRestores::restoreRecoveryFile(const std::filesystem::path& file, const LeaveAgreement& agreed) {
    // Read and decoded on the writer queue, after the snapshots asked for before; a newer restore drops the
    // answer of the one still reading, and one that does not come within kLoadAnswerBound is said.
    auto read = std::make_shared<RecoveryRead>();
    recoveryRead_ = read;
    files_.onDraftWriter([this, read, file, agreed] {
        read->bundle = ProjectDraft::readBundleFile(file, &read->why);
        return [this, read, file, agreed] {
            if (recoveryRead_ != read) return;
            recoveryRead_.reset();
            read->watch.reset();
            if (!read->bundle) {
                status_.set("Could not read recovery file: " + read->why);
                return;
            }
            // What sounds, or was typed, that was not agreed to before the read is asked about now.
            if (!files_.mayReplaceNow(recoveryReplacement(), agreed)) return;
            installRecovery(file, std::move(*read->bundle));
        };
    });
    // The watch holds the read weakly: the read holds the watch.
    const std::weak_ptr<RecoveryRead> watched = read;
    read->watch = clock_.after(double(ShowFileQueue::kLoadAnswerBound.count()) / 1000.0, [this, watched] {
        if (!recoveryRead_ || recoveryRead_ != watched.lock()) return;
        recoveryRead_.reset();
        status_.set("Recovery file not restored: the draft folder " + ProjectDraft::workingDraftPath().string() +
                    " did not answer");
    });
}

void ShowRestores::waitForRecoveryRestore() {
    if (!recoveryRead_) return;
    files_.draftWriter().waitUntilIdle();
    deliverPosted_();
}

void ShowRestores::installRecovery(const std::filesystem::path& file, ProjectDraft::Bundle restored) {
    auto bundle = std::make_optional(std::move(restored));
    files_.flushDraftNow();
    // The restore's own two snapshots are kept on top of the keep count, so they do not push out the
    // listed snapshots the operator may want to go back to next.
    files_.writeRecoverySnapshot("pre-restore", 1);
    files_.stashDraftAndStop();

    files_.showReplaced();
    files_.queue().showInstalled(); // a save still on its way belongs to the show set aside
    document_.setSuppressDirty(true);
    document_.setShow(std::move(bundle->show));
    // A snapshot of a show that was never saved must not inherit the open project as its save target.
    if (bundle->meta.projectPath)
        document_.setSetURL(std::filesystem::path(*bundle->meta.projectPath));
    else
        document_.setSetURL(std::nullopt);
    document_.setIsDirty(true);
    document_.setLastSavedAt(bundle->meta.lastSavedAt);
    document_.setSuppressDirty(false);

    files_.applySessionUI(bundle->meta.session);
    document_.adoptOptionsFromShow();
    files_.ensureStacksExist();
    document_.resetHistory();
    files_.flushDraftNow();
    files_.writeRecoverySnapshot("post-restore", 2);
    shell_.setShown(ShellState::Sheet::showRecoveryBrowser, false);
    playback_.prefetchCurrentPage();
    playback_.nowPlaying().refreshBroadcastWaveform();
    status_.set("Restored recovery · " + bundle->meta.recoveryLabel.value_or(file.filename().string()));
}

} // namespace qv
