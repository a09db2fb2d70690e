/*
 * Renders the edited session to an audio file and reports the result, either at a path the user
 * chooses or in the board folder, from where the mix is placed on the Board or in the Stack. A
 * requested mode is first resolved to a time range, then the destination's method checks that no
 * bounce is running, raises isBusy and starts asynchronous work. The callback hangs on the store's
 * editing object, so its store part runs even if the editor object is gone. A render refused over
 * unreadable clips can be started again without them once the user agrees; otherwise settle() ends
 * the run and lowers isBusy.
 */
#include "audio_editor/MiniDawExport.h"

#include "audio_editor/MiniDawClipOps.h"
#include "audio_editor/MiniDawLayout.h"
#include "platform/core/WhenReady.h"
#include "platform/settings/Settings.h"
#include "store/core/StorePrompter.h"
#include "store/core/ViewServices.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/shell/ShellState.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace qv::audioeditor {

namespace fs = std::filesystem;

namespace {

// Shortest range a selection bounce renders, in seconds; the marker and entire-project ranges are
// not widened by it.
constexpr double kMinBounce = 0.05;

/// "<label>/<file name>", one separator even where the label ends in one ("~/").
std::string inFolder(const std::string& label, const std::string& name) {
    return label.ends_with('/') ? label + name : label + "/" + name;
}

/// " without 'Crowd.wav' (missing)" for a mix that lacks clips, else nothing.
std::string without(const MiniDawBounces::Outcome& outcome) {
    // The leading space lets callers append the result directly, with nothing to trim when no clip
    // was left out.
    return outcome.leftOut.empty() ? std::string() : " without " + outcome.leftOut;
}

} // namespace

// The ends are compared by absolute distance because b may lie before a. No selection at all
// counts as none, as does one shorter than the layout's minimum.
bool hasBounceSelection(const MiniDawEditorState& state) {
    return state.editSelection && std::abs(state.editSelection->b - state.editSelection->a) >= layout::kMinSelection;
}

bool bounceRangeModeAvailable(const MiniDawEditorState& state, BounceRangeMode mode) {
    switch (mode) {
    case BounceRangeMode::selection: return hasBounceSelection(state);
    case BounceRangeMode::markers: return true;
    case BounceRangeMode::entireProject: return state.session().contentEnd() > 0.01;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new mode is not handled.
    return false;
}

bool bounceRangeModeIsEnabled(const MiniDawEditorState& state) {
    return bounceRangeModeAvailable(state, state.bounceRangeMode);
}

std::optional<MiniDawSession::Range> resolvedBounceRange(const MiniDawEditorState& state, BounceRangeMode mode) {
    const MiniDawSession& session = state.session();
    switch (mode) {
    case BounceRangeMode::selection: {
        if (!hasBounceSelection(state)) return std::nullopt;
        const double lo = state.editSelection->lo(), hi = state.editSelection->hi();
        // Widens a very short selection to the right, keeping its start: one from 4.00 to 4.02
        // that passes the selection minimum renders 4.00 to 4.05.
        return MiniDawSession::Range{lo, std::max(hi, lo + kMinBounce)};
    }
    case BounceRangeMode::markers: return MiniDawSession::Range{layout::clampedIn(session), session.resolvedExportEnd()};
    case BounceRangeMode::entireProject: return session.entireProjectBounceRange();
    }
    return std::nullopt;
}

// The exporter lives as a direct child of the state, so repeated calls find the same object, with
// its chooseFile hook and running work, instead of making another. The state owns it; the
// reference must not outlive the state.
MiniDawExport& MiniDawExport::of(MiniDawEditorState& state) {
    if (auto* existing = state.findChild<MiniDawExport*>(QString(), Qt::FindDirectChildrenOnly)) return *existing;
    return *new MiniDawExport(state);
}

MiniDawExport::MiniDawExport(MiniDawEditorState& state) : QObject(&state), state_(state) {}

std::string MiniDawExport::folderLabel() const {
    return MiniDawBounces::shortLabel(MiniDawBounces::rememberedDirectory(state_.store.settings));
}

void MiniDawExport::presentBouncePrompt(BounceDestination destination) {
    state_.bounceDestination = destination;
    // Overrides the mode picked last time: an existing selection wins, and markers are the
    // fallback because that mode is always available.
    state_.bounceRangeMode = hasBounceSelection(state_) ? BounceRangeMode::selection : BounceRangeMode::markers;
    state_.showBouncePrompt = true;
    state_.touch();
}

void MiniDawExport::resetMarkers() {
    MiniDawSession s = state_.session();
    s.exportIn = 0;
    // Leaves a 0.05 s tail after the content but never goes below one second: content ending at 12
    // gives 12.05, content ending at 0.4 gives 1.0.
    s.exportOut = std::max(s.contentEnd() + 0.05, 1.0);
    s.exportOutUserSet = false;
    commitChange(state_, std::move(s), kResetUndoLabel); // markers already there: no step
    state_.statusLocal = kResetStatus;
    state_.touch();
}

void MiniDawExport::runBounce(BounceDestination destination, BounceRangeMode mode) {
    // Resolved when the bounce starts, not when the sheet opened, so a selection cleared in
    // between ends in a status message instead of a render.
    const auto range = resolvedBounceRange(state_, mode);
    if (!range) {
        state_.statusLocal = mode == BounceRangeMode::selection ? "Select a timeline range first (drag the ruler)"
                                                                : "Nothing to bounce in that range";
        state_.touch();
        return;
    }
    const std::string label = text(mode);
    switch (destination) {
    case BounceDestination::file: bounceToFile(*range, label); break;
    case BounceDestination::board: exportToBoard(*range, label); break;
    case BounceDestination::stack: exportToStack(*range, label); break;
    }
}

void MiniDawExport::bounceToFile(MiniDawSession::Range range, const std::string& modeLabel) {
    // The bar's buttons are off while a bounce runs; a call that gets here anyway waits its turn.
    if (state_.isBusy || !chooseFile) return;
    const fs::path folder = MiniDawBounces::rememberedDirectory(state_.store.settings);
    // Read before the dialog because the proposed extension depends on it; the same value is used
    // for the render.
    const MiniDawBounceFormat format = state_.bounceFormat;
    const std::string extension(fileExtension(format));
    BounceSaveRequest request;
    request.folder = folder;
    request.extension = extension;
    request.proposedName = state_.session().name + "." + extension;
    request.message = "Bounce to " + MiniDawBounces::shortLabel(folder) + " · change folder anytime · " + modeLabel;
    const auto chosen = chooseFile(request);
    // A cancelled dialog leaves the remembered folder, the status and isBusy as they were.
    if (!chosen || chosen->empty()) return;
    // Remembered before the mixdown: the next dialog opens there even if this bounce fails.
    MiniDawBounces::remember(state_.store.settings, *chosen);
    bounceSessionToFile(state_.session(), *chosen, format, range, modeLabel, MiniDawBounces::UnreadableClips::refuse);
}

bool MiniDawExport::leaveOutOnceAsked(const MiniDawBounces::Outcome& outcome) {
    if (!outcome.refusedForLeftOut) return false;
    StoreAlert alert;
    alert.title = "Some clips cannot be read";
    alert.message = outcome.leftOut + " cannot be read. Bounce without them? The mix will lack their audio.";
    alert.buttons = {"Bounce Without Them", "Cancel"};
    alert.style = StoreAlert::Style::warning;
    // The answer is the index of the button pressed, so "Bounce Without Them" must stay first in
    // the list.
    return state_.store.services.prompter().alert(alert) == 0;
}

void MiniDawExport::settle(const std::string& status) {
    state_.statusLocal = status;
    // Lowered before the signal, so a listener to bounceSettled can start the next bounce at once.
    state_.isBusy = false;
    state_.touch();
    emit bounceSettled();
}

// Does not test isBusy itself: the retry without unreadable clips calls it while the flag is still
// up, and a test here would drop that retry silently.
void MiniDawExport::bounceSessionToFile(const MiniDawSession& session, const fs::path& file, MiniDawBounceFormat format,
                                        MiniDawSession::Range range, const std::string& modeLabel,
                                        MiniDawBounces::UnreadableClips unreadable) {
    state_.isBusy = true;
    state_.statusLocal = "Bouncing…";
    state_.touch();
    running_ = MiniDawBounces::bounceToFileAsync(session, file, format, range, unreadable);
    QPointer<MiniDawExport> self(this);
    ShellState* shell = &state_.store.shell;
    whenReady(running_, &state_.store.editing,
              [self, shell, session, file, format, range, modeLabel](const MiniDawBounces::Outcome& outcome) {
                  if (outcome.file) {
                      const std::string folderLabel = MiniDawBounces::shortLabel(outcome.file->parent_path());
                      shell->setStatusMessage("Audio Editor bounce · " + folderLabel +
                                              (outcome.leftOut.empty() ? "" : " ·" + without(outcome)));
                      // The shell has its message by now; the rest needs the editor's state, which
                      // is gone once the pointer is null.
                      if (!self) return;
                      self->state_.lastBounceURL = outcome.file->string();
                      // With the folder label "~/" this can read: Bounced (Bounce from markers)
                      // without 'Crowd.wav' (missing) → ~/Mix.wav.
                      return self->settle("Bounced (" + modeLabel + ")" + without(outcome) + " → " +
                                          inFolder(folderLabel, outcome.file->filename().string()));
                  }
                  if (!self) return;
                  if (self->leaveOutOnceAsked(outcome))
                      return self->bounceSessionToFile(session, file, format, range, modeLabel,
                                                       MiniDawBounces::UnreadableClips::leaveOut);
                  // Reached when the user declines the retry or when the render failed for another
                  // reason, which then supplies its own error text.
                  self->settle(outcome.refusedForLeftOut ? "Bounce cancelled · " + outcome.leftOut + " cannot be read"
                                                         : outcome.error);
              });
}

void MiniDawExport::exportToBoard(MiniDawSession::Range range, const std::string& modeLabel) {
    exportToShow(range, modeLabel, false);
}

void MiniDawExport::exportToStack(MiniDawSession::Range range, const std::string& modeLabel) {
    exportToShow(range, modeLabel, true);
}

void MiniDawExport::exportToShow(MiniDawSession::Range range, const std::string& modeLabel, bool toStack) {
    // Tested here rather than in exportSessionToShow, which the retry enters with the flag still
    // up.
    if (state_.isBusy) return;
    exportSessionToShow(state_.session(), range, modeLabel, toStack, MiniDawBounces::UnreadableClips::refuse);
}

void MiniDawExport::exportSessionToShow(const MiniDawSession& session, MiniDawSession::Range range,
                                        const std::string& modeLabel, bool toStack,
                                        MiniDawBounces::UnreadableClips unreadable) {
    state_.isBusy = true;
    state_.statusLocal = toStack ? "Exporting to Stack…" : "Exporting to Board…";
    state_.touch();
    running_ = MiniDawBounces::bounceIntoFolderAsync(session, MiniDawBounces::boardFolder(), range, unreadable);
    QPointer<MiniDawExport> self(this);
    ShowEditing* editing = &state_.store.editing;
    ShellState* shell = &state_.store.shell;
    // Delivered to the store even when the editor closed meanwhile: the mix is placed all the same.
    whenReady(running_, editing,
              [self, editing, shell, session, modeLabel, toStack, range](const MiniDawBounces::Outcome& outcome) {
                  // Starts as the render's error and is replaced by the placement result or,
                  // further down, by the cancellation text.
                  std::string status = outcome.error;
                  if (outcome.file) {
                      const std::string name = outcome.file->filename().string();
                      // A failed placement is explained by the shell's status message, so that
                      // must be read before anything else overwrites it.
                      const auto placed =
                          toStack ? editing->importRenderedAudioToStack(*outcome.file, session.name, kSourceLabel)
                                  : editing->importRenderedAudioToBoard(*outcome.file, session.name, kSourceLabel);
                      // A placement that failed says why (the store's text) and that the file was kept.
                      status = placed ? std::string(toStack ? "Added to Stack (" : "Added to Board (") + modeLabel +
                                            ")" + without(outcome) + " · " + name
                                      : shell->statusMessage() + " · " + name + " kept in Bounces";
                  }
                  if (!self) return;
                  // Set even when the placement failed, since the rendered file exists either way.
                  if (outcome.file) self->state_.lastBounceURL = outcome.file->string();
                  if (self->leaveOutOnceAsked(outcome))
                      return self->exportSessionToShow(session, range, modeLabel, toStack,
                                                       MiniDawBounces::UnreadableClips::leaveOut);
                  if (outcome.refusedForLeftOut) status = "Bounce cancelled · " + outcome.leftOut + " cannot be read";
                  self->settle(status);
              });
}

} // namespace qv::audioeditor
