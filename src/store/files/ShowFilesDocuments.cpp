// Show documents on disk: the open panel, opening a file as the current show, saving the show (with its
// Audio Editor session and, when asked, its media) into a project, and the recent projects.
//
// Opening reads and decodes the whole file before anything of the current show is touched, so a file
// that cannot be opened during a show neither silences it nor replaces the previous session. Saving
// encodes a copy of the show with the project's relative paths; the live show keeps its absolute paths
// whatever happens to the write, which replaces the old file in one step.
#include <cmath>
#include <filesystem>

#include "engine/AudioEngine.h"
#include "model/UIPrefs.h"
#include "model/json/JsonCodec.h"
#include "platform/core/AtomicFile.h"
#include "store/AppStore.h"
#include "store/core/BackgroundTask.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/files/CollectNotes.h"
#include "store/files/ShowFiles.h"
#include "store/persistence/ProjectPackage.h"
#include "store/persistence/ShowDocumentFormat.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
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

int clipCount(const MiniDawSession& session) {
    int n = 0;
    for (const auto& t : session.tracks)
        n += int(t.clips.size());
    return n;
}

/// Whether the live session holds the operator's last edit: from the edit stamps, or against the other
/// session's modification date when only one carries a stamp (the other cannot have been edited after its
/// last modification). Nothing when the stamps cannot tell.
std::optional<bool> liveEditedLast(const MiniDawSession& live, const MiniDawSession& stored) {
    if (live.editedAt && stored.editedAt) {
        if (*live.editedAt == *stored.editedAt) return std::nullopt;
        return *live.editedAt > *stored.editedAt;
    }
    if (live.editedAt && *live.editedAt > stored.modifiedAt) return true;
    if (stored.editedAt && *stored.editedAt > live.modifiedAt) return false;
    return std::nullopt;
}

/// The Audio Editor session a save keeps: the one the operator edited last. Where the stamps cannot tell,
/// the one with more work: the show's own copy when it is at least as new and reaches at least as far, or
/// holds more clips; else the editor's.
MiniDawSession sessionToSave(const MiniDawSession& live, const std::optional<MiniDawSession>& inShow) {
    if (!inShow) return live;
    if (const auto liveLast = liveEditedLast(live, *inShow)) return *liveLast ? live : *inShow;
    const MiniDawSession* chosen = &live;
    if (inShow->modifiedAt >= live.modifiedAt) {
        const double showEnd = inShow->contentEnd(), liveEnd = live.contentEnd();
        if (!std::isnan(showEnd) && !std::isnan(liveEnd) && showEnd >= liveEnd) chosen = &*inShow;
    }
    if (clipCount(*chosen) < clipCount(*inShow)) chosen = &*inShow;
    return *chosen;
}

} // namespace

void ShowFiles::presentOpenPanel() {
    StoreFilePanel panel;
    panel.title = "Open a Quorvales project (.quorvale)";
    panel.extensions = ShowDocumentFormat::openExtensions();
    panel.directory =
        store_.document().setURL() ? store_.document().setURL()->parent_path() : UIPrefs::defaultProjectsDirectory();
    if (auto chosen = store_.prompter().openFile(panel)) openDocument(*chosen);
}

void ShowFiles::openDocument(const fs::path& path) {
    std::error_code ec;
    const fs::path file = path.is_absolute() ? path : fs::absolute(path, ec);
    if (!ShowDocumentFormat::isOpenableName(file.filename().string())) {
        store_.shell().setStatusMessage("Load failed: " + file.filename().string() + " is not a show document");
        return;
    }
    loadSet(file.lexically_normal());
}

void ShowFiles::loadSet(const fs::path& file) {
    std::string error;
    auto decoded = readShowDocument(file, error);
    if (!decoded) {
        store_.shell().setStatusMessage("Load failed: " + error);
        return;
    }
    if (!confirmLeaveCurrentShow("opening another show")) return;

    ShowSet show = std::move(*decoded);
    const auto resolve = MediaIntegrity::resolverForOnePass();
    const auto paths = ProjectPackage::absolutizePathsAfterLoad(show, file, resolve);
    std::string sidecarError; // a stored editor session refused (a time out of range, a damaged file)
    if (!show.miniDawSession)
        if (auto sidecar = ProjectPackage::loadMiniDawSessionSidecar(file, resolve, &sidecarError))
            show.miniDawSession = std::move(*sidecar);

    setAsideCurrentShow("pre-load");
    installReplacementShow(std::move(show), file, false, store_.clock().now());

    store_.document().adoptOptionsFromShow();
    applyWorkspaceFromShowOrDefault();
    const int relinked = paths.relinked + healMediaPaths(false);
    ensureWorkingBoardSelection();
    hydrateMiniDawFromShow();
    ProjectDraft::rememberRecent(file);
    flushDraftNow();
    store_.playback().prefetchCurrentPage();
    store_.playback().nowPlaying().refreshBroadcastWaveform();

    std::string status = relinked == 0
                             ? "Loaded show “" + store_.document().show().name + "” — " + file.filename().string()
                             : "Loaded “" + store_.document().show().name + "” · relinked " + plural(relinked, "path");
    if (!paths.refused.empty())
        status += " · refused " + plural(int(paths.refused.size()), "path") + " outside the project folder";
    const std::string tail = sidecarError.empty() ? std::string() : " · Audio Editor session not read: " + sidecarError;
    store_.shell().setStatusMessage(status + tail);
    // The project's own view of its media: a path that leads outside the project counts as missing, and a
    // file that is there but gives no sound (a folder, a pipe, an empty or damaged file) is said too. It
    // asks the disk about every pad's file, so it runs off the main thread and joins the status when back,
    // unless something newer was said meanwhile.
    loadCount_ = std::make_unique<BackgroundTask>(this);
    loadCount_->start(
        [this, status, tail, work = projectMediaInventoryWork()](const TaskControl&) {
            int missing = 0, unplayable = 0;
            for (const auto& e : work()) {
                missing += e.status == ProjectPackage::MediaStatus::missing;
                unplayable += e.unplayable.has_value();
            }
            return BackgroundTask::Finish([this, status, tail, missing, unplayable] {
                if ((missing == 0 && unplayable == 0) || store_.shell().statusMessage() != status + tail) return;
                std::string media = " · ";
                if (missing > 0) media += std::to_string(missing) + " missing";
                if (missing > 0 && unplayable > 0) media += " · ";
                if (unplayable > 0) media += std::to_string(unplayable) + " unplayable";
                store_.shell().setStatusMessage(status + media + " — fix in Media Sync" + tail);
            });
        },
        {});
}

bool ShowFiles::saveSet(std::optional<fs::path> url, bool copyMedia) {
    const auto targetOr = url ? url : store_.document().setURL();
    if (!targetOr) {
        store_.shell().setStatusMessage("Use Save As… to choose a project file");
        return false;
    }
    const fs::path target = *targetOr;
    const auto fail = [this](const std::string& why) {
        store_.shell().setStatusMessage("Save failed: " + why);
        return false;
    };

    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec || !fs::is_directory(target.parent_path()))
        return fail("cannot create the folder " + target.parent_path().string() +
                    (ec ? ": " + ec.message() : std::string()));
    ProjectPackage::ensureProjectScaffold(target);

    store_.document().syncOptionsIntoShowForSave();
    const std::string workspace(rawValue(store_.view().workspaceMode()));
    if (store_.document().show().workspaceMode != workspace)
        store_.document().editShow([&](ShowSet& s) { s.workspaceMode = workspace; });

    MiniDawSession session = sessionToSave(store_.document().miniDawSession(), store_.document().show().miniDawSession);
    ProjectPackage::collectMiniDawMedia(target, session, MediaIntegrity::resolvedPath);
    if (!(store_.document().show().miniDawSession == session))
        store_.document().editShow([&](ShowSet& s) { s.miniDawSession = session; });
    store_.document().setMiniDawSession(session);
    ProjectPackage::writeMiniDawSessionSidecar(session, target, MediaIntegrity::resolvedPath);

    // Only media files inside the project matter to the relative form, and those are found without the
    // media search.
    const auto encoded = json::encodePretty(ProjectPackage::relativizedForSave(store_.document().show(), target));
    if (!encoded) return fail(encoded.error);
    std::string error;
    if (!writeFileAtomically(target, *encoded.text, &error)) return fail(error);

    if (store_.document().show().miniDawSession) {
        MiniDawSession live = *store_.document().show().miniDawSession;
        live.ensureFourTracks();
        store_.document().setMiniDawSession(std::move(live));
    }
    store_.document().setSetURL(target);
    store_.document().setIsDirty(false);
    store_.document().setLastSavedAt(store_.clock().now());
    ProjectDraft::rememberRecent(target);
    flushDraftNow();
    // Copies may take minutes (a gigabyte of media, a slow disk): they run off the main thread once the file
    // is written with the paths as they are, and the file is written again when they are in.
    std::string note;
    const bool collect = copyMedia && !collectProgress_.active;
    if (copyMedia)
        note = collect ? kSaveCollectingNote : " · media not collected: a collection is running";
    store_.shell().setStatusMessage("Saved " + target.filename().string() + note);
    if (collect) startCollect(target, 0, true);
    return true;
}

bool ShowFiles::saveSetAs(const fs::path& url, bool copyMedia) {
    const std::string name = url.stem().string();
    if (store_.document().show().name != name) store_.document().editShow([&](ShowSet& s) { s.name = name; });
    const bool saved = saveSet(url, copyMedia);
    if (saved) ProjectDraft::rememberRecent(url);
    return saved;
}

bool ShowFiles::presentSavePanel() {
    openSaveProjectSheet(store_.document().setURL() ? SaveProjectPurpose::save : SaveProjectPurpose::saveAs);
    return false;
}

std::vector<fs::path> ShowFiles::recentProjectURLs() const {
    std::vector<fs::path> out;
    for (auto& p : ProjectDraft::recentPaths(ProjectDraft::recentMenuLimit))
        out.emplace_back(std::move(p));
    return out;
}

} // namespace qv
