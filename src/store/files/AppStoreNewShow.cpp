// Leaving the current show: the save question before it is replaced or the application quits, the steps
// every replacement takes (draft, snapshot, previous session, silence), and the new blank or demo show.
#include <QMetaObject>

#include "model/TextTrim.h"
#include "model/UIPrefs.h"
#include "platform/core/AtomicFile.h"
#include "store/AppStore.h"
#include "store/core/DraftWriter.h"
#include "store/persistence/ProjectPackage.h"
#include "store/persistence/ShowDocumentFormat.h"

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

void AppStore::setAsideCurrentShow(const std::optional<std::string>& snapshotReason) {
    flushDraftNow();
    if (snapshotReason) writeRecoverySnapshot(*snapshotReason);
    // After the flush and the snapshot on the writer queue, so the stash copies the draft just written.
    draftWriter_->post([] { ProjectDraft::stashCurrentAsPrevious(); });
    hardStopEverything();
}

void AppStore::installReplacementShow(ShowSet show, std::optional<fs::path> url, bool dirty,
                                      std::optional<Date> lastSaved) {
    suppressDirty_ = true;
    setShow(std::move(show));
    setSetURL(std::move(url));
    setIsDirty(dirty);
    setLastSavedAt(lastSaved);
    suppressDirty_ = false;
    resetHistory();
}

bool AppStore::confirmLeaveCurrentShow(const std::string& action) {
    if (!isDirty_) return true;
    StoreAlert alert;
    alert.title = "Save changes before " + action + "?";
    alert.message = "You have unsaved changes. Save keeps a real project file. Working draft is also stashed so "
                    "Restore Previous Session can bring this board back.";
    alert.buttons = {setURL_ ? "Save" : "Save As…", "Don’t Save", "Cancel"};
    return actOnSaveAnswer(prompter().alert(alert), UIPrefs::defaultCopyMediaOnSave());
}

bool AppStore::actOnSaveAnswer(int answer, bool copyMedia) {
    switch (answer) {
    case 0:
        if (!setURL_) {
            openSaveProjectSheet(SaveProjectPurpose::saveAs);
            return false;
        }
        return saveSet(std::nullopt, copyMedia);
    case 1:
        setIsDirty(false);
        flushDraftNow();
        return true;
    default: return false;
    }
}

void AppStore::newShow(bool demo) {
    if (!confirmLeaveCurrentShow(demo ? "loading a new demo" : "starting a blank show")) return;
    bool refreshDocumentsCopy = true;
    if (demo && !documentsDemoCopyUntouched()) {
        StoreAlert alert;
        alert.title = "Replace “" + DefaultShow::documentsCopyPath().filename().string() + "” in your documents?";
        alert.message = "The demo’s copy in your documents folder has changed since it was installed and may hold "
                        "your own work. Replace it with the fresh demo, or keep it as it is.";
        alert.buttons = {"Replace", "Keep My Copy"};
        refreshDocumentsCopy = prompter().alert(alert) == 0;
    }

    setAsideCurrentShow("pre-new");
    const std::string workspace(rawValue(UIPrefs::defaultWorkspaceMode()));
    if (demo) {
        // After the stash on the writer queue: the stash copies the old draft first.
        draftWriter_->post([] { ProjectDraft::clear(); });
        ShowSet show = demoFactory_.buildDemoShow();
        show.workspaceMode = workspace;
        // The installed files are replaced in one step each, never deleted first: a write that fails keeps
        // the earlier demo and its pack version together. The demo stays in memory all the same.
        DefaultShow::install(show, refreshDocumentsCopy);
        installReplacementShow(std::move(show), DefaultShow::documentPath(), false, clock().now());
        ProjectDraft::rememberRecent(DefaultShow::documentPath());
    } else {
        ShowSet show = ShowSet::empty(std::string(ShowDocumentFormat::untitledShowName));
        show.themeId = UIPrefs::defaultThemeId();
        show.workspaceMode = workspace;
        installReplacementShow(std::move(show), std::nullopt, false, std::nullopt);
    }

    adoptOptionsFromShow();
    applyWorkspaceFromShowOrDefault();
    if (!demo) {
        ViewChrome chrome = viewChrome_;
        chrome.showDockStop = UIPrefs::defaultShowDockStop();
        chrome.showDockPause = UIPrefs::defaultShowDockPause();
        setViewChrome(std::move(chrome));
        setInstantPlay(UIPrefs::defaultInstantPlay());
    }
    flushDraftNow();

    // The previous session's name is read once the stash above is on disk.
    draftWriter_->waitUntilIdle();
    const std::string previous = ProjectDraft::previousSessionName().value_or("previous session");
    setStatusMessage(demo ? std::string(DemoFactory::kDemoShowName) +
                                " loaded (saved) · Restore Previous Session for “" + previous + "”"
                          : "Blank show · Restore Previous Session if you need “" + previous + "”");
    prefetchCurrentPage();
    refreshBroadcastWaveform();

    if (!demo && UIPrefs::showNewShowSetupPrompt())
        QMetaObject::invokeMethod(
            this, [this] { openSaveProjectSheet(SaveProjectPurpose::newShow); }, Qt::QueuedConnection);
}

bool AppStore::confirmSaveBeforeQuit() {
    flushDraftNow();
    if (!isDirty_) return true;
    const std::string name = nameOrUntitled(show_->name);
    StoreAlert alert;
    alert.style = StoreAlert::Style::warning;
    alert.title = "Save changes before quitting?";
    alert.message = setURL_ ? "“" + name +
                                  "” has unsaved changes. Don’t Save leaves the last project file as-is; a working "
                                  "draft is still kept for Restore Previous Session."
                            : "“" + name +
                                  "” has never been saved to a project file. Save As… writes a .quorvale. A working "
                                  "draft is still kept for Restore Previous Session.";
    alert.buttons = {setURL_ ? "Save" : "Save As…", "Don’t Save", "Cancel"};
    switch (prompter().alert(alert)) {
    case 0: break;
    case 1:
        setIsDirty(false);
        flushDraftNow();
        writeRecoverySnapshot("quit-discard");
        return true;
    default: return false;
    }
    if (setURL_) return saveSet(std::nullopt, UIPrefs::defaultCopyMediaOnSave());

    // No sheet while quitting: the project goes to the default projects folder under the show's name.
    SaveProjectOptions options;
    options.projectName = show_->name;
    options.parentDirectory = UIPrefs::defaultProjectsDirectory();
    options.createProjectFolder = UIPrefs::defaultCreateProjectFolder();
    const fs::path target = options.projectURL();
    const std::string safeName = ProjectPackage::sanitizedName(show_->name);
    if (show_->name != safeName) editShow([&](ShowSet& s) { s.name = safeName; });
    if (!confirmReplaceProject(target)) return false;
    return saveSetAs(target, UIPrefs::defaultCopyMediaOnSave());
}

} // namespace qv
