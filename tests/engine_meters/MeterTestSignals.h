#pragma once
// The test signals the meter and dynamics suites share.
#include "audio/AudioTestSupport.h"

#include <cstddef>
#include <vector>

namespace qv::meter_test {

using Planes = std::vector<std::vector<float>>;
inline constexpr double kRate = 48000;

inline std::vector<float> sine(double hz, std::size_t frames, float amplitude, double rate = kRate) {
    return audio::test::sine(hz, rate, frames, amplitude);
}

} // namespace qv::meter_test
