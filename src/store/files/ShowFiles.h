#pragma once
// ShowFiles: the show on disk. Opening, saving and replacing show documents, the project sheet and the
// project's media, the previous session, the working draft and recovery snapshots, start-up healing and
// hydration of a show just put in place, the start notice (a data folder or stock pack folder that takes
// no files), the stock sound pack, demo factory and default show, and the import of a QLab workspace as a
// new show.
//
// Files: files/ShowFilesDocuments.cpp, files/ShowFilesNewShow.cpp, files/ShowFilesProjectSave.cpp,
// files/ShowFilesPreviousSession.cpp, files/ShowFilesQLabImport.cpp, files/ShowFilesDraft.cpp (draft,
// recovery and the start notice), files/ShowFilesHealing.cpp (healing).
// On the border: applySessionUI and ensureStacksExist write other groups' state; they are start-up steps
// and stay with the healing.
#include <QObject>

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/ShowSet.h"
#include "platform/core/Date.h"
#include "platform/core/TaskControl.h"
#include "store/core/EngineFwd.h"
#include "store/core/StoreGroup.h"
#include "store/demo/DefaultShow.h"
#include "store/demo/DemoFactory.h"
#include "store/demo/StockSFX.h"
#include "store/files/QLabImport.h"
#include "store/files/SaveProject.h"
#include "store/media/MediaIntegrity.h"
#include "store/persistence/ProjectDraft.h"
#include "store/persistence/ProjectPackage.h"

namespace qv {

class BackgroundTask;
class DraftWriter;
class MediaChecks;

class ShowFiles final : public StoreGroup {
    Q_OBJECT

public:
    /// `qlabImporter`: the workspace importer (AppStoreOptions::qlabImporter); none: no workspace import.
    ShowFiles(AppStore& store, Settings& settings, QLabImporter::ImportFunction qlabImporter = {});
    ~ShowFiles() override;

    static constexpr double kDraftDebounce = 0.75;
    /// How long quitting waits for the saves, and then for the draft and snapshot writes, still to do (a
    /// disk that does not answer must not keep the program from ending).
    static constexpr std::chrono::milliseconds kQuitWriteBound{3000};
    /// How long Restore Previous Session waits for a stash still on its way to the draft folder.
    static constexpr std::chrono::milliseconds kRestoreWaitBound{1000};

    // ---- Replacing the show (files/ShowFilesNewShow.cpp)
    /// What a replacement of the show is called in its questions: `action` in the save question ("opening
    /// another show"), `replacing` in the question while something sounds ("open “Game Day”"), the button
    /// that stops the sound and goes on ("Stop and Open"), and what is said when it is called off ("“Game
    /// Day” was not opened"). `detail`, when given, opens the text of the question while something sounds.
    struct Replacement {
        std::string action;
        std::string replacing;
        std::string goOn;
        std::string dropped;
        std::string detail;
    };
    /// What the operator agreed to for one replacement of the show: the voices sounding when asked are to
    /// stop (a voice started since is asked about again), and the show's unsaved changes may go (Don't Save).
    struct LeaveAgreement {
        /// Each voice by its slot and the moment it started.
        std::set<std::pair<Uuid, Date>> stopping;
        bool unsavedLetGo = false;
        /// The show's last save when its changes were let go: a save since keeps it clean.
        std::optional<Date> savedAt;
    };

    // ---- Show and services
    /// The stock sound pack (installed at start-up) and the demo show built from it.
    StockSFX& stockSounds() { return stock_; }
    DemoFactory& demoFactory() { return demoFactory_; }
    /// The default show document the start show falls back to.
    DefaultShow& defaultShow() { return defaultShow_; }

    // ---- Working draft and recovery (files/ShowFilesDraft.cpp)
    /// Writes both draft files from the show as it is now (the write runs on the store's writer queue);
    /// nothing when the show and its record are as the last write had them.
    void flushDraftNow();
    /// A flush 0.75 s after the last request.
    void scheduleDraftAutosave();
    ProjectDraft::SessionUI currentSessionUI() const;
    /// Writes one snapshot after a draft flush. The write runs on the writer queue; once it is on disk
    /// `lastRecoveryAt` and `lastRecoveryFile` say so (a failure is logged). Only the operator's own
    /// ("manual") snapshot is written of a show unchanged since the last snapshot.
    void writeRecoverySnapshot(const std::string& reason);
    /// The same, pruning the folder to `extraKept` snapshots more than the keep count.
    void writeRecoverySnapshot(const std::string& reason, int extraKept);
    void startRecoveryTimer();
    /// Makes the snapshot stored in `file` the current show (what the operator agreed to in
    /// confirmRecoveryRestore is not asked again). The file is read and decoded on the writer queue; the
    /// show is put in place once it is back. A file that cannot be read changes nothing; a folder that does
    /// not answer within kLoadAnswerBound is said so and its late answer dropped.
    void restoreRecoveryFile(const std::filesystem::path& file, const LeaveAgreement& agreed);
    void restoreRecoveryFile(const std::filesystem::path& file) { restoreRecoveryFile(file, LeaveAgreement{}); }
    /// Blocks until the recovery file asked for is read and put in place (tests).
    void waitForRecoveryRestore();
    const std::optional<Date>& lastRecoveryAt() const { return lastRecoveryAt_; }
    /// The file of the last snapshot written.
    const std::optional<std::filesystem::path>& lastRecoveryFile() const { return lastRecoveryFile_; }
    /// Reads the recovery folder's snapshots on the writer queue, after the writes asked for before; once
    /// back on the main thread `recoveryEntries` holds them and `recoveryEntriesChanged` is emitted.
    void readRecoveryEntries();
    /// The snapshots as last read, newest first (empty before a read came back).
    const std::vector<ProjectDraft::RecoveryEntry>& recoveryEntries() const { return recoveryEntries_; }
    /// Blocks until every save, draft, snapshot and stash write asked for so far is on disk (tests).
    void waitForDraftWrites();
    /// Quitting: waits at most `bound` for the saves, then as long for the draft writes asked for; past it
    /// the rest is given up (and said on standard output) so the program can end. True when everything
    /// was written.
    bool finishDraftWritesWithin(std::chrono::milliseconds bound);
    /// The writer queue (tests hold it to see what the main thread leaves to it).
    DraftWriter& draftWriter() { return *draftWriter_; }
    /// Start-up: the working draft on disk holds the current show with this record, so neither it nor a
    /// snapshot (the timer's, the quit's) is written until one of them changes: the draft keeps it.
    void draftIsOnDisk(const ProjectDraft::Meta& meta);

    // ---- Start-up notice (files/ShowFilesDraft.cpp)
    /// What the start-up found that the operator must know and a later status would hide: the data folder
    /// or the stock pack's folder takes no files. Nothing when all is well.
    const std::optional<std::string>& startNotice() const { return startNotice_; }
    /// Before anything is written at start-up: a data folder that takes no files is found once, here, and
    /// the draft, recovery, recent list and stock pack then fail quietly (the show runs from memory).
    void probeDataFolder();
    /// Once the start show is in place: the start notice, if any, goes on the status line.
    void sayStartNotice();

    // ---- Start-up healing and hydration (files/ShowFilesHealing.cpp)
    void applyWorkspaceFromShowOrDefault();
    void applySessionUI(const std::optional<ProjectDraft::SessionUI>& ui);
    /// Repairs moved media paths; returns the number of pads changed.
    int healMediaPaths(bool announce);
    /// `clipPathsResolved`: the show was read off the main thread with its clip paths made absolute there.
    void hydrateMiniDawFromShow(bool clipPathsResolved = false);
    void ensureWorkingBoardSelection();
    /// Repairs durations and mark-outs of stock-pack pads that no longer fit their files.
    int healTruncatedStockMarks();
    void ensureStacksExist();
    /// True when the file has audible sound after `after` seconds (up to 2 s read).
    static bool fileHasEnergy(double after, const std::string& path, double fileDur);

    // ---- files/ShowFilesProjectSave.cpp, files/ShowFilesPreviousSession.cpp)
    /// The open panel (show documents, the legacy set files, JSON); the chosen file goes to openDocument.
    void presentOpenPanel();
    /// Opens a show document named by a path (the open panel, the command line, the file manager): only a
    /// file of a type the open panel offers; a relative path is taken from the working folder.
    void openDocument(const std::filesystem::path& path, std::function<void()> said = {});
    /// The document named on the command line. When it is the very file whose unsaved changes the start
    /// restored from the working draft, the draft is that show as it was left: it stays, nothing is asked,
    /// and the status says so. Any other file goes to openDocument.
    void openDocumentAtLaunch(const std::filesystem::path& path, std::function<void()> said = {});
    /// Makes the file the current show after the leave confirmation. The file is read and decoded, and its
    /// paths and Audio Editor sidecar looked up, off the main thread first ("Opening NAME…"): a file that
    /// cannot be opened changes nothing (playback, draft, previous session stay as they are), and neither
    /// does a disk that does not answer within kLoadAnswerBound (said so; its late answer is dropped). A
    /// new open drops the answer of the one still reading. `said` runs once the outcome is on the status
    /// line (not for an open that a newer one replaced).
    void loadSet(const std::filesystem::path& file, std::function<void()> said = {});
    /// How long an open may wait on the disk before the operator is told it does not answer.
    static constexpr std::chrono::milliseconds kLoadAnswerBound{10000};
    /// Blocks until the open reading its file has come back and its outcome is in place (tests, benchmarks).
    void waitForLoad();
    /// Tests: runs on the reading thread before every open reads its file; one that waits plays a disk
    /// that stopped answering.
    void setLoadReadHoldForTesting(std::function<void()> hold) { loadReadHold_ = std::move(hold); }
    /// What a save says back on the main thread: true when the file is written.
    using SaveDone = std::function<void(bool saved)>;
    /// Saves the show to `url` (else to the show's file). The main thread takes a copy of the show and of
    /// the Audio Editor session and returns at once ("Saving NAME…"); the folder, the editor's media, its
    /// sidecar and the atomic write of the document run on the save queue, behind any save still running.
    /// Once written, the show is marked clean unless it was edited meanwhile, and "Saved NAME" is said. With
    /// `copyMedia` the outside media are then copied into the project off the main thread (as a
    /// collection, with its progress and Cancel) and the file written again with their new paths once they
    /// are in; the status says what was copied and what was left out. On failure the old file stays, the
    /// show stays dirty and "Save failed: …" names what failed; a disk that does not answer within
    /// kSaveAnswerBound is said so. `done` gets the outcome (false past the bound), unless another show was
    /// put in place meanwhile. False, with nothing started, when there is no file to save to.
    bool saveSet(std::optional<std::filesystem::path> url, bool copyMedia, SaveDone done = {});
    /// Names the show after the file, then saves there.
    bool saveSetAs(const std::filesystem::path& url, bool copyMedia, SaveDone done = {});
    /// How long a save may wait on the disk before the operator is told it does not answer.
    static constexpr std::chrono::milliseconds kSaveAnswerBound{10000};
    /// True while a save asked for has not come back.
    bool saveRunning() const { return !saves_.empty(); }
    /// Blocks until every save asked for so far is written and its outcome applied (tests, benchmarks).
    void waitForSaves();
    /// The save queue (tests hold it to see what the main thread leaves to it).
    DraftWriter& saveWriter() { return *saveWriter_; }
    /// Copies the Audio Editor session's outside clips into the project and writes its sidecar on the
    /// save queue; the session and the show's copy of it take the copies' paths once they are in, where
    /// each is still as it was.
    void collectMiniDawMediaInBackground(const MiniDawSession& session);
    /// Opens the project sheet (Save As without a file, else Save); the write happens when it finishes.
    bool presentSavePanel();
    // ---- Recent projects (files/ShowFilesRecent.cpp)
    /// The recent project files, most recent first, at most 8, as last known: the list is read on the
    /// writer queue and each file is looked for off the main thread (one share at a time, with a
    /// deadline). One found gone is left out; one whose share has not answered is listed. The menu reads
    /// it at every opening: never the disk.
    std::vector<std::filesystem::path> recentProjectURLs() const;
    /// Puts the document first in the recent list. The write runs on the writer queue; the entries last
    /// found gone leave the list, nothing else is asked of the disk.
    void rememberRecent(const std::filesystem::path& document);
    /// Reads the recent list again on the writer queue (start-up).
    void readRecentProjects();
    /// Blocks until the recent list's writes and looks asked for are in, late answers too (tests).
    void waitForRecentProjects();
    /// True when the show may be replaced now: the open sheets let it go (each asks its own question about
    /// typed changes), it is clean or the operator chose not to save, and it is silent or the operator chose
    /// to stop what sounds (asked whatever the show's state; Keep Playing, the default, leaves everything as
    /// it is). Save starts the save and gives false; once it is written, `retry` runs (the operation asks
    /// again if need be). `agreed` holds what the operator agreed to.
    bool confirmLeaveCurrentShow(const Replacement& replacement, std::function<void()> retry, LeaveAgreement& agreed);
    /// While anything sounds that `agreed` does not hold: "N cues are playing. Stop them and <replacing>?",
    /// Keep Playing the default (and the answer of Escape), which says "Kept playing: <dropped>". True when
    /// nothing such sounds or the operator chose to stop; `agreed` then holds every voice sounding now.
    bool confirmStopSound(const Replacement& replacement, LeaveAgreement& agreed);
    /// The moment the show is replaced, however long after the questions: the open sheets' own questions
    /// about typed changes, then the sound's question if anything sounds that `agreed` does not hold (a cue
    /// fired while an import or a save ran). False: the replacement is called off, the show stays as it was
    /// (unsaved again if its changes were let go for it) and the status says so.
    bool mayReplaceNow(const Replacement& replacement, const LeaveAgreement& agreed);
    /// The recovery browser's one question before a restore: "Restore this recovery file?", or while
    /// anything sounds the sound's question, which says what the restore does as well. True to restore.
    bool confirmRecoveryRestore(LeaveAgreement& agreed);
    /// A blank show, or the demo show rebuilt from the stock pack.
    void newShow(bool demo);
    /// True when the application may quit now. A save in flight, or the one asked for here, is waited for
    /// at most kQuitWriteBound.
    bool confirmSaveBeforeQuit();
    /// Fills the project sheet for `purpose` and shows it.
    void openSaveProjectSheet(SaveProjectPurpose purpose);
    /// The sheet's answer (called once per sheet).
    void finishSaveProject(const SaveProjectSheetResult& result);
    /// The open sheet's content; kept one event-loop turn after the sheet closed.
    const std::optional<SaveProjectModel>& saveProjectModel() const { return saveProjectModel_; }
    // The open sheet's controls. Each changes one choice of the open sheet (nothing without one) and
    // announces saveProjectModelChanged; all but the name are also remembered at once as the default for
    // the next sheet, whatever the sheet's outcome.
    /// The name as typed; only a save uses it (cleaned), so nothing is remembered.
    void setSaveProjectName(const std::string& name);
    void setSaveProjectMediaMode(ProjectMediaMode mode);
    void setSaveProjectCreateFolder(bool on);
    void setSaveProjectShowOnNewBlank(bool on);
    /// Remembered as a plain path, never a URL.
    void setSaveProjectParentDirectory(const std::filesystem::path& folder);
    /// Asks for the projects folder in a folder panel that starts at the sheet's folder; a chosen one
    /// becomes the sheet's folder and the remembered default.
    void pickSaveProjectLocation();
    /// The sheet's lines about the show's media (pads with audio, stock sounds, outside, in the project,
    /// missing, unplayable) from its inventory. The sheet opens with `kCountingMedia` in their place; they
    /// come in when the inventory, run off the main thread, is back.
    static std::string mediaSaveSummary(const std::vector<ProjectPackage::MediaEntry>& entries);
    static constexpr const char* kCountingMedia = "Counting media…";
    /// The inventory of the show and file as they are now, to be run later on any thread: one row per pad
    /// with media, in show order, with where its file was found (in the project's "Media" folder, outside
    /// it, or nowhere: a path that leads out of the project counts as missing) and why a file found cannot
    /// be played. It asks the disk about every file, so it runs off the main thread.
    std::function<std::vector<ProjectPackage::MediaEntry>()> projectMediaInventoryWork() const;
    /// Tests: what every inventory asks about a file found (by default whether it plays); a probe that
    /// waits plays a mount that stopped answering.
    void setMediaProbeForTesting(ProjectPackage::MediaResolver probe) { mediaProbe_ = std::move(probe); }
    /// Copies the show's outside media into its project after the question, then saves. The copies run
    /// off the main thread (their progress in `collectProgress`); the show changes, pad by pad where each
    /// still holds the path it had, and is saved once they are back, and the status tells the outcome
    /// file by file. The outside files are counted off the main thread before the question (the count is
    /// part of the collection in flight, with its Cancel). True when a collection started.
    bool collectProjectMedia();
    /// The collection in flight: bytes copied of the whole, and the file being copied.
    const TaskProgress& collectProgress() const { return collectProgress_; }
    /// Stops the collection in flight: the copy under way is dropped, the pads not yet done stay as they
    /// were, those done point at their copies.
    void cancelCollect();
    /// Blocks until the collection in flight has ended and its outcome is in place (tests, benchmarks).
    void waitForCollect();
    /// Shows the project's "Media" folder in the file manager.
    void revealProjectMediaFolder();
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

    // ---- QLab workspace import (files/ShowFilesQLabImport.cpp)
    /// True when the store was given an importer.
    bool canImportQLab() const { return bool(qlabImporter_); }
    /// True from the moment the importer is started until its outcome has been applied or it was
    /// cancelled.
    bool qlabImportRunning() const { return qlabImportRunning_; }
    /// While an import runs: the cue it is at (`done`) of how many (`total`, 0 while the workspace is
    /// read) and the media file it copies (`label`, empty between copies). Inactive otherwise.
    const TaskProgress& qlabImportProgress() const { return qlabImportProgress_; }
    /// The open panel for a workspace file, package or folder; the one chosen goes to importQLabShow.
    /// Nothing without an importer or while an import runs.
    void presentImportQLabPanel();
    /// Replaces the show with the one imported from `picked`, after the leave question, a draft flush and
    /// the "pre-qlab-import" snapshot. The importer runs on a worker thread while the main loop goes on;
    /// the show is replaced, or the failure said, once its outcome is back on the main thread. The
    /// previous session is stashed only when the import succeeded. Nothing without an importer or while
    /// an import runs.
    void importQLabShow(const std::filesystem::path& picked);
    /// Stops the running import: the importer is told to stop and its outcome will be dropped; the show,
    /// the working draft and the previous session stay as they are, and the status says so. Nothing
    /// when no import runs.
    void cancelQLabImport();
    /// Blocks until the running importer has returned, then applies its outcome (tests).
    void waitForQLabImport();

    // ---- Used by the other groups and the facade
    /// Unsaved work in a working draft about to be discarded: kept as a recovery snapshot and as the
    /// previous session (waits for the writes).
    void keepWorkingDraftAside(const std::string& reason);

signals:
    void previousSessionChanged();
    void recentProjectsChanged();
    void lastRecoveryAtChanged();
    void recoveryEntriesChanged();
    void saveProjectModelChanged();
    void qlabImportRunningChanged();
    void qlabImportProgressChanged();
    void collectProgressChanged();

private:
    // ---- Draft (files/ShowFilesDraft.cpp)
    ProjectDraft::Meta draftMeta(const Date& now) const;
    void hardStopEverything();

    // ---- Healing (files/ShowFilesHealing.cpp)
    /// The open project's own look-up of a stored media path (none without a project file).
    MediaIntegrity::ProjectLookup projectLookup() const;
    static MediaIntegrity::ProjectLookup projectLookupFor(const std::filesystem::path& document);

    // ---- Services
    StockSFX stock_;
    DemoFactory demoFactory_{stock_};
    DefaultShow defaultShow_;

    // ---- Timers, links and recovery
    engine::WorkItemPtr draftTimer_;
    engine::WorkItemPtr recoveryTimer_;
    std::unique_ptr<DraftWriter> draftWriter_;
    std::optional<Date> lastRecoveryAt_;
    std::optional<std::filesystem::path> lastRecoveryFile_;
    std::vector<ProjectDraft::RecoveryEntry> recoveryEntries_;
    /// A show and its record as a write was last asked for (the record's date does not count): an unchanged
    /// pair is not written again.
    struct WrittenContent {
        std::shared_ptr<const ShowSet> show;
        ProjectDraft::Meta meta;
        bool same(const std::shared_ptr<const ShowSet>& otherShow, ProjectDraft::Meta otherMeta) const {
            otherMeta.lastDraftAt = meta.lastDraftAt;
            return show == otherShow && meta == otherMeta;
        }
    };
    std::optional<WrittenContent> draftWritten_;
    std::optional<WrittenContent> snapshotWritten_;
    bool draftFailing_ = false; // the last working-draft write failed
    std::optional<std::string> startNotice_;

    // ---- Show files and project folders (files/)
    /// Before a show is replaced: draft flushed, a snapshot with `snapshotReason` (none: no snapshot),
    /// the draft stashed as the previous session, every voice and stack stopped.
    void setAsideCurrentShow(const std::optional<std::string>& snapshotReason);
    /// Its second half: the draft on disk stashed as the previous session, every voice and stack stopped.
    void stashDraftAndStop();
    /// Puts a replacement show in place without history or dirty marking, and empties the history.
    /// The sheets that showed the show replaced close first (showReplaced).
    void installReplacementShow(ShowSet show, std::optional<std::filesystem::path> url, bool dirty,
                                std::optional<Date> lastSaved);
    /// "Replace existing project?" for a target other than the show's own file that exists; true to go on.
    bool confirmReplaceProject(const std::filesystem::path& target);
    /// The answer to a save question whose buttons are save, don't save, cancel: saves (a show without a
    /// file goes to the project sheet, which ends the question) and runs `retry` once it is written, or
    /// lets the show go as clean; true to go on with what asked now.
    bool actOnSaveAnswer(int answer, bool copyMedia, std::function<void()> retry);
    /// Runs `work` on the writer queue, after what was posted before; the finish it returns runs on the main
    /// thread while the group lives.
    void onDraftWriter(std::function<std::function<void()>()> work);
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
    /// The recent list as last read, and what is known of its files.
    void takeRecentList(std::vector<std::string> list);
    std::vector<std::string> recentList_;
    std::unique_ptr<MediaChecks> recentChecks_;
    /// The quit's save: waited for at most kQuitWriteBound; true when written.
    bool saveBeforeQuit(const std::optional<std::filesystem::path>& target);
    /// Restore Previous Session's questions, asked once its show is read (`label` names it).
    bool confirmRestorePreviousSession(const std::string& label,
                                       const std::shared_ptr<ProjectDraft::RestoreResult>& loaded,
                                       LeaveAgreement& agreed);
    /// The open sheets' own questions about typed changes before the show goes; false (a Cancel) says
    /// "Kept editing: <dropped>".
    bool sheetsLetGo(const Replacement& replacement);
    /// A replacement called off after what was agreed for it: a show whose changes were let go is unsaved
    /// again, unless it was saved or edited since.
    void takeBackLetGo(const LeaveAgreement& agreed);
    /// Just before another show is put in place: the sheets that show this one close without asking
    /// (their questions came before), the project sheet is answered Cancel and a MIDI learn ends.
    void showReplaced();
    std::optional<SaveProjectModel> saveProjectModel_;
    /// The collection's outcome, on the main thread: `before` is the show it started from, `collected` the
    /// same show with the new paths.
    void finishCollect(const std::filesystem::path& document, int external, bool saving, const ShowSet& before,
                       const ShowSet& collected, const ProjectPackage::CollectResult& result);
    /// Starts the copies into `document`'s project off the main thread; `saving`: for a save that has just
    /// written the file, which is written again with the copies' paths once they are in; `cancelled`: the
    /// operator cancelled before the copies began, so none is made and the status says what was left.
    void startCollect(const std::filesystem::path& document, int external, bool saving, bool cancelled = false);
    void setCollectProgress(TaskProgress progress);
    /// After the count of a collection's outside files: the question, then the copies.
    void collectCounted(const std::filesystem::path& document, int external);
    /// Counts the show's media off the main thread for the open project sheet's summary.
    void countSaveSheetMedia();
    TaskProgress collectProgress_;
    std::unique_ptr<BackgroundTask> collect_;
    // One per sheet opened and per show loaded: a new one drops the answer of the one before.
    std::unique_ptr<BackgroundTask> saveSheetCount_;
    std::unique_ptr<BackgroundTask> loadCount_;
    ProjectPackage::MediaResolver mediaProbe_ = MediaIntegrity::unplayableReason;

    // ---- Opening a show (files/ShowFilesDocuments.cpp)
    /// A document as read off the main thread, and what reads it.
    struct LoadedDocument;
    static LoadedDocument readDocument(const std::filesystem::path& file, const ProjectPackage::MediaResolver& resolve);
    /// The read's outcome, on the main thread: the leave question, then the show put in place and said.
    /// `before`: the status the open found, back if the question is cancelled.
    void installLoadedDocument(const std::filesystem::path& file, LoadedDocument read,
                               const std::function<void()>& said, const std::string& before);
    /// The open reading its file (one per open: a new one drops the answer of the one before).
    std::unique_ptr<BackgroundTask> load_;
    /// Past kLoadAnswerBound: the read is dropped and the disk said not to answer.
    engine::WorkItemPtr loadAnswerWatch_;
    std::function<void()> loadReadHold_;

    // ---- Project saves (files/ShowFilesDocuments.cpp)
    /// One save: what the main thread took, and what the save queue brings back.
    struct SaveJob;
    /// The outcomes of the saves that have come back, in order, on the main thread.
    void finishSaves();
    void finishSave(SaveJob& job);
    /// Past kSaveAnswerBound: the operator is told the disk does not answer.
    void sayDiskNotAnswering(SaveJob& job);
    std::unique_ptr<DraftWriter> saveWriter_;
    /// The saves asked for and not yet back, oldest first.
    std::deque<std::shared_ptr<SaveJob>> saves_;
    /// Counts the shows put in place: a save that comes back to another show leaves it alone.
    std::uint64_t showsInstalled_ = 0;

    // ---- QLab workspace import (files/ShowFilesQLabImport.cpp)
    /// One import's state, shared with the thread that runs it.
    struct QLabImportJob;
    /// The importer's outcome, on the main thread.
    void finishQLabImport(const std::shared_ptr<QLabImportJob>& job, QLabImporter::Outcome outcome);
    void installImportedShow(QLabImporter::Result result);
    void setQLabImportRunning(bool running);
    void setQLabImportProgress(TaskProgress progress);
    /// The progress the importer's thread left in `job`, on the main thread.
    void takeQLabImportProgress(const std::shared_ptr<QLabImportJob>& job);
    /// Before the group goes: the running importer is cancelled and waited for a moment, never longer (a
    /// disk that stopped answering must not hold up quitting); its outcome is dropped.
    void letGoOfQLabImport();
    QLabImporter::ImportFunction qlabImporter_;
    /// The last import started; its work, on the detached pool, tells the job when it ends.
    std::shared_ptr<QLabImportJob> qlabJob_;
    bool qlabImportRunning_ = false;
    TaskProgress qlabImportProgress_;
    /// What the operator agreed to before the running import: asked about again when its show comes in,
    /// and its "Don't Save" taken back when the import fails or is called off.
    LeaveAgreement qlabAgreement_;
    /// The running import's questions.
    Replacement qlabReplacement_;
};

} // namespace qv
