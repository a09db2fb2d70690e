#pragma once
// What the recorder's test files share.
#include <cmath>

namespace qv::test {

inline float dbToLinear(float dB) { return std::pow(10.0f, dB / 20.0f); }

} // namespace qv::test
