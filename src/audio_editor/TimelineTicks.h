#pragma once
// The time scale of the Audio Editor's timeline, shared by the ruler and each lane's second grid: a ladder
// of whole-second steps, the step that keeps marks a minimum distance apart at a zoom, the first tick to
// draw for a region, and the marks of a region. Time t lies at x = t × pps. No widgets; any thread.
#include <array>
#include <string>
#include <vector>

namespace qv::audioeditor {

namespace TimelineTicks {

/// Candidate steps in whole seconds (there is no 15-minute step).
inline constexpr std::array<int, 13> ladder{1, 2, 5, 10, 15, 30, 60, 120, 300, 600, 1800, 3600, 7200};
/// Minimum spacings in px: grid lines, ruler ticks, ruler labels.
inline constexpr double kGridSpacing = 12;
inline constexpr double kTickSpacing = 8;
inline constexpr double kLabelSpacing = 72;
/// A grid line is major every this many grid steps.
inline constexpr int kGridMajorEvery = 5;
/// Zoom or length changes up to this leave the drawn marks as they are.
inline constexpr double kRedrawTolerance = 0.05;

/// The last multiple of `step` at or before the time under x, never below 0 (a pps at or below 0 counts as
/// 0.05; a step below 1 counts as 1; a non-finite x gives 0).
int first(double x, double pps, int step);
/// The first ladder step that is at least `minSpacing` px wide at `pps`; 7200 when none is.
int stepFor(double pps, double minSpacing);
inline int gridStep(double pps) { return stepFor(pps, kGridSpacing); }
inline int rulerTickStep(double pps) { return stepFor(pps, kTickSpacing); }
inline int rulerLabelStep(double pps) { return stepFor(pps, kLabelSpacing); }
/// "m:ss"; minutes keep counting past an hour ("60:00", "120:00").
std::string label(int seconds);
/// Whether marks drawn for (pps, duration) must be drawn again for the new pair.
bool changed(double oldPps, double oldDuration, double pps, double duration);

/// One mark: its time, its x and whether it is major (a grid line every 5 steps, a labelled ruler tick).
struct Mark {
    int t = 0;
    double x = 0;
    bool major = false;
    friend bool operator==(const Mark&, const Mark&) = default;
};

/// The lane grid's lines for the region left … right of a timeline `duration` seconds long (none when
/// pps ≤ 0).
std::vector<Mark> gridMarks(double left, double right, double duration, double pps);
/// The ruler's ticks for that region, starting 80 px further left so a label whose tick lies left of the
/// region still reaches into it (none when pps ≤ 0).
std::vector<Mark> rulerMarks(double left, double right, double duration, double pps);

} // namespace TimelineTicks

} // namespace qv::audioeditor
