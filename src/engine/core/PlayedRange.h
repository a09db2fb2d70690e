#pragma once
// The part of a file a pad plays, from its marks. Pure; any thread.
#include <algorithm>
#include <cmath>
#include <optional>

namespace qv::engine {

struct PlayedRange {
    double start = 0; // seconds
    double end = 0;
};

/// The played region of a file of `duration` seconds: from the mark-in (0 when not finite) to the
/// mark-out (the end when absent, not finite or at most 0.05 s), at least 0.01 s long.
inline PlayedRange playedRange(double markIn, std::optional<double> markOut, double duration) {
    const double in = std::isfinite(markIn) ? markIn : 0.0;
    const double requestedEnd = (!markOut || !std::isfinite(*markOut) || *markOut <= 0.05) ? duration : *markOut;
    PlayedRange r;
    r.start = std::clamp(in, 0.0, std::max(duration - 0.01, 0.0));
    r.end = std::max(std::min(duration, requestedEnd), r.start + 0.01);
    return r;
}

} // namespace qv::engine
