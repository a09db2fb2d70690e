// Restore Previous Session: the show that was current before the last replacement comes back, and the
// current one takes its place as the previous session, so two restores in a row swap the two shows.
#include "model/TextTrim.h"
#include "store/AppStore.h"
#include "store/core/DraftWriter.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "store/persistence/ShowDocumentFormat.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"

namespace qv {

namespace {

constexpr const char* kNoPreviousSession = "No previous session stored yet — use Save As… to keep future work";

} // namespace

bool ShowFiles::restorePreviousSession() {
    // A stash asked for by an earlier replacement may still be on its way to disk.
    if (!draftFolderAnswered()) return false;
    if (!ProjectDraft::hasPreviousSession()) {
        store_.shell().setStatusMessage(kNoPreviousSession);
        return false;
    }
    if (!confirmRestorePreviousSession()) return false;
    return restoreConfirmedPreviousSession();
}

bool ShowFiles::restoreConfirmedPreviousSession() {
    if (!draftFolderAnswered()) return false;
    std::string why;
    auto loaded = ProjectDraft::loadPreviousSession(&why);
    if (!loaded) {
        store_.shell().setStatusMessage(why.empty() ? std::string(kNoPreviousSession)
                                                    : "Previous session not restored: " + why);
        return false;
    }

    // The loaded session is in memory, so the stash may overwrite its files. Pending stack work belongs to
    // the show being replaced and is cancelled with the voices.
    setAsideCurrentShow(std::nullopt);
    installReplacementShow(std::move(loaded->show), std::move(loaded->setURL), loaded->isDirty, loaded->lastSavedAt);
    healMediaPaths(false);
    applySessionUI(loaded->session);
    ensureStacksExist();
    flushDraftNow();
    store_.playback().prefetchCurrentPage();
    store_.playback().nowPlaying().refreshBroadcastWaveform();
    store_.shell().setStatusMessage(loaded->message);
    return true;
}

bool ShowFiles::draftFolderAnswered() {
    if (draftWriter_->waitUntilIdleFor(kRestoreWaitBound)) return true;
    store_.shell().setStatusMessage("Previous session not restored: the draft folder " +
                                    ProjectDraft::workingDraftDir().string() + " did not answer");
    return false;
}

bool ShowFiles::confirmRestorePreviousSession() {
    const std::string previous = trimmingWhitespace(ProjectDraft::previousSessionName().value_or(""));
    const std::string label = previous.empty() ? "the previous session" : "“" + previous + "”";
    // The sound first: once saved, the restore goes on without asking again.
    if (!confirmStopSound({"restoring the previous session", "restore " + label, "Stop and Restore"})) return false;
    std::string current = trimmingWhitespace(store_.document().show().name);
    if (current.empty()) current = ShowDocumentFormat::untitledShowName;

    StoreAlert alert;
    alert.style = StoreAlert::Style::warning;
    alert.title = "Restore previous session?";
    alert.message = "This replaces the current show “" + current + "” with " + label + ".";
    if (!store_.document().isDirty()) {
        alert.buttons = {"Restore", "Cancel"};
        return store_.prompter().alert(alert) == 0;
    }
    alert.message += "\n\nYou have unsaved changes. Save keeps a real project file before restoring.";
    alert.buttons = {store_.document().setURL() ? "Save and Restore" : "Save As… and Restore", "Don’t Save and Restore",
                     "Cancel"};
    // Once saved, the restore goes on without asking again, unless the show was edited meanwhile.
    return actOnSaveAnswer(store_.prompter().alert(alert), false, [this] {
        if (store_.document().isDirty())
            restorePreviousSession();
        else
            restoreConfirmedPreviousSession();
    });
}

} // namespace qv
