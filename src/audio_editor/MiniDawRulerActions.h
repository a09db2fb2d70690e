#pragma once
// What the Audio Editor's ruler does to the editor: a click sets a single focus point and parks (or, while
// playing, seeks) the playhead; a drag selects a range across all channels; the In and Out flags move the
// export marks (the menu uses the marker commands). None of it moves a range selection. Main thread only.
namespace qv::audioeditor {

class MiniDawEditorState;

/// Ruler times lie within a day.
inline constexpr double kMaxRulerTime = 86400;

/// A click on the ruler at `t`: zero-length all-tracks focus, playhead there, seek while playing.
void setSingleRulerFocus(MiniDawEditorState& state, double t);
/// The range while the ruler is dragged; moves under 1.5 px change nothing.
void provisionalTimelineSelect(MiniDawEditorState& state, double a, double b);
/// The range when the drag ends; grows the canvas when it ends near the timeline's end, keeping the
/// timeline's scroll position.
void commitTimelineSelection(MiniDawEditorState& state, double a, double b);
/// The ruler's drag ended: commits the range and says so.
void rulerCommitRange(MiniDawEditorState& state, double a, double b);

/// A step of dragging the In or Out flag: the marker command without its status text (its undo steps
/// merge, so one drag is one step).
void dragMarkIn(MiniDawEditorState& state, double t);
void dragMarkOut(MiniDawEditorState& state, double t);

} // namespace qv::audioeditor
