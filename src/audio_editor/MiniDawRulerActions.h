#pragma once
// What the Audio Editor's ruler does to the editor: a click sets a single focus point and parks (or, while
// playing, seeks) the playhead; a drag selects a range across all channels; the In and Out flags and the
// ruler's menu move the export marks. None of it moves a range selection. Main thread only.
namespace qv::audioeditor {

class MiniDawEditorState;

/// Ruler times lie within a day.
inline constexpr double kMaxRulerTime = 86400;

/// Ends typing in a text field so the editor's keys drive the transport again.
void leaveTextEntry(MiniDawEditorState& state);

/// A click on the ruler at `t`: zero-length all-tracks focus, playhead there, seek while playing.
void setSingleRulerFocus(MiniDawEditorState& state, double t);
/// The range while the ruler is dragged; moves under 1.5 px change nothing.
void provisionalTimelineSelect(MiniDawEditorState& state, double a, double b);
/// The range when the drag ends; grows the canvas when it ends near the timeline's end, keeping the
/// timeline's scroll position.
void commitTimelineSelection(MiniDawEditorState& state, double a, double b);
/// The ruler's drag ended: commits the range and says so.
void rulerCommitRange(MiniDawEditorState& state, double a, double b);

/// Sets the In or Out mark at `t` as one undo step (merged with the next ones of the same mark) and says so.
void setMarkIn(MiniDawEditorState& state, double t);
void setMarkOut(MiniDawEditorState& state, double t);
/// A step of dragging the In or Out flag: the same change without a status text.
void dragMarkIn(MiniDawEditorState& state, double t);
void dragMarkOut(MiniDawEditorState& state, double t);

/// The Out mark as the ruler shows it: the operator's, or an automatic one covering the content.
double shownExportOut(const MiniDawEditorState& state);

} // namespace qv::audioeditor
