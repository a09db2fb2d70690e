/*
 * Carries out the Audio Editor's commands for the clipboard, slicing, deleting, playback, markers
 * and undo. A command finds its target in the editor state (the selected clip, the time selection
 * or the playhead), leaves clip edits to the functions of MiniDawClipOps and reports through
 * `statusLocal` and `touch()`. Playback hands the state's session to the preview, with the time
 * selection deciding the span, the loop and where the playhead comes to rest. Undo and redo first
 * bring the store's session level with the editor's, since the history step is taken from there.
 */
#include "audio_editor/MiniDawCommands.h"

#include "audio_editor/MiniDawClipOps.h"
#include "audio_editor/StatusText.h"
#include "model/UIPrefs.h"
#include "platform/core/Date.h"
#include "platform/settings/Settings.h"
#include "shell/ShowKeymap.h"
#include "shell/theme/TimeText.h"
#include "store/core/MiniDawPreview.h"
#include "store/core/PlaybackServices.h"
#include "store/core/StorePrompter.h"
#include "store/core/ViewServices.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

#include <algorithm>
#include <cmath>

namespace qv::audioeditor {

namespace {

// NaN is tested first because every comparison with it is false, so std::clamp would hand it back
// unchanged. Infinity needs no such case and ends at kMaxMarkerTime; −3 gives 0.
double limitMarker(double t) {
    if (std::isnan(t)) return 0;
    return std::clamp(t, 0.0, kMaxMarkerTime);
}

// Separates a dragged range from a point selection. An empty selection gives false, so callers may
// dereference the optional after a true result.
bool isRange(const std::optional<MiniDawEditSelection>& selection) {
    return selection && selection->hi() - selection->lo() >= kPointSelection;
}

std::string quoted(const std::string& name) { return "“" + name + "”"; }

// Shared by the four marker commands. It edits a copy, so commitChange can compare it with the
// state's session: setting a marker where it already stands records no undo step, yet the status
// line is still written.
void setMark(MiniDawEditorState& state, bool in, double time, bool fromKeyboard) {
    MiniDawSession s = state.session();
    const double t = limitMarker(time);
    if (in) {
        s.exportIn = t;
    } else {
        s.exportOut = t;
        // Tells an Out placed by the user from an automatic one; it is set before the canvas is
        // grown on the same copy. In has no such flag.
        s.exportOutUserSet = true;
    }
    // Canvas to 60 s past the content and marks; an automatic Out only ever moves out over the content.
    s.expandCanvasIfNeeded();
    // In and Out have separate coalescing keys, so moving one marker is not folded into the undo
    // step of the other.
    commitChange(state, std::move(s), in ? "Audio Editor · set In" : "Audio Editor · set Out",
                 std::string(in ? "daw-mark-in" : "daw-mark-out"));
    state.statusLocal = std::string(in ? "In marker → " : "Out marker → ") + formatTime(t) +
                        (fromKeyboard ? " · selection unchanged" : "");
    state.touch();
}

// Returns void so that commands can write `return status(...)` and leave with their message in one
// statement.
void status(MiniDawEditorState& state, std::string text) {
    state.statusLocal = std::move(text);
    state.touch();
}

/// The editor's session reaches the store before a history step, so the step's "now" is current.
void flushSession(MiniDawEditorState& state) {
    // Needed because the state commits its session to the store only after a delay, so the store
    // can lag behind the latest edit. Equal sessions are not committed again.
    if (!(state.session() == state.store.document.miniDawSession()))
        state.store.editing.commitMiniDawSession(state.session());
}

} // namespace

// Non-finite times become 0 before the clamp, so infinity reads 0:00.00 and not the largest marker
// time.
std::string formatTime(double seconds) {
    // The shared minutes form carries a rounded-up minute (59.999 s reads "1:00.00").
    return formatTimeMinutes(std::isfinite(seconds) ? std::clamp(seconds, 0.0, kMaxMarkerTime) : 0.0);
}

void leaveTextEntry(MiniDawEditorState& state) {
    state.mixNameFocused = false;
    state.transportKeyboardActive = true;
    if (ShowKeymap::isTypingInTextField()) ShowKeymap::focusService()->endTextEditing();
    state.touch();
}

// The channel index is kept beside the clip because duplicateSelectedAtTrackEnd needs it when
// nothing is selected.
void copySelectedClip(MiniDawEditorState& state) {
    const auto selected = resolvedSelectedClip(state);
    if (!selected) return status(state, "Select a clip first · Ctrl+C");
    state.clipClipboard = selected->clip;
    state.clipClipboardTrackIndex = selected->trackIndex;
    status(state, "Copied " + quoted(selected->clip.name) + " · Ctrl+V paste · Ctrl+D at track end");
}

// `selected` holds its own copy of the clip, so its name can still be shown after removeClip has
// taken it out of the session. The undo step is the one removeClip records.
void cutSelectedClip(MiniDawEditorState& state) {
    const auto selected = resolvedSelectedClip(state);
    if (!selected) return status(state, "Select a clip first · Ctrl+X");
    state.clipClipboard = selected->clip;
    state.clipClipboardTrackIndex = selected->trackIndex;
    removeClip(state, selected->trackIndex, selected->clip.id);
    state.editSelection.reset();
    status(state, "Cut " + quoted(selected->clip.name) + " · Ctrl+V to paste (same file, nondestructive)");
}

void pasteClipboardAtPlayhead(MiniDawEditorState& state) {
    if (!state.clipClipboard) return status(state, "Clipboard empty · Ctrl+C / Ctrl+X first");
    const int trackIndex = resolvedTrackIndex(state);
    // resolvedTrackIndex gives 0 even for a session without channels, so the bound is checked
    // before an undo step is recorded.
    if (trackIndex < 0 || trackIndex >= int(state.session().tracks.size())) return;
    MiniDawClip clip = newClipCopy(*state.clipClipboard, state.preview().playhead());
    // A paste is undone on its own, not together with the edit before it.
    state.beginEdit("Audio Editor · paste");
    // The insertion records no step itself, so beginEdit has to come before it, while the session
    // is still the one undo should return to.
    insertPastedClip(state, trackIndex, std::move(clip));
}

// Prefers the selected clip and falls back to the clipboard, whose remembered channel must still
// exist. A clip at 4 s lasting 2.5 s gets its copy at 6.5 s.
void duplicateSelectedAtTrackEnd(MiniDawEditorState& state) {
    std::optional<std::pair<int, MiniDawClip>> source;
    if (const auto selected = resolvedSelectedClip(state)) {
        source.emplace(selected->trackIndex, selected->clip);
    } else if (state.clipClipboard && state.clipClipboardTrackIndex >= 0 &&
               state.clipClipboardTrackIndex < int(state.session().tracks.size())) {
        source.emplace(state.clipClipboardTrackIndex, *state.clipClipboard);
    }
    if (!source) return status(state, "Select a clip (or Ctrl+C first) · Ctrl+D");
    const auto& [trackIndex, clip] = *source;
    // The copy follows its source like one more pass of a loop, as far as the timeline reaches.
    const double at = newClipStart(clip.timelineStart + clip.duration, clip.duration);
    insertDuplicateOf(state, clip.id, trackIndex, at, clip,
                      printed("Duplicated “%s” @ %.2fs · end of track (loop once)", clip.name.c_str(), at));
}

// A range selection tries a crossfade first. When that returns false nothing has changed, so the
// fade prompt can open instead.
void performCmdF(MiniDawEditorState& state) {
    if (isRange(state.editSelection) &&
        applyCrossfadeFromRange(state, state.editSelection->lo(), state.editSelection->hi()))
        return;
    openFadePrompt(state);
}

void performSliceOnSelection(MiniDawEditorState& state) {
    if (!state.editSelection) return status(state, "No selection · drag center of a clip (or ruler) first");
    // Works on a copy because the slice may clear `state.editSelection` while it still reads the
    // selection passed by reference.
    const MiniDawEditSelection selection = *state.editSelection;
    sliceAtSelection(state, selection);
}

void performDeleteOnSelection(MiniDawEditorState& state) {
    if (!state.editSelection) return status(state, "No selection to delete");
    if (!isRange(state.editSelection))
        return status(state, "Drag a range to delete · point select uses Ctrl+E to split");
    const MiniDawEditSelection selection = *state.editSelection;
    deleteSelectionRange(state, selection);
}

void deleteSelectedClipWithConfirm(MiniDawEditorState& state) {
    const auto selected = resolvedSelectedClip(state);
    if (!selected) return;
    if (UIPrefs::confirmMiniDawClipDelete()) {
        StoreAlert alert;
        alert.title = "Delete clip " + quoted(selected->clip.name) + "?";
        alert.message = "Removes this timeline block only. The audio file stays on disk (nondestructive). You can "
                        "paste a copy later if it is still on the clipboard.";
        alert.buttons = {"Delete", "Cancel"};
        alert.style = StoreAlert::Style::warning;
        alert.checkBoxTitle = "Don’t ask again";
        const StoreAlertAnswer answer = state.store.services.prompter().alertWithCheckBox(alert);
        // The check box is stored whichever button was pressed.
        if (answer.checked) state.store.settings.set(UIPrefs::Key::confirmMiniDawClipDelete, false);
        // Button 0 is "Delete", the first entry of `alert.buttons`, so the order of that list
        // matters.
        if (answer.button != 0) return;
    }
    removeClip(state, selected->trackIndex, selected->clip.id);
    state.editSelection.reset();
    status(state, "Deleted " + quoted(selected->clip.name) + " · file kept");
}

// Keeps the loop on the timeline and at least 0.05 s long. With a 30 s timeline, a selection of
// 29–40 s loops 29–30 s, and one of 35–40 s loops 30–30.05 s.
std::optional<std::pair<double, double>> selectionLoopSpan(const MiniDawEditorState& state) {
    if (!state.loopSelection || !isRange(state.editSelection)) return std::nullopt;
    const double T = state.timelineSeconds();
    const double start = std::clamp(state.editSelection->lo(), 0.0, T);
    const double end = std::max(start + 0.05, std::min(state.editSelection->hi(), T));
    return std::pair{start, end};
}

void toggleSpacePlayback(MiniDawEditorState& state) {
    leaveTextEntry(state);
    MiniDawPreview& preview = state.preview();
    if (preview.isPlaying()) return stopEditorTransport(state);
    const double T = state.timelineSeconds();
    const double p = preview.displayPlayhead();
    double from = 0;
    std::optional<double> until;
    bool loop = false;
    if (const auto span = selectionLoopSpan(state)) {
        from = span->first;
        until = span->second;
        loop = true;
    } else {
        from = std::max(std::min(std::isnan(p) ? 0.0 : p, T), 0.0);
        // Without a loop, the range plays once up to its end, if the preference is on. For a range
        // of 5–8 s, a playhead at 6 plays 6–8 and one at 9 plays 5–8.
        if (UIPrefs::audioEditorPauseReturnsToSelection() && isRange(state.editSelection)) {
            const double lo = state.editSelection->lo(), hi = state.editSelection->hi();
            until = hi;
            // A playhead inside the range (within 10 ms) starts where it is.
            if (from < lo - 0.01 || from > hi + 0.01) from = lo;
        }
    }
    preview.play(state.session(), from, until, loop);
    // The result of `play` is read back from the preview. A loop implies that `until` was set
    // above, so dereferencing it is valid.
    if (preview.isPlaying()) {
        if (loop)
            status(state, "Loop · " + formatTime(from) + "–" + formatTime(*until));
        else if (until)
            status(state, "Play selection · " + formatTime(from) + "–" + formatTime(*until));
        else
            status(state, "Play · " + formatTime(from));
        return;
    }
    const std::string note = preview.transportNote();
    status(state, note.empty() ? "Nothing to play under playhead · drop audio or move playhead onto a clip" : note);
}

// The playhead is read before the stop and set after it, so the resting place does not depend on
// what stopping does to it. A point selection also counts as a place to return to.
void stopEditorTransport(MiniDawEditorState& state) {
    MiniDawPreview& preview = state.preview();
    const double p = preview.displayPlayhead();
    preview.stop();
    const bool back = UIPrefs::audioEditorPauseReturnsToSelection() && state.editSelection.has_value();
    const double head =
        back ? std::clamp(state.editSelection->lo(), 0.0, state.timelineSeconds()) : (std::isnan(p) ? 0.0 : p);
    preview.setPlayhead(head);
    status(state, (back ? "Stopped · back to selection " : "Stopped · ") + formatTime(head) + " · Space = play");
}

// A point selection across all tracks beats the playhead. A range, or a selection scoped to a
// channel or clip, leaves the marker at the playhead.
double markerPlacementTime(const MiniDawEditorState& state) {
    const auto& selection = state.editSelection;
    if (selection && std::holds_alternative<MiniDawEditSelection::AllTracks>(selection->scope) && !isRange(selection))
        return limitMarker(selection->lo());
    return limitMarker(state.preview().playhead());
}

void setMarkIn(MiniDawEditorState& state, double time) { setMark(state, true, time, false); }
void setMarkOut(MiniDawEditorState& state, double time) { setMark(state, false, time, false); }
void setMarkInAtTimelineFocus(MiniDawEditorState& state) { setMark(state, true, markerPlacementTime(state), true); }
void setMarkOutAtTimelineFocus(MiniDawEditorState& state) { setMark(state, false, markerPlacementTime(state), true); }

// Success is not reported here: the state's onUndoEpoch writes that status when the history moves.
void undoInEditor(MiniDawEditorState& state) {
    flushSession(state);
    if (!state.store.document.undo()) status(state, "Nothing to undo");
}

void redoInEditor(MiniDawEditorState& state) {
    flushSession(state);
    if (!state.store.document.redo()) status(state, "Nothing to redo");
}

void showUndoHistory(MiniDawEditorState& state) {
    state.store.shell.setShown(ShellState::Sheet::showUndoHistory, true);
    state.store.document.refreshUndoPublished();
}

} // namespace qv::audioeditor
