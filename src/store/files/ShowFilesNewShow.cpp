// Leaving the current show: the save question before it is replaced or the application quits, the questions
// of the open sheets and of what sounds (asked again at the moment the show is replaced, however long after
// the first), the steps every replacement takes (draft, snapshot, previous session, silence), and the new
// blank or demo show.
#include <QMetaObject>

#include <set>

#include "engine/EngineFiring.h"
#include "engine/core/EngineClock.h"
#include "model/TextTrim.h"
#include "model/UIPrefs.h"
#include "platform/core/AtomicFile.h"
#include "store/core/DraftWriter.h"
#include "store/core/StatusLine.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/files/ProjectSave.h"
#include "store/files/RecentProjects.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/ShowFiles.h"
#include "store/files/ShowRestores.h"
#include "store/files/WorkspaceImport.h"
#include "store/persistence/ProjectPackage.h"
#include "store/persistence/ShowDocumentFormat.h"
#include "store/playback/MidiLearn.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv {

namespace fs = std::filesystem;

namespace {

std::string nameOrUntitled(const std::string& name) {
    const std::string t = trimmingWhitespace(name);
    return t.empty() ? std::string(ShowDocumentFormat::untitledShowName) : t;
}

/// Whether the documents copy of the demo may be rewritten without asking: it is absent, or it still
/// holds what was installed with it (the operator may have opened it and saved work into it).
bool documentsDemoCopyUntouched() {
    const fs::path copy = DefaultShow::documentsCopyPath();
    std::error_code ec;
    if (!fs::exists(fs::symlink_status(copy, ec))) return true;
    std::string copyBytes, installedBytes;
    return readWholeFile(copy, copyBytes) && readWholeFile(DefaultShow::documentPath(), installedBytes) &&
           copyBytes == installedBytes;
}

} // namespace

void ShowFiles::setAsideCurrentShow(const std::optional<std::string>& snapshotReason) {
    flushDraftNow();
    if (snapshotReason) writeRecoverySnapshot(*snapshotReason);
    stashDraftAndStop();
}

void ShowFiles::stashDraftAndStop() {
    // A show put in place while an import runs ends the import: its outcome would replace that show too.
    qlab_->cancelQLabImport();
    // After the flush and the snapshot on the writer queue, so the stash copies the draft just written.
    draftWriter_->post([] { ProjectDraft::stashCurrentAsPrevious(); });
    restores_->learnPreviousSession();
    hardStopEverything();
}

void ShowFiles::installReplacementShow(ShowSet show, std::optional<fs::path> url, bool dirty,
                                       std::optional<Date> lastSaved) {
    showReplaced();
    queue_->showInstalled();
    document_.setSuppressDirty(true);
    document_.setShow(std::move(show));
    document_.setSetURL(std::move(url));
    document_.setIsDirty(dirty);
    document_.setLastSavedAt(lastSaved);
    document_.setSuppressDirty(false);
    document_.resetHistory();
}

void ShowFiles::showReplaced() {
    emit showReplacing();
    if (project_->saveProjectModel() && shell_.isShown(ShellState::Sheet::showSaveProject))
        project_->finishSaveProject(SaveProjectSheetResult::cancelled());
    shell_.closeSheetsOfShow();
    if (playback_.midiLearn().midiLearnWaiting()) playback_.midiLearn().clearMidiLearn();
}

bool ShowFiles::sheetsLetGo(const Replacement& replacement) {
    if (shell_.askSheetsBeforeShowLeaves()) return true;
    status_.set("Kept editing: " + replacement.dropped);
    return false;
}

bool ShowFiles::confirmLeaveCurrentShow(const Replacement& replacement, std::function<void()> retry,
                                        LeaveAgreement& agreed) {
    // The sheets first: a change saved from one of them is part of the show the save question is about.
    if (!sheetsLetGo(replacement)) return false;
    if (!document_.isDirty()) return confirmStopSound(replacement, agreed);
    StoreAlert alert;
    alert.title = "Save changes before " + replacement.action + "?";
    alert.message = "You have unsaved changes. Save keeps a real project file. Working draft is also stashed so "
                    "Restore Previous Session can bring this board back.";
    alert.buttons = {document_.setURL() ? "Save" : "Save As…", "Don’t Save", "Cancel"};
    const int answer = prompter_.alert(alert);
    // The sound is asked about once the show may go: after Don't Save here, or after the save, when the
    // replacement runs again. Keep Playing after Don't Save leaves the show as unsaved as it was.
    if (answer == 1) {
        if (!confirmStopSound(replacement, agreed)) return false;
        agreed.unsavedLetGo = true;
        agreed.savedAt = document_.lastSavedAt();
    }
    return actOnSaveAnswer(answer, UIPrefs::defaultCopyMediaOnSave(), std::move(retry));
}

bool ShowFiles::confirmStopSound(const Replacement& replacement, LeaveAgreement& agreed) {
    std::set<Uuid> sounding;
    std::set<std::pair<Uuid, Date>> voices;
    bool unasked = false;
    for (const auto& voice : firing_.voices()) {
        sounding.insert(voice.buttonId);
        voices.insert({voice.id, voice.startedAt});
        unasked = unasked || !agreed.stopping.count({voice.id, voice.startedAt});
    }
    if (!unasked) return true;
    const bool one = sounding.size() == 1;
    StoreAlert alert;
    alert.style = StoreAlert::Style::warning;
    alert.title = std::to_string(sounding.size()) +
                  (one ? " cue is playing. Stop it and " : " cues are playing. Stop them and ") +
                  replacement.replacing + "?";
    alert.message = (replacement.detail.empty() ? std::string() : replacement.detail + " ") +
                    "The show that comes in starts silent. Keep Playing leaves this show and its sound as they are.";
    alert.buttons = {"Keep Playing", replacement.goOn};
    alert.escapeButton = 0;
    if (prompter_.alert(alert) == 1) {
        agreed.stopping = std::move(voices);
        return true;
    }
    status_.set("Kept playing: " + replacement.dropped);
    return false;
}

bool ShowFiles::mayReplaceNow(const Replacement& replacement, const LeaveAgreement& agreed) {
    LeaveAgreement now = agreed;
    if (sheetsLetGo(replacement) && confirmStopSound(replacement, now)) return true;
    takeBackLetGo(agreed);
    return false;
}

void ShowFiles::takeBackLetGo(const LeaveAgreement& agreed) {
    auto& document = document_;
    if (!agreed.unsavedLetGo || document.isDirty() || document.lastSavedAt() != agreed.savedAt) return;
    document.setIsDirty(true);
    scheduleDraftAutosave();
}

bool ShowFiles::actOnSaveAnswer(int answer, bool copyMedia, std::function<void()> retry) {
    switch (answer) {
    case 0:
        if (!document_.setURL()) {
            project_->openSaveProjectSheet(SaveProjectPurpose::saveAs);
            return false;
        }
        // The show is replaced only once its save is on disk: what asked runs again then (and asks again
        // if the show was edited meanwhile). A save that fails leaves everything as it is.
        queue_->saveSet(std::nullopt, copyMedia, [retry = std::move(retry)](bool saved) {
            if (saved) retry();
        });
        return false;
    case 1:
        document_.setIsDirty(false);
        flushDraftNow();
        return true;
    default: return false;
    }
}

void ShowFiles::newShow(bool demo) {
    const Replacement replacement =
        demo ? Replacement{"loading a new demo", "load the demo show", "Stop and Load", "the demo show was not loaded"}
             : Replacement{"starting a blank show", "start a blank show", "Stop and Start",
                           "no blank show was started"};
    LeaveAgreement agreed;
    if (!confirmLeaveCurrentShow(replacement, [this, demo] { newShow(demo); }, agreed)) return;
    bool refreshDocumentsCopy = true;
    if (demo && !documentsDemoCopyUntouched()) {
        StoreAlert alert;
        alert.title = "Replace “" + DefaultShow::documentsCopyPath().filename().string() + "” in your documents?";
        alert.message = "The demo’s copy in your documents folder has changed since it was installed and may hold "
                        "your own work. Replace it with the fresh demo, or keep it as it is.";
        alert.buttons = {"Replace", "Keep My Copy"};
        refreshDocumentsCopy = prompter_.alert(alert) == 0;
    }
    if (!mayReplaceNow(replacement, agreed)) return;

    // The show set aside becomes the previous session: its name is known here, without waiting for the
    // stash of a large show to reach the disk.
    const std::string previous = document_.show().name;
    setAsideCurrentShow("pre-new");
    const std::string workspace(rawValue(UIPrefs::defaultWorkspaceMode()));
    if (demo) {
        // After the stash on the writer queue: the stash copies the old draft first.
        draftWriter_->post([] { ProjectDraft::clear(); });
        draftWritten_.reset();
        ShowSet show = demoFactory_.buildDemoShow();
        show.workspaceMode = workspace;
        // The installed files are replaced in one step each, never deleted first: a write that fails keeps
        // the earlier demo and its pack version together. The demo stays in memory all the same.
        DefaultShow::install(show, refreshDocumentsCopy);
        installReplacementShow(std::move(show), DefaultShow::documentPath(), false, clock_.now());
        recent_->rememberRecent(DefaultShow::documentPath());
    } else {
        ShowSet show = ShowSet::empty(std::string(ShowDocumentFormat::untitledShowName));
        show.themeId = UIPrefs::defaultThemeId();
        show.workspaceMode = workspace;
        installReplacementShow(std::move(show), std::nullopt, false, std::nullopt);
    }

    document_.adoptOptionsFromShow();
    applyWorkspaceFromShowOrDefault();
    if (!demo) {
        ViewChrome chrome = view_.viewChrome();
        chrome.showDockStop = UIPrefs::defaultShowDockStop();
        chrome.showDockPause = UIPrefs::defaultShowDockPause();
        view_.setViewChrome(std::move(chrome));
        playback_.modes().setInstantPlay(UIPrefs::defaultInstantPlay());
    }
    flushDraftNow();

    status_.set(demo ? std::string(DemoFactory::kDemoShowName) + " loaded (saved) · Restore Previous Session for “" +
                           previous + "”"
                     : "Blank show · Restore Previous Session if you need “" + previous + "”");
    playback_.prefetchCurrentPage();
    playback_.nowPlaying().refreshBroadcastWaveform();

    if (!demo && UIPrefs::showNewShowSetupPrompt())
        QMetaObject::invokeMethod(
            this, [this] { project_->openSaveProjectSheet(SaveProjectPurpose::newShow); }, Qt::QueuedConnection);
}

bool ShowFiles::confirmSaveBeforeQuit() {
    flushDraftNow();
    // A save still on its way (Ctrl+S just before quitting) may be all the show needs.
    queue_->finishSavesWithin(kQuitWriteBound);
    if (!document_.isDirty()) return true;
    const std::string name = nameOrUntitled(document_.show().name);
    StoreAlert alert;
    alert.style = StoreAlert::Style::warning;
    alert.title = "Save changes before quitting?";
    alert.message = document_.setURL()
                        ? "“" + name +
                              "” has unsaved changes. Don’t Save leaves the last project file as-is; a working "
                              "draft is still kept for Restore Previous Session."
                        : "“" + name +
                              "” has never been saved to a project file. Save As… writes a .quorvale. A working "
                              "draft is still kept for Restore Previous Session.";
    alert.buttons = {document_.setURL() ? "Save" : "Save As…", "Don’t Save", "Cancel"};
    switch (prompter_.alert(alert)) {
    case 0: break;
    case 1:
        document_.setIsDirty(false);
        flushDraftNow();
        writeRecoverySnapshot("quit-discard");
        return true;
    default: return false;
    }
    if (document_.setURL())
        return queue_->saveAndWait(std::nullopt, UIPrefs::defaultCopyMediaOnSave(), kQuitWriteBound);

    // No sheet while quitting: the project goes to the default projects folder under the show's name.
    SaveProjectOptions options;
    options.projectName = document_.show().name;
    options.parentDirectory = UIPrefs::defaultProjectsDirectory();
    options.createProjectFolder = UIPrefs::defaultCreateProjectFolder();
    const fs::path target = options.projectURL();
    const std::string safeName = ProjectPackage::sanitizedName(document_.show().name);
    if (document_.show().name != safeName) document_.editShow([&](ShowSet& s) { s.name = safeName; });
    if (!project_->confirmReplaceProject(target)) return false;
    return queue_->saveAndWait(target, UIPrefs::defaultCopyMediaOnSave(), kQuitWriteBound);
}

} // namespace qv
