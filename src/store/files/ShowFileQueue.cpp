// The open queue: a show document is read and decoded off the main thread before anything of the current
// show is touched, so a file that cannot be opened, or a disk that stops answering, during a show neither
// silences it nor replaces the previous session.
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <mutex>
#include <new>
#include <set>

#include <QMetaObject>
#include <QPointer>

#include "engine/core/EngineClock.h"
#include "model/UIPrefs.h"
#include "model/json/JsonCodec.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/BackgroundTask.h"
#include "platform/core/IoFailure.h"
#include "platform/core/OffMainThread.h"
#include "platform/core/ShareWork.h"
#include "store/core/DraftWriter.h"
#include "store/core/GroupBasics.h"
#include "store/core/StatusLine.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/files/CollectNotes.h"
#include "store/files/ProjectSave.h"
#include "store/files/RecentProjects.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/ShowFiles.h"
#include "store/media/MediaChecks.h"
#include "store/media/MediaOps.h"
#include "store/persistence/ProjectPackage.h"
#include "store/persistence/ShowDocumentFormat.h"
#include "store/playback/Playback.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

std::string plural(int n, const std::string& word) { return std::to_string(n) + " " + word + (n == 1 ? "" : "s"); }

/// The show in a document file, or nothing with the reason in `error`. Only a regular file is read, so
/// a device or a pipe named like a show never blocks the interface.
std::optional<ShowSet> readShowDocument(const fs::path& file, std::string& error) {
    std::error_code ec;
    const auto status = fs::status(file, ec);
    if (ec || !fs::exists(status)) {
        error = "no file at " + file.string();
        return std::nullopt;
    }
    if (!fs::is_regular_file(status)) {
        error = file.filename().string() + " is not a file";
        return std::nullopt;
    }
    std::string bytes;
    if (!readWholeFile(file, bytes, &error)) return std::nullopt;
    auto decoded = json::decodeText<ShowSet>(bytes);
    if (!decoded) {
        error = file.filename().string() + " cannot be opened as a show (" + decoded.error + ")";
        return std::nullopt;
    }
    return std::move(*decoded.value);
}

/// The pads' media folders that do not open within `bound`. Each folder is asked once, on the threads of
/// its share as urgent work (the operator waits for the open); one that does not answer is left to its
/// thread and not waited for.
std::set<std::string> foldersNotAnswering(const ShowSet& show, const fs::path& document,
                                          std::chrono::milliseconds bound) {
    struct Answers {
        std::mutex mutex;
        std::condition_variable answered;
        std::set<std::string> waiting;
    };
    auto answers = std::make_shared<Answers>();
    for (const auto& g : show.groups)
        for (const auto& p : g.pages)
            for (const auto& b : p.buttons)
                if (carriesMedia(b.kind) && b.filePath && !b.filePath->empty())
                    answers->waiting.insert(
                        ProjectPackage::absoluteMediaPath(*b.filePath, document).parent_path().string());
    const std::set<std::string> asked = answers->waiting;
    for (const auto& folder : asked)
        offMainThreadFor(
            folder,
            [answers, folder] {
                // Opening the folder, not its metadata, which a share that hangs may still have cached.
                std::error_code ec;
                fs::directory_iterator first(folder, ec);
                std::lock_guard lock(answers->mutex);
                answers->waiting.erase(folder);
                answers->answered.notify_all();
            },
            ShareWork::kUrgent);
    std::unique_lock lock(answers->mutex);
    answers->answered.wait_for(lock, bound, [&] { return answers->waiting.empty(); });
    return answers->waiting;
}

} // namespace

ShowFileQueue::ShowFileQueue(const GroupBasics& basics, ShowDocument& document, ViewPrefs& view, Playback& playback,
                             MediaOps& media, ShowFiles& files)
    : clock_(basics.clock), prompter_(basics.prompter), deliverPosted_(basics.deliverPosted), document_(document),
      status_(basics.status), view_(view), playback_(playback), media_(media), files_(files),
      saveWriter_(std::make_unique<DraftWriter>()), saveText_(std::make_shared<json::TextBuffer>()) {}

ShowFileQueue::~ShowFileQueue() {
    loadAnswerWatch_.reset(); // an open still reading is dropped with its task
    saveWriter_.reset();      // finishes the saves already asked for (unless quitting gave up on them)
}

/// A show document as read off the main thread: the show with its paths resolved and its Audio Editor
/// session, or the reason it cannot be opened.
struct ShowFileQueue::LoadedDocument {
    std::optional<ShowSet> show;
    std::string error;
    ProjectPackage::PathReport paths;
    int healed = 0;                        // pads whose missing file was found where the program keeps media
    std::string sidecarError;              // a stored editor session refused (a time out of range, a damaged file)
    std::vector<std::string> notAnswering; // the folders of pads' media that did not answer, and their pads'
    std::vector<std::string> unknownPaths; // paths (taken as stored, not looked up)
};

ShowFileQueue::LoadedDocument ShowFileQueue::readDocument(const fs::path& file,
                                                          const ProjectPackage::MediaResolver& resolve) {
    LoadedDocument read;
    read.show = readShowDocument(file, read.error);
    if (!read.show) return read;
    ProjectPackage::removeLeftoverTemporaries(file); // what a save cut short by a kill left beside it
    // The pads whose media folder does not answer are put in place as stored, not looked up, so one share
    // that hangs does not hold up the open; what their files are is found once it answers.
    const auto silent = foldersNotAnswering(*read.show, file, kMediaAnswerBound);
    read.notAnswering.assign(silent.begin(), silent.end());
    std::vector<std::pair<SoundButton*, std::string>> setAside;
    for (auto& g : read.show->groups)
        for (auto& p : g.pages)
            for (auto& b : p.buttons) {
                if (!carriesMedia(b.kind) || !b.filePath || b.filePath->empty()) continue;
                const fs::path path = ProjectPackage::absoluteMediaPath(*b.filePath, file);
                if (!silent.count(path.parent_path().string())) continue;
                setAside.emplace_back(&b, path.string());
                b.filePath.reset();
            }
    read.paths = ProjectPackage::absolutizePathsAfterLoad(*read.show, file, resolve);
    if (!read.show->miniDawSession)
        if (auto sidecar = ProjectPackage::loadMiniDawSessionSidecar(file, resolve, &read.sidecarError))
            read.show->miniDawSession = std::move(*sidecar);
    // Moved media are found again here too, so putting the show in place asks the disk nothing.
    read.healed = MediaIntegrity::healShowPaths(*read.show, ShowFiles::projectLookupFor(file));
    for (auto& [pad, path] : setAside) {
        pad->filePath = path;
        read.unknownPaths.push_back(path);
    }
    return read;
}

void ShowFileQueue::presentOpenPanel() {
    StoreFilePanel panel;
    panel.title = "Open a Quorvales project (.quorvale)";
    panel.extensions = ShowDocumentFormat::openExtensions();
    panel.directory = document_.setURL() ? document_.setURL()->parent_path() : UIPrefs::defaultProjectsDirectory();
    if (auto chosen = prompter_.openFile(panel)) openDocument(*chosen);
}

void ShowFileQueue::openDocument(const fs::path& path, std::function<void()> said) {
    std::error_code ec;
    const fs::path file = path.is_absolute() ? path : fs::absolute(path, ec);
    if (!ShowDocumentFormat::isOpenableName(file.filename().string())) {
        status_.set("Load failed: " + file.filename().string() + " is not a show document");
        if (said) said();
        return;
    }
    loadSet(file.lexically_normal(), std::move(said));
}

void ShowFileQueue::openDocumentAtLaunch(const fs::path& path, std::function<void()> said) {
    // Compared as written (absolute, normal), without asking the disk: the start must not wait on it.
    std::error_code ec;
    const fs::path file = (path.is_absolute() ? path : fs::absolute(path, ec)).lexically_normal();
    const auto& open = document_.setURL();
    if (document_.isDirty() && open && open->lexically_normal() == file) {
        status_.set("Kept the unsaved changes to “" + file.filename().string() + "” from the last session");
        if (said) said();
        return;
    }
    openDocument(path, std::move(said));
}

void ShowFileQueue::loadSet(const fs::path& file, std::function<void()> said) {
    // The read, the paths' look-ups and the sidecar may wait on a disk that stopped answering: they run
    // off the main thread. A new read drops the answer of the one before.
    loadAnswerWatch_.reset();
    load_ = std::make_unique<BackgroundTask>(this);
    const std::string before = status_.message();
    status_.set("Opening " + file.filename().string() + "…");
    load_->start(
        [this, file, said, before, hold = loadReadHold_,
         resolve = MediaIntegrity::resolverForOnePass()](const TaskControl&) {
            if (hold) hold();
            auto read = std::make_shared<LoadedDocument>();
            try {
                *read = readDocument(file, resolve);
            } catch (const std::bad_alloc&) {
                // Said as what it is, rather than left to the answer's time-out.
                read->show.reset();
                read->error = file.filename().string() + " is too large to read into memory";
            }
            return BackgroundTask::Finish([this, file, said, before, read] {
                loadAnswerWatch_.reset();
                installLoadedDocument(file, std::move(*read), said, before);
            });
        },
        {});
    loadAnswerWatch_ = clock_.after(double(kLoadAnswerBound.count()) / 1000.0, [this, file, said] {
        // The late answer is dropped with its task; the show open stays.
        loadAnswerWatch_.reset();
        load_.reset();
        status_.set("Load failed: the disk of " + file.parent_path().string() + " did not answer");
        if (said) said();
    });
}

void ShowFileQueue::installLoadedDocument(const fs::path& file, LoadedDocument read, const std::function<void()>& said,
                                          const std::string& before) {
    if (!read.show) {
        status_.set("Load failed: " + read.error);
        if (said) said();
        return;
    }
    const std::string name = "“" + file.stem().string() + "”";
    const ShowFiles::Replacement replacement{"opening another show", "open " + name, "Stop and Open",
                                             name + " was not opened"};
    ShowFiles::LeaveAgreement agreed;
    if (!files_.confirmLeaveCurrentShow(
            replacement, [this, file, said] { loadSet(file, said); }, agreed) ||
        !files_.mayReplaceNow(replacement, agreed)) {
        // Cancelled (a save asked for, or a question answered to keep the show, says its own status): the
        // status the open found comes back.
        if (status_.message() == "Opening " + file.filename().string() + "…") status_.set(before);
        if (said) said();
        return;
    }

    files_.setAsideCurrentShow("pre-load");
    files_.installReplacementShow(std::move(*read.show), file, false, clock_.now());

    document_.adoptOptionsFromShow();
    files_.applyWorkspaceFromShowOrDefault();
    const int relinked = read.paths.relinked + read.healed;
    files_.ensureWorkingBoardSelection();
    files_.hydrateMiniDawFromShow(true);
    files_.recent().rememberRecent(file);
    files_.flushDraftNow();
    playback_.prefetchCurrentPage();
    playback_.nowPlaying().refreshBroadcastWaveform();

    std::string status = relinked == 0
                             ? "Loaded show “" + document_.show().name + "” — " + file.filename().string()
                             : "Loaded “" + document_.show().name + "” · relinked " + plural(relinked, "path");
    if (!read.paths.refused.empty())
        status += " · refused " + plural(int(read.paths.refused.size()), "path") + " outside the project folder";
    if (!read.notAnswering.empty()) {
        status += " · media in " + read.notAnswering.front() + " not answering";
        if (read.notAnswering.size() > 1)
            status += " (and " + plural(int(read.notAnswering.size()) - 1, "other folder") + ")";
        media_.checks().awaitAnswers(read.unknownPaths);
    }
    const std::string tail =
        read.sidecarError.empty() ? std::string() : " · Audio Editor session not read: " + read.sidecarError;
    status_.set(status + tail);
    if (said) said();
    // The project's own view of its media: a path that leads outside the project counts as missing, and a
    // file that is there but gives no sound (a folder, a pipe, an empty or damaged file) is said too. It
    // asks the disk about every pad's file, so it runs off the main thread and joins the status when back,
    // unless something newer was said meanwhile.
    loadCount_ = std::make_unique<BackgroundTask>(this);
    loadCount_->start(
        [this, status, tail, work = files_.project().projectMediaInventoryWork()](const TaskControl&) {
            int missing = 0, unplayable = 0;
            for (const auto& e : work()) {
                missing += e.status == ProjectPackage::MediaStatus::missing;
                unplayable += e.unplayable.has_value();
            }
            return BackgroundTask::Finish([this, status, tail, missing, unplayable] {
                if ((missing == 0 && unplayable == 0) || status_.message() != status + tail) return;
                std::string media = " · ";
                if (missing > 0) media += std::to_string(missing) + " missing";
                if (missing > 0 && unplayable > 0) media += " · ";
                if (unplayable > 0) media += std::to_string(unplayable) + " unplayable";
                status_.set(status + media + " — fix in Media Sync" + tail);
            });
        },
        {});
}

void ShowFileQueue::waitForLoad() {
    if (load_) load_->waitForFinish();
}

} // namespace qv
