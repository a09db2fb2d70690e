/*
 * Reduces a fraction range of a waveform to one extreme value. Both queries turn the range into an
 * inclusive span of bucket indices through bucketRange, scan it, and give 0 when there are no
 * buckets or the span holds only unset marks.
 */
#include "model/WaveformPeaks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace qv {

namespace {

// A bucket the analysis never reached keeps these marks; it reads as silence.
constexpr float kUnsetMax = -std::numeric_limits<float>::max();
constexpr float kUnsetMin = std::numeric_limits<float>::max();

struct BucketRange {
    std::size_t first = 0;
    std::size_t last = 0;
};

std::optional<BucketRange> bucketRange(std::size_t n, double u0, double u1) {
    if (n == 0) return std::nullopt;
    const double lo = std::clamp(std::min(u0, u1), 0.0, 1.0);
    const double hi = std::clamp(std::max(u0, u1), 0.0, 1.0);
    const auto nd = static_cast<double>(n);
    const auto top = static_cast<std::int64_t>(n) - 1;
    const auto a = static_cast<std::int64_t>(std::floor(lo * nd));
    // The upper edge is exclusive, hence the minus 1: with 10 buckets, 0.2…0.4 covers buckets 2
    // and 3.
    const auto b = static_cast<std::int64_t>(std::ceil(hi * nd)) - 1;
    // A zero-width range still yields one bucket, because b is raised to a; at fraction 1 both
    // indices fall back to the last.
    return BucketRange{static_cast<std::size_t>(std::min(a, top)),
                       static_cast<std::size_t>(std::min(std::max(a, b), top))};
}

} // namespace

float peaksRangeMax(const WaveformPeaks& p, double u0, double u1) {
    const auto r = bucketRange(p.max.size(), u0, u1);
    if (!r) return 0;
    const float v = *std::max_element(p.max.begin() + r->first, p.max.begin() + r->last + 1);
    return v == kUnsetMax ? 0 : v;
}

float peaksRangeMin(const WaveformPeaks& p, double u0, double u1) {
    const auto r = bucketRange(p.min.size(), u0, u1);
    if (!r) return 0;
    const float v = *std::min_element(p.min.begin() + r->first, p.min.begin() + r->last + 1);
    return v == kUnsetMin ? 0 : v;
}

} // namespace qv
