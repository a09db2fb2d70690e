/*
 * Turns a clip's fades and its optional drawn envelope into lists of time and level points.
 * applyFadeShape changes the stored fades, while the envelope methods only read and build new
 * lists. With fewer than two drawn points, editing falls back to the trapezoid of
 * sparseShapeAnchors and automation to flat unity; otherwise both go through spanDrawn. The codec
 * part checks clip times while they are decoded.
 */
#include "model/audio_editor/MiniDawClip.h"

#include "model/detail/EnvelopePoints.h"
#include "model/detail/Finite.h"
#include "model/json/FieldCodec.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>

namespace qv {

using detail::atLeast;
using detail::atMost;
using detail::clampOr;
using detail::envelopePoint;
using detail::kFadeAudible;
using detail::sortByTime;

std::string miniDawTimeText(double seconds) {
    std::ostringstream text;
    text << seconds << " s";
    return text.str();
}

double unit(MiniDawFadeShape shape, double x) {
    x = atLeast(atMost(x, 1.0), 0.0);
    switch (shape) {
    case MiniDawFadeShape::linear: return x;
    case MiniDawFadeShape::equalPower: return std::sin(std::numbers::pi * x / 2);
    case MiniDawFadeShape::easeIn: return x * x;
    case MiniDawFadeShape::easeOut: return 1 - (1 - x) * (1 - x);
    case MiniDawFadeShape::sCurve: return x * x * (3 - 2 * x);
    // Spans 0 to 1: (1 - 1) / 15 at the start, (4 - 1) / 15 = 0.2 halfway, (16 - 1) / 15 at the
    // end.
    case MiniDawFadeShape::exponential: return (std::pow(2.0, 4 * x) - 1) / 15;
    }
    return x;
}

void MiniDawClip::applyFadeShape(MiniDawFadeShape shape, std::optional<double> fadeInSeconds,
                                 std::optional<double> fadeOutSeconds) {
    fadeShape = shape;
    if (fadeInSeconds) fadeIn = atLeast(*fadeInSeconds, 0);
    if (fadeOutSeconds) fadeOut = atLeast(*fadeOutSeconds, 0);
    // Two fades of at most 49 % cannot meet: a 10 s clip allows 4.9 s each. Lengths already stored
    // are capped too, even when no new ones are given; a negative duration makes both 0.
    const double cap = atLeast(duration * 0.49, 0);
    fadeIn = atMost(atLeast(fadeIn, 0), cap);
    fadeOut = atMost(atLeast(fadeOut, 0), cap);
}

namespace {

constexpr double kMinDuration = 0.02;
constexpr double kEndSnap = 0.0005;

// The last point lands exactly on the clip's end: snapped when it is within half a millisecond,
// else a point is added there.
void closeAtEnd(std::vector<EnvelopePoint>& pts, double d, double levelIfAdded) {
    if (std::abs(pts.back().time - d) <= kEndSnap)
        pts.back().time = d;
    else
        pts.push_back(envelopePoint(d, levelIfAdded));
}

// The drawn envelope spread over 0…d with levels limited to 0…maxLevel.
std::vector<EnvelopePoint> spanDrawn(const std::vector<EnvelopePoint>& drawn, double d, double maxLevel) {
    std::vector<EnvelopePoint> pts = drawn;
    for (auto& p : pts) {
        // Points past the end are pulled onto it, not dropped: in a 4 s clip, one drawn at 5 s
        // moves to 4 s.
        p.time = clampOr(p.time, 0, d, 0);
        p.level = clampOr(p.level, 0, maxLevel, 0);
    }
    // front() and back() below stand for the earliest and latest point, so sorting has to come
    // first.
    sortByTime(pts);
    if (pts.front().time != 0) pts.insert(pts.begin(), envelopePoint(0, pts.front().level));
    closeAtEnd(pts, d, pts.back().level);
    return pts;
}

// The size check also protects spanDrawn, which calls front() and back() and so needs a non-empty
// list.
bool hasDrawnEnvelope(const MiniDawClip& c) { return c.volumeEnvelope && c.volumeEnvelope->size() >= 2; }

struct FadeSpan {
    double d, fi, fo;
};

// Envelope operations count durations under 20 ms as 20 ms and cap each fade at 48 %.
FadeSpan fadeSpan(double fadeIn, double fadeOut, double duration) {
    const double d = atLeast(duration, kMinDuration);
    const double cap = 0.48 * d;
    return {d, atMost(atLeast(fadeIn, 0), cap), atMost(atLeast(fadeOut, 0), cap)};
}

} // namespace

std::vector<EnvelopePoint> MiniDawClip::automationEnvelopePoints() const {
    const double d = atLeast(duration, kMinDuration);
    // Flat unity instead of the fade trapezoid: this envelope is applied on top of the fades,
    // which would otherwise count twice.
    if (!hasDrawnEnvelope(*this)) return {envelopePoint(0, 1.0), envelopePoint(d, 1.0)};
    return spanDrawn(*volumeEnvelope, d, 1.0);
}

std::vector<EnvelopePoint> MiniDawClip::editableEnvelopeAnchors() const {
    const double d = atLeast(duration, kMinDuration);
    if (!hasDrawnEnvelope(*this)) return sparseShapeAnchors(fadeIn, fadeOut, d);
    return spanDrawn(*volumeEnvelope, d, 2.0);
}

std::vector<EnvelopePoint> MiniDawClip::sparseShapeAnchors(double fadeIn, double fadeOut, double duration) {
    const auto [d, fi, fo] = fadeSpan(fadeIn, fadeOut, duration);
    std::vector<EnvelopePoint> pts;
    if (fi > kFadeAudible) {
        pts.push_back(envelopePoint(0, 0.0));
        pts.push_back(envelopePoint(std::min(d - 0.001, fi), 1.0));
    } else {
        pts.push_back(envelopePoint(0, 1.0));
    }
    if (fo > kFadeAudible) {
        const double t = std::max(0.001, d - fo);
        // Adds the start of the fade-out only if it lies more than 4 ms after the last point. In a
        // 0.05 s clip with both fades capped at 0.024 s, the ramps end at 0.024 and start at
        // 0.026, so one unity point serves both.
        if (pts.back().time < t - 0.004) pts.push_back(envelopePoint(t, 1.0));
        pts.push_back(envelopePoint(d, 0.0));
    } else {
        closeAtEnd(pts, d, 1.0);
        pts.back().level = 1.0;
    }
    return pts;
}

std::vector<EnvelopePoint> MiniDawClip::shapedEnvelope(MiniDawFadeShape shape, double fadeIn, double fadeOut,
                                                       double duration) {
    constexpr int kSteps = 32;
    const auto [d, fi, fo] = fadeSpan(fadeIn, fadeOut, duration);
    std::vector<EnvelopePoint> pts;
    // Each fade gives at most 33 points: its start, 31 inner samples and its end.
    pts.reserve(2 * kSteps + 2);
    auto add = [&](double t, double level) { pts.push_back(envelopePoint(t, clampOr(level, 0, 2, 0))); };

    if (fi > kFadeAudible) {
        add(0, 0.0);
        for (int k = 1; k < kSteps; ++k)
            add(k * fi / kSteps, unit(shape, double(k) / kSteps));
        add(std::min(d - 0.001, fi), 1.0);
    } else {
        add(0, 1.0);
    }
    if (fo > kFadeAudible) {
        const double t = std::max(0.001, d - fo);
        if (std::abs(pts.back().time - t) > 0.004) add(t, 1.0);
        for (int k = 1; k < kSteps; ++k)
            add(t + k * fo / kSteps, unit(shape, 1 - double(k) / kSteps));
        add(d, 0.0);
    } else {
        closeAtEnd(pts, d, 1.0);
        pts.back().level = 1.0;
    }
    sortByTime(pts);

    // A run of points closer than 2 ms collapses into its last point.
    std::vector<EnvelopePoint> merged;
    merged.reserve(pts.size());
    for (const auto& p : pts) {
        // Replacing the stored point, not skipping the new one, keeps the final point at the
        // clip's end.
        if (!merged.empty() && std::abs(p.time - merged.back().time) < 0.002)
            merged.back() = p;
        else
            merged.push_back(p);
    }
    return merged;
}

} // namespace qv

namespace qv::json {

void requireMiniDawTime(const ObjectReader& r, std::string_view key, double seconds) {
    // A time past the limit would reach the frame arithmetic of playback and bounce.
    if (!isMiniDawTime(seconds))
        r.fail(key, "time " + miniDawTimeText(seconds) + " is out of range (at most 366 days either way)");
}

// The last argument is unused, so no fallback stands in for the number read from the key.
double MiniDawTimeField::decode(const ObjectReader& r, std::string_view key, double) const {
    const double seconds = r.required<double>(key);
    requireMiniDawTime(r, key, seconds);
    return seconds;
}

// Pairs with the extern template in the header, which keeps including files from instantiating the
// codec themselves.
template struct FieldCodec<MiniDawClip>;

} // namespace qv::json
