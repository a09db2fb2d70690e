#pragma once
// Waveform peaks of a file or of a time window of it: what the waveform analyser builds and the store
// and the views hold, without the analyser itself. Immutable once built and shared between holders.
#include <memory>
#include <string>
#include <vector>

namespace qv {

struct WaveformPeaks {
    std::vector<float> max; // per bucket: largest sample value
    std::vector<float> min; // per bucket: smallest sample value (same length as max)
    double duration = 0;    // whole file, seconds (also for window peaks)
    std::string path;
    double windowStart = 0; // seconds the buckets cover
    double windowEnd = 0;

    bool operator==(const WaveformPeaks&) const = default;
};
/// Largest max / smallest min over the buckets under the fraction range u0…u1 (0…1, either order) of
/// the bucket list; 0 for no buckets. One pixel column of a drawn waveform.
float peaksRangeMax(const WaveformPeaks& peaks, double u0, double u1);
float peaksRangeMin(const WaveformPeaks& peaks, double u0, double u1);

/// Null means "no peaks" (empty path, missing or unreadable file, zero length, no buckets).
using WaveformPeaksPtr = std::shared_ptr<const WaveformPeaks>;

} // namespace qv
