#include "engine/dsp/ProDynamicsDSP.h"

#include "engine/dsp/DynamicsMath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace qv::ProDynamicsDSP {

namespace {

/// out[i] = max of p[i ... min(i + w, n - 1)], by a monotonic queue: the same maxima as scanning
/// every window, in linear time (a cue can be millions of frames long).
void windowPeaks(const std::vector<float>& p, std::size_t w, std::vector<float>& out) {
    const std::size_t n = p.size();
    std::vector<std::size_t> queue(std::min(n, w + 1) + 1);
    const std::size_t cap = queue.size();
    std::size_t head = 0, count = 0; // indices into p, values decreasing from head
    std::size_t next = 0;            // next frame to enter the queue
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t last = std::min(i + w, n - 1);
        for (; next <= last; ++next) {
            while (count > 0 && p[queue[(head + count - 1) % cap]] <= p[next])
                --count;
            queue[(head + count) % cap] = next;
            ++count;
        }
        while (queue[head] < i) {
            head = (head + 1) % cap;
            --count;
        }
        out[i] = p[queue[head]];
    }
}

} // namespace

void applyL1Limiter(std::span<float> left, std::span<float> right, double sr, float thresholdDB, float ceilingDB,
                    float releaseMs, double lookAheadMs) {
    const std::size_t n = left.size();
    if (n == 0 || right.size() < n) return;

    // The threshold and ceiling ranges are the shared ones; a release under 0.02 ms counts as 0.02 ms.
    const DynamicsParams d;
    const double t = DynamicsRange::limiterThreshold.clamp(double(thresholdDB), d.limiterThreshold);
    const double c = DynamicsRange::limiterCeiling.clamp(double(ceilingDB), d.limiterCeiling);
    const double release = double(releaseMs) < 0.02 ? 2e-5 : releaseMs / 1000.0;
    const auto lim = dsp::LimiterSettings::make(t, c, release, sr);
    if (std::abs(lim.drive - 1.0f) > 1e-6f) {
        for (std::size_t i = 0; i < n; ++i) {
            left[i] *= lim.drive;
            right[i] *= lim.drive;
        }
    }

    const double w = std::floor(lookAheadMs / 1000.0 * sr);
    const std::size_t window = w >= 1.0 ? static_cast<std::size_t>(std::min(w, 1e9)) : 1;

    std::vector<float> peak(n), windowPeak(n);
    for (std::size_t i = 0; i < n; ++i)
        peak[i] = std::max(std::abs(left[i]), std::abs(right[i]));
    windowPeaks(peak, window, windowPeak);

    const float ceiling = lim.ceiling;
    float g = 1.0f;
    for (std::size_t i = 0; i < n; ++i) {
        lim.step(g, windowPeak[i]);
        left[i] = std::clamp(left[i] * g, -ceiling, ceiling);
        right[i] = std::clamp(right[i] * g, -ceiling, ceiling);
    }
}

} // namespace qv::ProDynamicsDSP
