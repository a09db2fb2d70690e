/*
 * Computes which whole seconds get a mark in a visible stretch of the timeline, and where.
 * gridMarks and rulerMarks widen the region, choose steps from the ladder by zoom, and leave the
 * listing to one shared helper. Marks are multiples of the step counted from time zero, so they
 * keep their places whatever region is asked for.
 */
#include "audio_editor/TimelineTicks.h"

#include "audio_editor/MiniDawLayout.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace qv::audioeditor::TimelineTicks {

namespace {

/// Label room left of the region.
constexpr double kRulerLead = 80;
/// Slack right of the region, so a line on its edge is drawn.
constexpr double kGridTail = 2;
constexpr double kRulerTail = 4;
constexpr double kGridLead = 2;

/// The timeline's last whole second, within the range a tick time can hold.
long long lastSecond(double duration) {
    if (!(duration > 0)) return 0;
    // Rounding up lets a timeline of 90.5 s have a mark at 91. The cap comes before the cast,
    // since a double beyond the integer's range cannot be converted.
    return (long long)std::ceil(std::min(duration, double(INT_MAX)));
}

std::vector<Mark> marks(double from, double right, double duration, double pps, int step, int majorEvery) {
    std::vector<Mark> out;
    if (!(pps > 0) || !std::isfinite(right)) return out;
    const long long last = lastSecond(duration);
    // The counter is a long long so that adding a step near INT_MAX does not overflow before the
    // comparison with last.
    for (long long t = first(from, pps, step); t <= last; t += step) {
        const double x = double(t) * pps;
        if (x > right) break;
        out.push_back({int(t), x, t % majorEvery == 0});
    }
    return out;
}

} // namespace

int first(double x, double pps, int step) {
    step = std::max(step, 1);
    if (!std::isfinite(x)) return 0;
    const double t = double(step) * std::floor(x / std::max(pps, layout::kMinTimePPS) / double(step));
    if (!(t > 0)) return 0;
    // The cap is the largest multiple of step that an int holds, so the result is still a true
    // tick.
    return int(std::min(t, double(INT_MAX - INT_MAX % step)));
}

// At 10 px per second, grid lines need 12 px and get step 2, while labels need 72 px and get step
// 10, as 5 gives just 50.
int stepFor(double pps, double minSpacing) {
    for (int step : ladder) {
        if (double(step) * pps >= minSpacing) return step;
    }
    return ladder.back();
}

std::string label(int seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

bool changed(double oldPps, double oldDuration, double pps, double duration) {
    // The negated comparisons make a NaN on either side count as a change, so the marks are drawn
    // again.
    return !(std::abs(pps - oldPps) <= kRedrawTolerance) || !(std::abs(duration - oldDuration) <= kRedrawTolerance);
}

std::vector<Mark> gridMarks(double left, double right, double duration, double pps) {
    const int step = gridStep(pps);
    return marks(left - kGridLead, right + kGridTail, duration, pps, step, kGridMajorEvery * step);
}

std::vector<Mark> rulerMarks(double left, double right, double duration, double pps) {
    return marks(left - kRulerLead, right + kRulerTail, duration, pps, rulerTickStep(pps), rulerLabelStep(pps));
}

} // namespace qv::audioeditor::TimelineTicks
