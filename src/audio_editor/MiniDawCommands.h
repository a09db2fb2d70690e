#pragma once
// The Audio Editor's commands: the clip clipboard, duplicate, slice and delete on the selection, Space
// playback and its stop, the In and Out markers, undo and redo. The key monitor, the transport bar, the
// editor body and the ruler call them. Each reports in one line of `statusLocal`; none throws, and an
// edit records its undo step with the session as it was before the change. Main thread only.
#include "audio_editor/MiniDawEditorState.h"

#include <optional>
#include <string>
#include <utility>

namespace qv::audioeditor {

/// A selection shorter than this is a single time point (a focus), not a range.
inline constexpr double kPointSelection = 0.015;
/// Marker times are limited to 0…this.
inline constexpr double kMaxMarkerTime = 86400;

/// "m:ss.ss" of a time: negative and non-finite times read 0:00.00, and a time that rounds up to a whole
/// minute carries it (119.999 s reads "2:00.00").
std::string formatTime(double seconds);

/// Ends typing in the editor's text fields so its keys drive the transport again.
void leaveTextEntry(MiniDawEditorState& state);

// ---- Clipboard and clip commands
void copySelectedClip(MiniDawEditorState& state);
void cutSelectedClip(MiniDawEditorState& state);
void pasteClipboardAtPlayhead(MiniDawEditorState& state);
void duplicateSelectedAtTrackEnd(MiniDawEditorState& state);
/// A crossfade over the selection, else the fade prompt.
void performCmdF(MiniDawEditorState& state);
void performSliceOnSelection(MiniDawEditorState& state);
void performDeleteOnSelection(MiniDawEditorState& state);
/// Removes the selected clip, asking first unless the operator switched the question off.
void deleteSelectedClipWithConfirm(MiniDawEditorState& state);

// ---- Transport
void toggleSpacePlayback(MiniDawEditorState& state);
void stopEditorTransport(MiniDawEditorState& state);
/// The loop range when looping is on and a range is selected; never shorter than 0.05 s.
std::optional<std::pair<double, double>> selectionLoopSpan(const MiniDawEditorState& state);

// ---- Markers
/// The ruler's single all-tracks focus when there is one, else the playhead; within 0…86400.
double markerPlacementTime(const MiniDawEditorState& state);
void setMarkIn(MiniDawEditorState& state, double time);
void setMarkOut(MiniDawEditorState& state, double time);
/// I and O: at markerPlacementTime, the status saying the selection stays.
void setMarkInAtTimelineFocus(MiniDawEditorState& state);
void setMarkOutAtTimelineFocus(MiniDawEditorState& state);

// ---- History
/// The store's undo and redo, after handing the store the editor's latest session (a commit still
/// waiting would otherwise be missing from the redo step).
void undoInEditor(MiniDawEditorState& state);
void redoInEditor(MiniDawEditorState& state);
/// Opens the undo history panel over the editor.
void showUndoHistory(MiniDawEditorState& state);

} // namespace qv::audioeditor
