#pragma once
// The offline brick-wall limiter: works on whole arrays, so it looks ahead in the data instead of
// delaying the signal. Main thread or a worker; allocates two scratch arrays of the input's length.
#include <span>

namespace qv::ProDynamicsDSP {

/// Limits `left` and `right` in place (frames = left.size(); `right` must be at least as long).
/// Threshold clamped to -30 ... 0 dB, ceiling to -6 ... 0 dBFS; input is raised by (ceiling - threshold)
/// and no output sample exceeds the ceiling level. The gain of a frame follows the loudest frame of the
/// window from it up to floor(lookAheadMs / 1000 * sr) (at least 1) frames later.
void applyL1Limiter(std::span<float> left, std::span<float> right, double sr, float thresholdDB, float ceilingDB,
                    float releaseMs, double lookAheadMs);

} // namespace qv::ProDynamicsDSP
