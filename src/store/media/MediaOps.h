#pragma once
// MediaOps: media files onto pads. File assignment and relinking, folder import and spill with its
// progress (the probes run off the main thread), cancelling and waiting for an import, and library sync.
//
// Files: media/MediaOpsAssignment.cpp, media/MediaOpsFolderImport.cpp, media/MediaOpsLibrarySync.cpp,
// media/MediaOpsLibrary.cpp.
// On the border: openWaveformStudio opens a sheet for a pad's file and stays with the file operations.
#include <QObject>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "model/ShowSet.h"
#include "platform/core/TaskControl.h"
#include "platform/core/Uuid.h"
#include "store/core/EngineFwd.h"
#include "store/core/PlaybackServices.h"
#include "store/core/StoreGroup.h"
#include "store/media/ImportWorker.h"
#include "store/rules/SpillPlan.h"

namespace qv {

class StorePrompter;
class ShowDocument;
class ShellState;
class StatusLine;
class ShowEditing;
class PlaybackFacts;
class StackFacts;

class BackgroundTask;
class MediaChecks;
struct ProbedAssign;

class MediaOps final : public StoreGroup {
    Q_OBJECT

public:
    MediaOps(const GroupBasics& basics, ShowDocument& document, ShellState& shell, ShowEditing& editing,
             const PlaybackFacts& playback, const StackFacts& stacks);
    ~MediaOps() override;

    // ---- What is known of the pads' files (media/MediaOps.cpp)
    /// The pads' files as last found off the main thread (store/media/MediaChecks.h): the board's warnings
    /// read it, the library sync and the relinks ask it. A share that does not answer is said once on the
    /// status line.
    MediaChecks& checks();
    const MediaChecks& checks() const { return const_cast<MediaOps*>(this)->checks(); }
    /// Asks about the current page's pads (the board's warnings follow `mediaChecked`).
    void checkCurrentPage();

    // ---- File assignment and relinking (media/MediaOpsAssignment.cpp)
    /// Puts a file on a pad (a drop, the pad's file picker, a folder drop, a stack step). The file is opened
    /// as a regular file and measured off the main thread; then the replace question; then, for a file the
    /// library does not hold, its copy into "Library" runs off the main thread with its progress in
    /// `libraryCopyProgress` and a Cancel. The pad takes the file (one undo step) once it is there; a file
    /// that cannot be read, is no audio, or whose copy fails or is cancelled leaves the pad as it was.
    void assignFile(const Uuid& padId, const std::filesystem::path& file, bool force);
    /// The file being read or copied for a pad: bytes copied of its size.
    const TaskProgress& libraryCopyProgress() const { return libraryCopyProgress_; }
    /// Stops the read or copy in flight; the pad stays as it was and nothing is left in the library.
    void cancelLibraryCopy();
    /// Blocks until the assignment in flight has ended and its outcome is in place (tests, benchmarks).
    void waitForLibraryCopy();
    /// Blocks until the file checks asked for have answered and their outcome is in place (tests).
    void waitForChecks();
    void makePlaceholder(const Uuid& padId, const std::string& label);
    void relinkButton(const Uuid& padId, const std::string& path);
    void relinkButtonPanel(const Uuid& padId);
    /// Asks for a folder, then relinks the missing pads from it: the walk runs off the main thread (its
    /// progress in `folderRelinkProgress`), and the show changes once, when it is back (one undo step
    /// "Relink folder"). The status names the folders that could not be read.
    void relinkMissingFromFolderPanel();
    /// The folder relink in flight: the entries looked at so far (no total is known).
    const TaskProgress& folderRelinkProgress() const { return folderRelinkProgress_; }
    /// Stops the folder relink in flight; the show stays as it was.
    void cancelFolderRelink();
    /// Blocks until the folder relink in flight has ended and its outcome is in place (tests, benchmarks).
    void waitForFolderRelink();
    void openWaveformStudio(std::optional<Uuid> padId = std::nullopt);
    /// "Library" in the application-support folder: where files from outside the media library are copied.
    static std::filesystem::path libraryCopyFolder();

    // ---- Folder import and spill (media/MediaOpsFolderImport.cpp)
    /// A folder walk or file probes in flight: files done of total, for the interface's progress readout.
    struct ImportProgress {
        bool active = false;
        std::string label;
        int done = 0;
        int total = 0;
        friend bool operator==(const ImportProgress&, const ImportProgress&) = default;
    };
    const ImportProgress& importProgress() const { return importProgress_; }
    /// Lays the files onto the current page from the pad on. The probes run off the main thread; the
    /// page changes once they are back (one undo step "Import files").
    void spillAudioFiles(std::vector<std::filesystem::path> files, const Uuid& startPadId,
                         const std::string& sourceLabel);
    void importFolderToPage(const std::filesystem::path& folder);
    void spillFolder(const std::filesystem::path& folder, const Uuid& startPadId);
    void handleExternalDrop(const std::vector<std::filesystem::path>& urls, const Uuid& ontoPadId);
    /// Makes a drop's files ready off the main thread (folders walked, files copied into the library where
    /// the library rule asks, each measured), with the import's progress and Cancel; `done` gets them on the
    /// main thread. Nothing while an import runs (said on the status line).
    void gatherDrop(std::vector<std::filesystem::path> urls, std::function<void(media::GatheredDrop)> done);
    /// Stops the import in flight; the board stays as it was.
    void cancelImport();
    /// Blocks until the import worker is idle (tests; the results still arrive as queued calls).
    void waitForImportWork();

    // ---- Library sync (media/MediaOpsLibrarySync.cpp)
    /// Rescans the library, then syncFromLibrary.
    void syncLibrary();
    /// Relinks the pads whose files are not there to library tracks of the same name and says how many are
    /// still missing. The pads' files are asked about off the main thread first (MediaChecks): the show
    /// changes, and the status comes, when they have answered or the deadline has passed; the pads of a
    /// share that does not answer are left as they are and the status says so.
    void syncFromLibrary();
    void assignLibraryTrackToNextEmpty(const LibraryTrack& track);

    // ---- The library browser (media/MediaOpsLibrary.cpp)
    /// The pad a library preview plays: never stored in the show, a new id every time.
    static SoundButton libraryPreviewPad(const LibraryTrack& track);
    /// Sounds the track through a temporary pad (in single-play mode what plays stops first) and says
    /// "Preview: " and its name in the status line.
    void previewLibraryTrack(const LibraryTrack& track);
    /// Adds the folder as a watched library root and lists it in the show's library folders when it is
    /// not there yet (no undo step, no dirty mark: the list follows the library, not an edit).
    void addLibraryFolder(const std::filesystem::path& folder);

signals:
    /// New answers about the pads' files are in.
    void mediaChecked();
    void libraryCopyProgressChanged();
    void importProgressChanged();
    void folderRelinkProgressChanged();
    // What the groups above follow (AppStoreLinks.cpp links them), each emitted where its effect is due:
    /// The group moved the board selection to `padId`; the selection is playback's.
    void selectionMoved(std::optional<qv::Uuid> padId);
    /// A pad took another file: the hero's waveform follows.
    void padFileChanged();
    /// The pads of the page in front changed: the audio they name loads.
    void pagePadsChanged();

private:
    EngineCache& cache_;
    EngineFiring& firing_;
    engine::EngineClock& clock_;
    StorePrompter& prompter_;
    std::function<void()> deliverPosted_;
    ShowDocument& document_;
    ShellState& shell_;
    StatusLine& status_;
    const PlaybackServices& services_;
    ShowEditing& editing_;
    const PlaybackFacts& playback_;
    const StackFacts& stacks_;

    // ---- Show editing (media/MediaOps*.cpp)
    void finishLibrarySync();
    /// The shares not answering, on the status line.
    void sayNotAnswering();
    /// Measures the file off the main thread; the pad takes the length (and, with `markOut`, its mark out)
    /// if it still holds that file without a length by then. No undo step: it completes the edit before.
    void takeDurationLater(const Uuid& padId, const std::string& path, bool markOut);
    /// The file at `path` changed on disk: measured off the main thread, the pads holding it take its new
    /// length, and a mark out at the old end moves to the new one.
    void followChangedFile(const std::string& path);
    void setImportProgress(ImportProgress progress);
    // Assigning a file, its steps on the main thread (media/MediaOpsAssignment.cpp). `folderSpills`: a
    // folder found at the path is spilled as a dropped folder is.
    void startAssign(const Uuid& padId, const std::filesystem::path& file, bool force, bool folderSpills);
    void assignProbed(const Uuid& padId, const std::filesystem::path& file, bool force, const ProbedAssign& probed);
    void finishLibraryCopy(const Uuid& padId, const std::filesystem::path& file, const std::string& name,
                           double duration, const media::LibraryCopy& copy);
    void placeOnPad(const Uuid& padId, const std::string& path, const std::string& name, double duration);
    void setLibraryCopyProgress(TaskProgress progress);
    TaskProgress libraryCopyProgress_;
    std::string assigning_; // the file name of the assignment in flight
    std::unique_ptr<BackgroundTask> assign_;
    media::LibraryIndex libraryIndex() const;
    /// Fills the planned pads once the probes are back (the question was asked before they started).
    struct PendingSpill {
        Uuid pageId;
        Uuid startPadId;
        std::vector<rules::SpillTarget> targets;
        std::vector<Uuid> askedAbout; // pads that held a file when the question was asked
        std::size_t offered = 0;
        std::string label;
    };
    void finishSpill(const PendingSpill& spill, std::vector<media::ProbedFile> probed);
    /// Walks the folder off the main thread; a readable folder becomes a library root and a show library
    /// folder, then `then` runs with its audio files.
    void scanFolderThen(const std::filesystem::path& folder, bool markForFolderList,
                        std::function<void(std::vector<std::filesystem::path>)> then);
    media::ImportWorker& importWorker();
    ImportProgress importProgress_;
    std::unique_ptr<media::ImportWorker> importWorker_;
    void setFolderRelinkProgress(TaskProgress progress);
    TaskProgress folderRelinkProgress_;
    std::unique_ptr<BackgroundTask> folderRelink_;
    std::unique_ptr<MediaChecks> checks_;
};

} // namespace qv
