#pragma once
// ShowRestores: the files group's restores (`files().restores()`): Restore Previous Session, which swaps the
// current show and the previous session, and the recovery browser's restore of a snapshot, with the list
// of snapshots it shows. Each reads and decodes its show on the writer queue; the questions and the swap
// follow on the main thread once it is back.
//
// Files: files/ShowRestores.cpp (the previous session), files/ShowRestoresRecovery.cpp (recovery files).
#include <QObject>

#include <functional>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "store/core/EngineFwd.h"
#include "store/core/StoreGroup.h"
#include "store/files/ShowReplacement.h"
#include "store/persistence/ProjectDraft.h"

namespace qv {

class StorePrompter;
class ShowDocument;
class ShellState;
class StatusLine;
class Playback;

class ShowFiles;

class ShowRestores final : public StoreGroup {
    Q_OBJECT

public:
    ShowRestores(const GroupBasics& basics, ShowDocument& document, ShellState& shell, Playback& playback,
                 ShowFiles& files);
    ~ShowRestores() override;

    /// How long Restore Previous Session waits for a stash still on its way to the draft folder.
    static constexpr std::chrono::milliseconds kRestoreWaitBound{1000};

    // ---- Restore Previous Session (files/ShowRestores.cpp)
    /// Swaps the current show and the previous session after a confirmation. The previous session is read
    /// and decoded on the writer queue (behind a stash still on its way); the question and the swap follow
    /// on the main thread once it is back. A draft folder that does not answer within kRestoreWaitBound is
    /// said so, and nothing is swapped. True when the read was asked for (false while one is on its way).
    bool restorePreviousSession();
    /// Blocks until the previous session asked for is read and its outcome in place (tests).
    void waitForPreviousSessionRead();
    /// Whether a previous session is on disk, as last found on the writer queue (the menus read it at
    /// every change of the show: never the disk).
    bool hasPreviousSession() const { return previousSession_; }

    // ---- Recovery files (files/ShowRestoresRecovery.cpp)
    /// The recovery browser's one question before a restore: "Restore this recovery file?", or while
    /// anything sounds the sound's question, which says what the restore does as well. True to restore.
    bool confirmRecoveryRestore(LeaveAgreement& agreed);
    /// Makes the snapshot stored in `file` the current show (what the operator agreed to in
    /// confirmRecoveryRestore is not asked again). The file is read and decoded on the writer queue; the
    /// show is put in place once it is back. A file that cannot be read changes nothing; a folder that does
    /// not answer within ShowFileQueue::kLoadAnswerBound is said so and its late answer dropped.
    void restoreRecoveryFile(const std::filesystem::path& file, const LeaveAgreement& agreed);
    void restoreRecoveryFile(const std::filesystem::path& file) { restoreRecoveryFile(file, LeaveAgreement{}); }
    /// Blocks until the recovery file asked for is read and put in place (tests).
    void waitForRecoveryRestore();
    /// Reads the recovery folder's snapshots on the writer queue, after the writes asked for before; once
    /// back on the main thread `recoveryEntries` holds them and `recoveryEntriesChanged` is emitted.
    void readRecoveryEntries();
    /// The snapshots as last read, newest first (empty before a read came back).
    const std::vector<ProjectDraft::RecoveryEntry>& recoveryEntries() const { return recoveryEntries_; }

signals:
    void previousSessionChanged();
    void recoveryEntriesChanged();

private:
    EngineFiring& firing_;
    engine::EngineClock& clock_;
    StorePrompter& prompter_;
    std::function<void()> deliverPosted_;
    ShowDocument& document_;
    ShellState& shell_;
    StatusLine& status_;
    Playback& playback_;

    friend class ShowFiles; // learns at start-up whether a previous session is on disk, and after each stash

    /// Learns on the writer queue whether a previous session is on disk (after the stashes asked for).
    void learnPreviousSession();
    /// The previous session read off the main thread, and what is done with it there: its questions, then
    /// the show put in place (once more asked about what sounds or was typed since `agreed`).
    struct PreviousRead;
    void previousSessionRead(PreviousRead& read);
    void installPreviousSession(ProjectDraft::RestoreResult loaded, const std::string& label,
                                const LeaveAgreement& agreed);
    struct RecoveryRead;
    void installRecovery(const std::filesystem::path& file, ProjectDraft::Bundle bundle);
    std::shared_ptr<RecoveryRead> recoveryRead_;
    std::shared_ptr<PreviousRead> previousRead_;
    bool previousSession_ = false;
    /// Restore Previous Session's questions, asked once its show is read (`label` names it).
    bool confirmRestorePreviousSession(const std::string& label,
                                       const std::shared_ptr<ProjectDraft::RestoreResult>& loaded,
                                       LeaveAgreement& agreed);
    std::vector<ProjectDraft::RecoveryEntry> recoveryEntries_;

    ShowFiles& files_;
};

} // namespace qv
