#pragma once
// Values the channel controls are tried with: +6 dB as a gain, and a value that is not a number.
#include <cmath>
#include <limits>

namespace qv::test {

inline const double kPlus6 = std::pow(10.0, 6.0 / 20);
inline const double kNaN = std::numeric_limits<double>::quiet_NaN();

} // namespace qv::test
