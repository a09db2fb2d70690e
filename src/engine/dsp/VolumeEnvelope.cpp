/*
 * Builds one gain per frame from the envelope points, then multiplies every channel that has data
 * by that same curve. The curve starts at unity. Ramps between neighbouring points in time order
 * go in first, then the held levels before the first point and after the last.
 */
#include "engine/dsp/VolumeEnvelope.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace qv {

namespace {

bool nearUnity(double level) { return std::abs(level - 1.0) < 0.001; }

} // namespace

void applyEnvelopeInPlace(const dsp::PcmView& buffer, std::span<const EnvelopePoint> points, double regionStart,
                          double sampleRate) {
    if (!buffer.hasAudio() || !(sampleRate > 0) || points.size() < 2 || !std::isfinite(regionStart)) return;

    struct Point {
        double time, level;
    };
    std::vector<Point> sorted;
    sorted.reserve(points.size());
    for (const auto& p : points)
        if (std::isfinite(p.time) && std::isfinite(p.level)) sorted.push_back({p.time, p.level});
    if (sorted.size() < 2) return;
    // Stable, so points sharing a time keep their given order and the later one sets the level
    // that follows the step.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Point& a, const Point& b) { return a.time < b.time; });

    const auto frames = static_cast<std::int64_t>(buffer.frameLength);
    const double limit = static_cast<double>(frames) + 1.0;
    // Frame positions, clamped before conversion; the clamps keep every comparison below unchanged.
    auto floorAt = [&](double t) {
        return static_cast<std::int64_t>(std::clamp(std::floor((t - regionStart) * sampleRate), -1.0, limit));
    };
    auto ceilAt = [&](double t) {
        return static_cast<std::int64_t>(std::clamp(std::ceil((t - regionStart) * sampleRate), -1.0, limit));
    };

    std::vector<float> gain(static_cast<std::size_t>(frames), 1.0f);
    for (std::size_t k = 0; k + 1 < sorted.size(); ++k) {
        const Point a = sorted[k], b = sorted[k + 1];
        const std::int64_t i0 = std::clamp<std::int64_t>(floorAt(a.time), 0, frames);
        const std::int64_t i1 = std::min(ceilAt(b.time), frames);
        const std::int64_t n = std::max(i0, i1) - i0;
        // Both ends count as 1, and the curve already holds 1 there.
        if (nearUnity(a.level) && nearUnity(b.level)) continue;
        // Dividing by n keeps the ramp just short of b.level, which the next segment or the tail
        // fill supplies. With regionStart 1 s at 48 kHz, points (1 s, 0) and (1.5 s, 1) give n =
        // 24000, so frame 12000 gets 0.5.
        for (std::int64_t j = 0; j < n; ++j)
            gain[static_cast<std::size_t>(i0 + j)] =
                static_cast<float>(a.level + (b.level - a.level) * static_cast<double>(j) / static_cast<double>(n));
    }

    const Point first = sorted.front(), last = sorted.back();
    const std::int64_t lead = floorAt(first.time);
    if (lead > 0 && !nearUnity(first.level))
        std::fill(gain.begin(), gain.begin() + std::min(lead, frames), static_cast<float>(first.level));
    // The clamp keeps the start iterator inside the curve; a last point past the end fills
    // nothing.
    if (!nearUnity(last.level))
        std::fill(gain.begin() + std::clamp<std::int64_t>(ceilAt(last.time), 0, frames), gain.end(),
                  static_cast<float>(last.level));

    for (int c = 0; c < buffer.channelCount; ++c) {
        float* x = buffer.channels[c];
        if (!x) continue;
        for (std::int64_t i = 0; i < frames; ++i)
            x[i] *= gain[static_cast<std::size_t>(i)];
    }
}

} // namespace qv
