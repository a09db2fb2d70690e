#pragma once
// Limits that never let a not-a-number through: the comparisons are written so that NaN lands on
// the stated fallback instead of propagating into a record that could then not be saved.
#include <cmath>

namespace qv::detail {

/// x, but at least lo; NaN gives lo.
constexpr double atLeast(double x, double lo) { return x > lo ? x : lo; }
/// x, but at most hi; NaN gives hi.
constexpr double atMost(double x, double hi) { return x < hi ? x : hi; }
/// x limited to lo…hi; NaN gives `ifNaN`.
constexpr double clampOr(double x, double lo, double hi, double ifNaN) {
    if (x != x) return ifNaN;
    return x < lo ? lo : (x > hi ? hi : x);
}
/// x when it is a finite number, else `fallback`.
inline double finiteOr(double x, double fallback) { return std::isfinite(x) ? x : fallback; }

} // namespace qv::detail
