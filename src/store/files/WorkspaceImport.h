#pragma once
// WorkspaceImport: a QLab workspace imported as a new show, for the files group (`files().qlab()`). The
// importer runs off the main thread; its outcome comes back to the main thread, where ShowFiles puts the
// show in place after the questions of what changed meanwhile.
//
// Files: files/WorkspaceImport.cpp.
#include <QObject>

#include <filesystem>
#include <memory>

#include "platform/core/TaskControl.h"
#include "store/core/StoreGroup.h"
#include "store/files/QLabImport.h"
#include "store/files/ShowReplacement.h"

namespace qv {

class StorePrompter;
class ShowDocument;
class ShellState;
class StatusLine;
class Playback;
class CueStacks;

class ShowFiles;

class WorkspaceImport final : public StoreGroup {
    Q_OBJECT

public:
    /// `qlabImporter`: the workspace importer (AppStoreOptions::qlabImporter); none: no workspace import.
    WorkspaceImport(const GroupBasics& basics, ShowDocument& document, ShellState& shell, Playback& playback,
                    CueStacks& stacks, ShowFiles& files, QLabImporter::ImportFunction qlabImporter);
    /// The running importer is cancelled and waited for a moment, never longer (a disk that stopped
    /// answering must not hold up quitting); its outcome is dropped.
    ~WorkspaceImport() override;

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

signals:
    void qlabImportRunningChanged();
    void qlabImportProgressChanged();

private:
    StorePrompter& prompter_;
    ShowDocument& document_;
    ShellState& shell_;
    StatusLine& status_;
    Playback& playback_;
    CueStacks& stacks_;

    /// One import's state, shared with the thread that runs it.
    struct QLabImportJob;
    /// The importer's outcome, on the main thread.
    void finishQLabImport(const std::shared_ptr<QLabImportJob>& job, QLabImporter::Outcome outcome);
    void installImportedShow(QLabImporter::Result result);
    void setQLabImportRunning(bool running);
    void setQLabImportProgress(TaskProgress progress);
    /// The progress the importer's thread left in `job`, on the main thread.
    void takeQLabImportProgress(const std::shared_ptr<QLabImportJob>& job);
    void letGoOfQLabImport();

    ShowFiles& files_;
    QLabImporter::ImportFunction qlabImporter_;
    /// The last import started; its work, on the detached pool, tells the job when it ends.
    std::shared_ptr<QLabImportJob> qlabJob_;
    bool qlabImportRunning_ = false;
    TaskProgress qlabImportProgress_;
    /// What the operator agreed to before the running import: asked about again when its show comes in,
    /// and its "Don't Save" taken back when the import fails or is called off.
    LeaveAgreement qlabAgreement_;
    /// The running import's questions.
    ShowReplacement qlabReplacement_;
};

} // namespace qv
