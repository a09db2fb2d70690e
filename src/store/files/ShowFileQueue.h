#pragma once
// ShowFileQueue: the files group's open and save queues. An open reads and decodes its document off the
// main thread and hands it to ShowFiles to put in place; a save takes a copy of the show on the main thread
// and writes it on its own queue, behind any save still running. Owned by ShowFiles (`files().queue()`).
//
// Files: files/ShowFileQueue.cpp (the open), files/ShowFileQueueSave.cpp (the saves).
#include <QObject>

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

#include "store/core/EngineFwd.h"
#include "store/persistence/ProjectPackage.h"

namespace qv::json {
class TextBuffer;
}

namespace qv {

struct GroupBasics;

class MediaOps;
class Playback;
class ShowDocument;
class StatusLine;
class StorePrompter;
class ViewPrefs;
class BackgroundTask;
class DraftWriter;
class ShowFiles;
struct MiniDawSession;

class ShowFileQueue final : public QObject {
public:
    ShowFileQueue(const GroupBasics& basics, ShowDocument& document, ViewPrefs& view, Playback& playback,
                  MediaOps& media, ShowFiles& files);
    ~ShowFileQueue() override;

    // ---- Opening a show (files/ShowFileQueue.cpp)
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
    /// How long an open waits for a pad's media folder to answer: past it, that folder's pads are put in
    /// place as stored, marked not yet known, and filled in when their share answers.
    static constexpr std::chrono::milliseconds kMediaAnswerBound{2000};
    /// Blocks until the open reading its file has come back and its outcome is in place (tests, benchmarks).
    void waitForLoad();
    /// Tests: runs on the reading thread before every open reads its file; one that waits plays a disk
    /// that stopped answering.
    void setLoadReadHoldForTesting(std::function<void()> hold) { loadReadHold_ = std::move(hold); }

    // ---- Saving the show (files/ShowFileQueueSave.cpp)
    /// What a save says back on the main thread: true when the file is written.
    using SaveDone = std::function<void(bool saved)>;
    /// Saves the show to `url` (else to the show's file). The main thread takes a copy of the show and of
    /// the Audio Editor session and returns at once ("Saving NAME…"); the folder, the editor's media, its
    /// sidecar and the atomic write of the document run on the save queue, behind any save still running.
    /// Once written, the show is marked clean unless it was edited meanwhile, and "Saved NAME" is said. With
    /// `copyMedia` (a Contained show) the save queue first copies the outside media into the project's
    /// "Media" folder (shown as the collection in flight, with its progress and Cancel), the file is written
    /// with the copies' paths, the live pads that still hold the old paths take them, and the status says
    /// what was copied and what was left out. On failure the old file stays, the
    /// show stays dirty and "Save failed: …" names what failed; a disk that does not answer within
    /// kSaveAnswerBound is said so. `done` gets the outcome (false past the bound), unless another show was
    /// put in place meanwhile. False, with nothing started, when there is no file to save to.
    bool saveSet(std::optional<std::filesystem::path> url, bool copyMedia, SaveDone done = {});
    /// Names the show after the file, then saves there.
    bool saveSetAs(const std::filesystem::path& url, bool copyMedia, SaveDone done = {});
    /// How long a save may wait on the disk before the operator is told it does not answer.
    static constexpr std::chrono::milliseconds kSaveAnswerBound{10000};
    /// Stops the media copies of the saves on their way: each writes its file with the copies made so far.
    void cancelMediaCopies();
    /// Quitting gave up waiting for the saves on their way: their copies stop (each partial copy removed)
    /// and none writes its file.
    void abandonSaves();
    /// True while a save asked for has not come back.
    bool saveRunning() const { return !saves_.empty(); }
    /// Blocks until every save asked for so far is written and its outcome applied (tests, benchmarks).
    void waitForSaves();
    /// Quitting: waits at most `bound` for the saves still on their way, then applies the outcomes back.
    void finishSavesWithin(std::chrono::milliseconds bound);
    /// The quit's save (to `target`, named after it, else to the show's file): waited for at most `bound`;
    /// true when written.
    bool saveAndWait(const std::optional<std::filesystem::path>& target, bool copyMedia,
                     std::chrono::milliseconds bound);
    /// The save queue (tests hold it to see what the main thread leaves to it).
    DraftWriter& saveWriter() { return *saveWriter_; }
    /// Copies the Audio Editor session's outside clips into the project and writes its sidecar on the
    /// save queue; the session and the show's copy of it take the copies' paths once they are in, where
    /// each is still as it was.
    void collectMiniDawMediaInBackground(const MiniDawSession& session);
    /// A show was put in place: a save that comes back to another show leaves it alone, and the memory the
    /// saves kept for the show before goes.
    void showInstalled();

private:
    engine::EngineClock& clock_;
    StorePrompter& prompter_;
    std::function<void()> deliverPosted_;
    ShowDocument& document_;
    StatusLine& status_;
    ViewPrefs& view_;
    Playback& playback_;
    MediaOps& media_;
    ShowFiles& files_;

    // ---- Opening
    /// A document as read off the main thread, and what reads it.
    struct LoadedDocument;
    static LoadedDocument readDocument(const std::filesystem::path& file, const ProjectPackage::MediaResolver& resolve);
    /// The read's outcome, on the main thread: the leave question, then the show put in place and said.
    /// `before`: the status the open found, back if the question is cancelled.
    void installLoadedDocument(const std::filesystem::path& file, LoadedDocument read,
                               const std::function<void()>& said, const std::string& before);
    /// The open reading its file (one per open: a new one drops the answer of the one before), and the
    /// count of its media (one per show loaded).
    std::unique_ptr<BackgroundTask> load_;
    std::unique_ptr<BackgroundTask> loadCount_;
    /// Past kLoadAnswerBound: the read is dropped and the disk said not to answer.
    engine::WorkItemPtr loadAnswerWatch_;
    std::function<void()> loadReadHold_;

    // ---- Saves
    /// One save: what the main thread took, and what the save queue brings back.
    struct SaveJob;
    /// The outcomes of the saves that have come back, in order, on the main thread.
    void finishSaves();
    void finishSave(SaveJob& job);
    /// A Contained save: its copies on the save queue, shown as the collection in flight.
    void startMediaCopies(SaveJob& job);
    /// Past kSaveAnswerBound: the operator is told the disk does not answer.
    void sayDiskNotAnswering(SaveJob& job);
    /// Arms the job's kSaveAnswerBound watch, again while its media copies still move along.
    void watchAnswer(const std::shared_ptr<SaveJob>& job);
    std::unique_ptr<DraftWriter> saveWriter_;
    /// The text of the last save, kept for the next one (used on the save queue only).
    std::shared_ptr<json::TextBuffer> saveText_;
    /// The saves asked for and not yet back, oldest first.
    std::deque<std::shared_ptr<SaveJob>> saves_;
    /// Counts the shows put in place.
    std::uint64_t showsInstalled_ = 0;
};

} // namespace qv
