#pragma once
// What the files that build volume envelopes (a pad's, a clip's) share.
#include "model/EnvelopePoint.h"

#include <algorithm>
#include <vector>

namespace qv::detail {

/// A new point at `time` with a fresh id.
inline EnvelopePoint envelopePoint(double time, double level) { return EnvelopePoint{Uuid::random(), time, level}; }

/// Stable: points at equal times keep their stored order.
inline void sortByTime(std::vector<EnvelopePoint>& pts) {
    std::stable_sort(pts.begin(), pts.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
}

/// A fade shorter than this (seconds) is no fade: the envelope holds unity there.
inline constexpr double kFadeAudible = 0.001;

} // namespace qv::detail
