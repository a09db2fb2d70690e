// Restore Previous Session: the show that was current before the last replacement comes back, and the
// current one takes its place as the previous session, so two restores in a row swap the two shows.
//
// The previous session is read and decoded on the writer queue, after the stash an earlier replacement
// may still have on its way; the main thread asks the question and puts the show in place once it is
// back. A draft folder that does not answer within kRestoreWaitBound is said so, and its late answer is
// dropped.
#include <QMetaObject>
#include <QPointer>

#include "engine/core/EngineClock.h"
#include "model/TextTrim.h"
#include "store/core/DraftWriter.h"
#include "store/core/StatusLine.h"
#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "store/files/ShowRestores.h"
#include "store/media/MediaIntegrity.h"
#include "store/persistence/ShowDocumentFormat.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"

namespace qv {

namespace {

constexpr const char* kNoPreviousSession = "No previous session stored yet — use Save As… to keep future work";

ShowReplacement previousSessionReplacement(const std::string& label) {
    return {"restoring the previous session", "restore " + label, "Stop and Restore", label + " was not restored"};
}

std::string previousSessionLabel(const std::string& name) {
    const std::string previous = trimmingWhitespace(name);
    return previous.empty() ? "the previous session" : "“" + previous + "”";
}

} // namespace

/// One read of the previous session, shared with the writer queue.
struct ShowRestores::PreviousRead {
    std::optional<ProjectDraft::RestoreResult> loaded;
    std::string why;                 // why a previous session on disk was refused (its size)
    std::optional<std::string> name; // the stashed show's name, from its meta file
    engine::WorkItemPtr watch;
};

ShowRestores::ShowRestores(const GroupBasics& basics, ShowDocument& document, ShellState& shell, Playback& playback,
                           ShowFiles& files)
    : StoreGroup(basics), firing_(basics.firing), clock_(basics.clock), prompter_(basics.prompter),
      deliverPosted_(basics.deliverPosted), document_(document), shell_(shell), status_(basics.status),
      playback_(playback), files_(files) {}

ShowRestores::~ShowRestores() = default;

void ShowRestores::learnPreviousSession() {
    files_.onDraftWriter([this] {
        const bool has = ProjectDraft::hasPreviousSession();
        return [this, has] { assign(previousSession_, has, &ShowRestores::previousSessionChanged); };
    });
}

bool ShowRestores::restorePreviousSession() {
    if (previousRead_) return false; // the read asked for is still on its way
    auto read = std::make_shared<PreviousRead>();
    previousRead_ = read;
    // Behind the stash an earlier replacement may still have on its way.
    files_.onDraftWriter([this, read] {
        read->loaded = ProjectDraft::loadPreviousSession(&read->why);
        if (read->loaded) {
            read->name = ProjectDraft::previousSessionName();
            // Moved media are found again here, so putting the show in place asks the disk nothing.
            MediaIntegrity::healShowPaths(read->loaded->show, read->loaded->setURL
                                                                  ? ShowFiles::projectLookupFor(*read->loaded->setURL)
                                                                  : MediaIntegrity::ProjectLookup{});
        }
        return [this, read] {
            if (previousRead_ != read) return; // past the bound: dropped
            previousRead_.reset();
            previousSessionRead(*read);
        };
    });
    // The watch holds the read weakly: the read holds the watch.
    const std::weak_ptr<PreviousRead> watched = read;
    read->watch = clock_.after(double(kRestoreWaitBound.count()) / 1000.0, [this, watched] {
        if (!previousRead_ || previousRead_ != watched.lock()) return;
        previousRead_.reset();
        status_.set("Previous session not restored: the draft folder " + ProjectDraft::workingDraftPath().string() +
                    " did not answer");
    });
    return true;
}

void ShowRestores::waitForPreviousSessionRead() {
    if (!previousRead_) return;
    files_.draftWriter().waitUntilIdle();
    deliverPosted_();
}

void ShowRestores::previousSessionRead(PreviousRead& read) {
    read.watch.reset();
    assign(previousSession_, read.loaded.has_value(), &ShowRestores::previousSessionChanged);
    if (!read.loaded) {
        status_.set(read.why.empty() ? std::string(kNoPreviousSession) : "Previous session not restored: " + read.why);
        return;
    }
    auto loaded = std::make_shared<ProjectDraft::RestoreResult>(std::move(*read.loaded));
    const std::string label = previousSessionLabel(read.name.value_or(loaded->show.name));
    LeaveAgreement agreed;
    if (!confirmRestorePreviousSession(label, loaded, agreed)) return;
    installPreviousSession(std::move(*loaded), label, agreed);
}

void ShowRestores::installPreviousSession(ProjectDraft::RestoreResult loaded, const std::string& label,
                                          const LeaveAgreement& agreed) {
    // A cue fired, or a sheet's change typed, while a save asked for ran is asked about now.
    if (!files_.mayReplaceNow(previousSessionReplacement(label), agreed)) return;
    // The loaded session is in memory, so the stash may overwrite its files. Pending stack work belongs to
    // the show being replaced and is cancelled with the voices.
    files_.setAsideCurrentShow(std::nullopt);
    files_.installReplacementShow(std::move(loaded.show), std::move(loaded.setURL), loaded.isDirty, loaded.lastSavedAt);
    files_.applySessionUI(loaded.session);
    files_.ensureStacksExist();
    files_.flushDraftNow();
    playback_.prefetchCurrentPage();
    playback_.nowPlaying().refreshBroadcastWaveform();
    status_.set(loaded.message);
}

bool ShowRestores::confirmRestorePreviousSession(const std::string& label,
                                                 const std::shared_ptr<ProjectDraft::RestoreResult>& loaded,
                                                 LeaveAgreement& agreed) {
    const ShowReplacement replacement = previousSessionReplacement(label);
    // The sheets and the sound first: once saved, the restore goes on without asking again (unless a cue
    // started or a sheet was edited meanwhile).
    if (!files_.sheetsLetGo(replacement) || !files_.confirmStopSound(replacement, agreed)) return false;
    std::string current = trimmingWhitespace(document_.show().name);
    if (current.empty()) current = ShowDocumentFormat::untitledShowName;

    StoreAlert alert;
    alert.style = StoreAlert::Style::warning;
    alert.title = "Restore previous session?";
    alert.message = "This replaces the current show “" + current + "” with " + label + ".";
    if (!document_.isDirty()) {
        alert.buttons = {"Restore", "Cancel"};
        return prompter_.alert(alert) == 0;
    }
    alert.message += "\n\nYou have unsaved changes. Save keeps a real project file before restoring.";
    alert.buttons = {document_.setURL() ? "Save and Restore" : "Save As… and Restore", "Don’t Save and Restore",
                     "Cancel"};
    // Once saved, the restore goes on without asking again, unless the show was edited meanwhile.
    const int answer = prompter_.alert(alert);
    if (answer == 1) {
        agreed.unsavedLetGo = true;
        agreed.savedAt = document_.lastSavedAt();
    }
    return files_.actOnSaveAnswer(answer, false, [this, loaded, label, agreed] {
        if (document_.isDirty())
            restorePreviousSession();
        else
            installPreviousSession(std::move(*loaded), label, agreed);
    });
}

} // namespace qv
