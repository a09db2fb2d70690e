// The pad's volume envelope: resolving it between the marks, rebuilding it from a fade shape,
// deriving the fade lengths back from it, and reading a level at a time.
#include "model/CueEffects.h"
#include "model/detail/EnvelopePoints.h"

#include <algorithm>
#include <cmath>

namespace qv {

using detail::envelopePoint;
using detail::kFadeAudible;
using detail::sortByTime;

namespace {

// Over points sorted by time: a point closer than `distance` to the last kept point replaces it.
std::vector<EnvelopePoint> merged(std::vector<EnvelopePoint> pts, double distance) {
    std::vector<EnvelopePoint> out;
    out.reserve(pts.size());
    for (auto& p : pts) {
        if (!out.empty() && std::abs(p.time - out.back().time) < distance)
            out.back() = std::move(p);
        else
            out.push_back(std::move(p));
    }
    return out;
}

// The last point ends exactly on `hi`: moved there (at unity) when it is within half a
// millisecond, else a unity point is added.
void closeAtUnity(std::vector<EnvelopePoint>& pts, double hi) {
    if (std::abs(hi - pts.back().time) > 0.0005) {
        pts.push_back(envelopePoint(hi, 1));
    } else {
        pts.back().time = hi;
        pts.back().level = 1;
    }
}

} // namespace

std::vector<EnvelopePoint> CueEffects::resolvedEnvelope(double markIn, double markOut) const {
    const double lo = std::min(markIn, markOut - 0.01);
    const double hi = std::max(markOut, lo + 0.01);

    if (volumeEnvelope && !volumeEnvelope->empty()) {
        std::vector<EnvelopePoint> pts = *volumeEnvelope;
        for (auto& p : pts) {
            p.time = std::clamp(p.time, lo, hi);
            p.level = std::clamp(p.level, 0.0, 2.0);
        }
        sortByTime(pts);
        if (pts.front().time != lo) pts.insert(pts.begin(), envelopePoint(lo, pts.front().level));
        if (pts.back().time != hi) pts.push_back(envelopePoint(hi, pts.back().level));
        return merged(std::move(pts), 0.0005);
    }

    std::vector<EnvelopePoint> pts;
    if (fadeIn > kFadeAudible) {
        pts.push_back(envelopePoint(lo, 0));
        pts.push_back(envelopePoint(std::min(hi - 0.001, lo + fadeIn), 1));
    } else {
        pts.push_back(envelopePoint(lo, 1));
    }
    if (fadeOut > kFadeAudible) {
        const double t = std::max(hi - fadeOut, lo + 0.001);
        if (t - 0.0005 > pts.back().time) pts.push_back(envelopePoint(t, 1));
        pts.push_back(envelopePoint(hi, 0));
    } else {
        closeAtUnity(pts, hi);
    }
    return pts;
}

void CueEffects::applyFadeShape(FadeShape shape, double markIn, double markOut, std::optional<double> fadeInSeconds,
                                std::optional<double> fadeOutSeconds) {
    if (!std::isfinite(markIn) || !std::isfinite(markOut)) return;
    const double lo = std::min(markIn, markOut - 0.02);
    const double hi = std::max(markOut, lo + 0.02);
    const double span = hi - lo;
    if (!std::isfinite(span)) return;

    // Each fade at most 48 % of the span, so the two never overlap.
    auto length = [span](std::optional<double> given, double stored) {
        double r = given && !std::isnan(*given) ? *given : stored;
        if (std::isnan(r)) r = 0;
        return std::max(0.0, std::min(0.48 * span, r));
    };
    fadeIn = length(fadeInSeconds, fadeIn);
    fadeOut = length(fadeOutSeconds, fadeOut);

    // The clip fades are built by the same rule on a timeline starting at 0.
    std::vector<EnvelopePoint> pts = MiniDawClip::shapedEnvelope(shape, fadeIn, fadeOut, span);
    for (auto& p : pts)
        p.time += lo;
    pts.back().time = hi;
    volumeEnvelope = std::move(pts);
}

void CueEffects::syncFadeTimesFromEnvelope(double markIn, double markOut) {
    if (!std::isfinite(markIn) || !std::isfinite(markOut)) return;
    const std::vector<EnvelopePoint> p = resolvedEnvelope(markIn, markOut);
    if (p.size() < 2) {
        fadeIn = 0;
        fadeOut = 0;
        return;
    }
    constexpr double kOpen = 0.98;

    double fi = 0;
    if (p.front().level < kOpen) {
        auto it = std::find_if(p.begin() + 1, p.end(), [](const auto& q) { return q.level >= kOpen; });
        fi = (it != p.end() ? it->time : p.back().time) - markIn;
    }

    double fo = 0;
    for (std::size_t i = p.size() - 1; i > 0 && p[i].level < kOpen; --i) {
        fo = markOut - p[i - 1].time;
        if (p[i - 1].level >= kOpen || i - 1 == 0) break;
    }

    // Stored points that are not numbers must not leak into the fade lengths.
    if (std::isnan(fi)) fi = 0;
    if (std::isnan(fo)) fo = 0;
    const double span = markOut - markIn;
    fadeIn = std::max(0.0, std::min(span, fi));
    fadeOut = std::max(0.0, std::min(span - fadeIn, fo));
}

std::vector<EnvelopePoint> CueEffects::mergeNearPoints(std::vector<EnvelopePoint> sorted, double distance) {
    return merged(std::move(sorted), distance);
}

double CueEffects::gain(double at, const std::vector<EnvelopePoint>& points) {
    if (points.empty()) return 1;
    if (at <= points.front().time) return points.front().level;
    if (at >= points.back().time) return points.back().level;
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
        const EnvelopePoint& a = points[i];
        const EnvelopePoint& b = points[i + 1];
        if (a.time <= at && at <= b.time)
            return a.level + (b.level - a.level) * (at - a.time) / std::max(b.time - a.time, 1e-9);
    }
    return 1; // not ordered by time
}

} // namespace qv
