/*
 * Works out the sizes of the timeline area, converts pixels to seconds and gathers the clips' file
 * paths. The functions in the layout namespace only compute from their arguments; syncTrackHeights
 * is the one that writes to the editor state.
 */
#include "audio_editor/MiniDawLayout.h"

#include "audio_editor/MiniDawEditorState.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace qv::audioeditor::layout {

double viewportWidth(double width) { return std::max(width - kHeaderColumnW - kDividerW, kMinViewportW); }

// A height of 632 leaves 592 after ruler and separators, so 148 per row; contentHeight(148) gives
// 632 again. Under 232 the minimum of 48 holds and the content is taller than the area.
double laneHeight(double height) { return std::max((height - kRulerH - kSeparatorsH) * 0.25, kMinLaneH); }

double contentHeight(double laneH) { return 4 * laneH + kRulerH + kSeparatorsH; }

double laneWidth(double viewportW, double timelineSeconds, double pixelsPerSecond) {
    return std::max(viewportW, timelineSeconds * pixelsPerSecond);
}

// A row of 100 gives 72. Under about 57 the 16 px margin is the tighter limit, and the floor of 40
// then takes over: a row of 50 gives 34, raised to 40.
double faderHeight(double rowH) { return std::max(std::min(rowH * 0.72, rowH - 16), 40.0); }

bool compactRow(double rowH) { return rowH < kCompactRowH; }

double secondsAcross(double dx, double pixelsPerSecond) {
    // Any zoom, also below 1 px/s, maps pixels the same way; the lowest zoom honoured is 0.05 px/s.
    return dx / std::max(std::isfinite(pixelsPerSecond) ? pixelsPerSecond : 0.0, kMinTimePPS);
}

double dropTime(double x, double pixelsPerSecond) {
    const double t = secondsAcross(x, pixelsPerSecond);
    return std::isfinite(t) ? std::clamp(t, 0.0, MiniDawSession::maxCanvasSeconds) : 0.0;
}

double clampedIn(const MiniDawSession& session) {
    // std::clamp requires that the effective Out is not negative.
    return std::clamp(session.exportIn, 0.0, session.effectiveExportOut());
}

double rowHeight(const std::vector<double>& trackHeights, int index, const double* forced) {
    if (forced) return *forced;
    if (index >= 0 && index < int(trackHeights.size())) return trackHeights[std::size_t(index)];
    return 100;
}

std::vector<std::string> clipPaths(const MiniDawSession& session) {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    for (const auto& track : session.tracks) {
        for (const auto& clip : track.clips) {
            // insert().second is true only for a path's first appearance, which keeps the session
            // order.
            if (!clip.filePath.empty() && seen.insert(clip.filePath).second) out.push_back(clip.filePath);
        }
    }
    return out;
}

} // namespace qv::audioeditor::layout

namespace qv::audioeditor {

void syncTrackHeights(MiniDawEditorState& state, double h) {
    const double v = std::max(h, layout::kMinLaneH);
    const std::vector<double> seeded(4, v);
    if (state.trackHeights == seeded) return;
    state.trackHeights = seeded;
    state.didSeedHeights = true;
    state.touch();
}

} // namespace qv::audioeditor
