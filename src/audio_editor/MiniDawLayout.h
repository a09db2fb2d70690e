#pragma once
// The numbers of the editor's window: the timeline's columns and rows, the header cell's compact rule
// and fader height, the drop time on a lane, the effective marks the ruler and lanes show, and the clip
// files the warm-ups prepare. No widgets.
#include "model/audio_editor/MiniDawSession.h"

#include <string>
#include <vector>

namespace qv::audioeditor {

class MiniDawEditorState;

namespace layout {

inline constexpr double kHeaderColumnW = 196;
inline constexpr double kDividerW = 1;
inline constexpr double kRulerH = 28;
inline constexpr double kSeparatorH = 4;
/// The three separators between the four channels.
inline constexpr double kSeparatorsH = 3 * kSeparatorH;
inline constexpr double kMinLaneH = 48;
inline constexpr double kMinViewportW = 120;
inline constexpr double kProcessorStripH = 218;
/// Below this row height the header cell uses its small font and tight spacing.
inline constexpr double kCompactRowH = 104;
/// A drag range shorter than this is no selection for the bounce sheet.
inline constexpr double kMinSelection = 0.015;
/// The lowest zoom a time read from x (or a tick placed) honours.
inline constexpr double kMinTimePPS = 0.05;
/// Qt's widget coordinates stay below 2^24: no lane or block reaches past this.
inline constexpr double kMaxWidgetExtent = 16'000'000;

/// The visible lane width for a timeline area `width` wide.
double viewportWidth(double width);
/// Each channel's row height for a timeline area `height` high.
double laneHeight(double height);
/// The four rows, the ruler and the separators.
double contentHeight(double laneH);
/// The scrollable lane width.
double laneWidth(double viewportW, double timelineSeconds, double pixelsPerSecond);
double faderHeight(double rowH);
bool compactRow(double rowH);
/// The seconds `dx` pixels span at a zoom: dx / max(pps, 0.05), the zoom's lowest honoured everywhere
/// (a drop, a sweep, a flag drag), so what moves stays under the pointer at every zoom.
double secondsAcross(double dx, double pixelsPerSecond);
/// Seconds at x on a lane, for a drop or a sweep: secondsAcross(x) within 0…86400 (0 for a non-number).
double dropTime(double x, double pixelsPerSecond);
/// The In mark limited to 0 … the session's effective Out mark.
double clampedIn(const MiniDawSession& session);
/// The row height of channel `index`: `forced` when given, else the stored height, else 100.
double rowHeight(const std::vector<double>& trackHeights, int index, const double* forced);

/// The clips' files, each once, without empty paths, in session order.
std::vector<std::string> clipPaths(const MiniDawSession& session);

} // namespace layout

/// Seeds the four row heights with max(h, 48); writes only when they differ.
void syncTrackHeights(MiniDawEditorState& state, double h);

} // namespace qv::audioeditor
