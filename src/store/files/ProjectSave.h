#pragma once
// ProjectSave: the files group's project sheet and media collection (`files().project()`). It fills the
// sheet, acts on its answer (the save goes to the save queue), counts the show's media for it, and copies
// a project's outside media into its "Media" folder off the main thread, with progress and Cancel.
//
// Files: files/ProjectSave.cpp.
#include <QObject>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/TaskControl.h"
#include "store/core/StoreGroup.h"
#include "store/files/SaveProject.h"
#include "store/media/MediaIntegrity.h"
#include "store/persistence/ProjectPackage.h"

namespace qv {

class StorePrompter;
class ShowDocument;
class ShellState;
class StatusLine;

class BackgroundTask;
class ShowFiles;
struct ShowSet;

class ProjectSave final : public StoreGroup {
    Q_OBJECT

public:
    ProjectSave(const GroupBasics& basics, ShowDocument& document, ShellState& shell, ShowFiles& files);
    ~ProjectSave() override;

    /// Opens the project sheet (Save As without a file, else Save); the write happens when it finishes.
    bool presentSavePanel();
    /// "Replace existing project?" for a target other than the show's own file that exists; true to go on.
    bool confirmReplaceProject(const std::filesystem::path& target);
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

signals:
    void saveProjectModelChanged();
    void collectProgressChanged();

private:
    StorePrompter& prompter_;
    ShowDocument& document_;
    ShellState& shell_;
    StatusLine& status_;

    friend class ShowFileQueue; // a Contained save shows its copies as the collection in flight
    ShowFiles& files_;
    std::optional<SaveProjectModel> saveProjectModel_;
    /// The collection's outcome, on the main thread: `before` is the show it started from, `collected` the
    /// same show with the new paths.
    void finishCollect(const std::filesystem::path& document, int external, const ShowSet& before,
                       const ShowSet& collected, const ProjectPackage::CollectResult& result);
    /// Starts the copies into `document`'s project off the main thread; `cancelled`: the operator cancelled
    /// before the copies began, so none is made and the status says what was left.
    void startCollect(const std::filesystem::path& document, int external, bool cancelled = false);
    void setCollectProgress(TaskProgress progress);
    /// After the count of a collection's outside files: the question, then the copies.
    void collectCounted(const std::filesystem::path& document, int external);
    /// Counts the show's media off the main thread for the open project sheet's summary.
    void countSaveSheetMedia();
    TaskProgress collectProgress_;
    std::unique_ptr<BackgroundTask> collect_;
    // One per sheet opened: a new one drops the answer of the one before.
    std::unique_ptr<BackgroundTask> saveSheetCount_;
    ProjectPackage::MediaResolver mediaProbe_ = MediaIntegrity::unplayableReason;
};

} // namespace qv
