#pragma once
// The limits of one processing parameter (a threshold, a time, a gain), shared by the records that
// store it and the processors that run with it.
#include <cmath>
#include <limits>

namespace qv {

struct ParamRange {
    static constexpr double unbounded = std::numeric_limits<double>::infinity();

    double lo = -unbounded;
    double hi = unbounded;

    /// `v` limited to lo … hi, in the precision of the record. Not a number, or an infinity on a side
    /// with no limit, gives `fallback`: a record holding it could not be written, and a processor fed
    /// it would put out noise or silence.
    template <class T> T clamp(T v, T fallback) const {
        if (v != v) return fallback;
        const T c = v < static_cast<T>(lo) ? static_cast<T>(lo) : (v > static_cast<T>(hi) ? static_cast<T>(hi) : v);
        return std::isfinite(c) ? c : fallback;
    }
};

} // namespace qv
