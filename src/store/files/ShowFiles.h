#pragma once
// ShowFiles: the show on disk. Replacing the show (new show, the questions before another comes in), the
// working draft and recovery snapshots, start-up healing and hydration of a show just put in place, the
// start notice (a data folder or stock pack folder that takes no files), the stock sound pack, demo
// factory and default show. Its parts, each in its own header: the open and save queues (queue()), the
// project sheet and media collection (project()), the recent projects (recent()), Restore Previous Session
// and the recovery restore (restores()), and the QLab workspace import (qlab()).
//
// Files: files/ShowFilesNewShow.cpp, files/ShowFilesDraft.cpp (draft, recovery and the start notice),
// files/ShowFilesHealing.cpp (healing). On the border: applySessionUI writes other groups' state; it is a
// start-up step and stays with the healing.
#include <QObject>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/ShowSet.h"
#include "platform/core/Date.h"
#include "store/core/EngineFwd.h"
#include "store/core/StoreGroup.h"
#include "store/demo/DefaultShow.h"
#include "store/demo/DemoFactory.h"
#include "store/demo/StockSFX.h"
#include "store/files/QLabImport.h"
#include "store/files/ShowReplacement.h"
#include "store/media/MediaIntegrity.h"
#include "store/persistence/ProjectDraft.h"

namespace qv {

class StorePrompter;
class ShowDocument;
class ShellState;
class StatusLine;
class ViewPrefs;
class Playback;
class CueStacks;
class MediaOps;

class DraftWriter;
class ProjectSave;
class RecentProjects;
class ShowRestores;
class ShowFileQueue;
class WorkspaceImport;

class ShowFiles final : public StoreGroup {
    Q_OBJECT

public:
    /// `qlabImporter`: the workspace importer (AppStoreOptions::qlabImporter); none: no workspace import.
    ShowFiles(const GroupBasics& basics, ShowDocument& document, ShellState& shell, ViewPrefs& view, Playback& playback,
              CueStacks& stacks, MediaOps& media, QLabImporter::ImportFunction qlabImporter = {});
    ~ShowFiles() override;

    static constexpr double kDraftDebounce = 0.75;
    /// How long quitting waits for the saves, and then for the draft and snapshot writes, still to do (a
    /// disk that does not answer must not keep the program from ending).
    static constexpr std::chrono::milliseconds kQuitWriteBound{3000};
    /// How long the last writes of a quit (the saves still on their way, then the draft and the "quit"
    /// snapshot) may take together: the process ends soon after, whatever the disks do.
    static constexpr std::chrono::milliseconds kLastWritesBound{1200};

    // ---- Replacing the show (files/ShowFilesNewShow.cpp)
    using Replacement = ShowReplacement;
    using LeaveAgreement = qv::LeaveAgreement;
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
    /// A blank show, or the demo show rebuilt from the stock pack.
    void newShow(bool demo);
    /// True when the application may quit now. A save in flight, or the one asked for here, is waited for
    /// at most kQuitWriteBound.
    bool confirmSaveBeforeQuit();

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
    const std::optional<Date>& lastRecoveryAt() const { return lastRecoveryAt_; }
    /// The file of the last snapshot written.
    const std::optional<std::filesystem::path>& lastRecoveryFile() const { return lastRecoveryFile_; }
    /// Blocks until every save, draft, snapshot and stash write asked for so far is on disk (tests).
    void waitForDraftWrites();
    /// Quitting: waits at most half of `bound` for the saves, then what is left of it for the draft writes
    /// asked for; past it the rest is given up (and said on standard output) so the program can end. True
    /// when everything was written.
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
    /// The stacks' own (CueStacks::ensureStacksExist), for the callers that hold the files.
    void ensureStacksExist();
    /// True when the file has audible sound after `after` seconds (up to 2 s read).
    static bool fileHasEnergy(double after, const std::string& path, double fileDur);

    // ---- The open and save queues (files/ShowFileQueue.h)
    ShowFileQueue& queue() { return *queue_; }

    // ---- Recent projects (files/RecentProjects.h)
    RecentProjects& recent() { return *recent_; }
    const RecentProjects& recent() const { return *recent_; }

    // ---- The project sheet and media collection (files/ProjectSave.h)
    ProjectSave& project() { return *project_; }
    const ProjectSave& project() const { return *project_; }

    // ---- Restore Previous Session and the recovery browser's restore (files/ShowRestores.h)
    ShowRestores& restores() { return *restores_; }
    const ShowRestores& restores() const { return *restores_; }

    // ---- The QLab workspace import (files/WorkspaceImport.h)
    WorkspaceImport& qlab() { return *qlab_; }

    // ---- Used by the other groups and the facade
    /// Unsaved work in a working draft about to be discarded: kept as a recovery snapshot and as the
    /// previous session, on the draft queue (ahead of any draft written after; nothing waits for it).
    void keepWorkingDraftAside(const std::string& reason);

signals:
    void lastRecoveryAtChanged();
    /// The show is about to be replaced whole (an open, a new show, a restore).
    void showReplacing();

private:
    EngineFiring& firing_;
    engine::EngineClock& clock_;
    StorePrompter& prompter_;
    std::function<void()> deliverPosted_;
    ShowDocument& document_;
    ShellState& shell_;
    StatusLine& status_;
    ViewPrefs& view_;
    Playback& playback_;
    CueStacks& stacks_;

    friend class ProjectSave;
    friend class RecentProjects;
    friend class ShowRestores;
    friend class ShowFileQueue;
    friend class WorkspaceImport;
    std::unique_ptr<ShowFileQueue> queue_;
    std::unique_ptr<ProjectSave> project_;
    std::unique_ptr<RecentProjects> recent_;
    std::unique_ptr<ShowRestores> restores_;
    std::unique_ptr<WorkspaceImport> qlab_;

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
    /// The answer to a save question whose buttons are save, don't save, cancel: saves (a show without a
    /// file goes to the project sheet, which ends the question) and runs `retry` once it is written, or
    /// lets the show go as clean; true to go on with what asked now.
    bool actOnSaveAnswer(int answer, bool copyMedia, std::function<void()> retry);
    /// Runs `work` on the writer queue, after what was posted before; the finish it returns runs on the main
    /// thread while the group lives.
    void onDraftWriter(std::function<std::function<void()>()> work);
    /// The open sheets' own questions about typed changes before the show goes; false (a Cancel) says
    /// "Kept editing: <dropped>".
    bool sheetsLetGo(const Replacement& replacement);
    /// A replacement called off after what was agreed for it: a show whose changes were let go is unsaved
    /// again, unless it was saved or edited since.
    void takeBackLetGo(const LeaveAgreement& agreed);
    /// Just before another show is put in place: the sheets that show this one close without asking
    /// (their questions came before), the project sheet is answered Cancel and a MIDI learn ends.
    void showReplaced();
};

} // namespace qv
