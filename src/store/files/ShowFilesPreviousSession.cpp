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

ShowFiles::Replacement previousSessionReplacement(const std::string& label) {
    return {"restoring the previous session", "restore " + label, "Stop and Restore", label + " was not restored"};
}

std::string previousSessionLabel() {
    const std::string previous = trimmingWhitespace(ProjectDraft::previousSessionName().value_or(""));
    return previous.empty() ? "the previous session" : "“" + previous + "”";
}

} // namespace

bool ShowFiles::restorePreviousSession() {
    // A stash asked for by an earlier replacement may still be on its way to disk.
    if (!draftFolderAnswered()) return false;
    if (!ProjectDraft::hasPreviousSession()) {
        store_.shell().setStatusMessage(kNoPreviousSession);
        return false;
    }
    LeaveAgreement agreed;
    if (!confirmRestorePreviousSession(agreed)) return false;
    return restoreConfirmedPreviousSession(agreed);
}

bool ShowFiles::restoreConfirmedPreviousSession(const LeaveAgreement& agreed) {
    if (!draftFolderAnswered()) return false;
    std::string why;
    auto loaded = ProjectDraft::loadPreviousSession(&why);
    if (!loaded) {
        store_.shell().setStatusMessage(why.empty() ? std::string(kNoPreviousSession)
                                                    : "Previous session not restored: " + why);
        return false;
    }

    // A cue fired, or a sheet's change typed, while a save asked for ran is asked about now.
    if (!mayReplaceNow(previousSessionReplacement(previousSessionLabel()), agreed)) return false;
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

bool ShowFiles::confirmRestorePreviousSession(LeaveAgreement& agreed) {
    const std::string label = previousSessionLabel();
    const Replacement replacement = previousSessionReplacement(label);
    // The sheets and the sound first: once saved, the restore goes on without asking again (unless a cue
    // started or a sheet was edited meanwhile).
    if (!sheetsLetGo(replacement) || !confirmStopSound(replacement, agreed)) return false;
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
    const int answer = store_.prompter().alert(alert);
    if (answer == 1) {
        agreed.unsavedLetGo = true;
        agreed.savedAt = store_.document().lastSavedAt();
    }
    return actOnSaveAnswer(answer, false, [this, agreed] {
        if (store_.document().isDirty())
            restorePreviousSession();
        else
            restoreConfirmedPreviousSession(agreed);
    });
}

} // namespace qv
