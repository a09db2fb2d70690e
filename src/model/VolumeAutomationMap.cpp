/*
 * Converts between linear gain and lane position in two pieces, linear below unity and
 * decibel-scaled above, which meet at kUnityFraction.
 */
#include "model/VolumeAutomationMap.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {
constexpr double kUnityFraction = 0.16; // share of the lane above unity
constexpr double kTopDB = 6;
} // namespace

double VolumeAutomationMap::yFromGain(double gain, double height) {
    const double g = std::max(gain, 0.0);
    if (g < 1) return height * ((1 - g) * (1 - kUnityFraction) + kUnityFraction);
    // Level 2 is about 6.02 dB; it is cut to 6 and lands on y = 0, where gainFromY returns about
    // 1.995.
    const double db = 20 * std::log10(std::min(g, 2.0));
    return height * (1 - std::min(db, kTopDB) / kTopDB) * kUnityFraction;
}

double VolumeAutomationMap::gainFromY(double y, double height) {
    const double v = height >= 1 ? y / height : y;
    if (v >= 1) return 0;
    if (v > kUnityFraction) return std::max(0.0, 1 - (v - kUnityFraction) / (1 - kUnityFraction));
    return std::pow(10.0, (1 - std::max(v, 0.0) / kUnityFraction) * kTopDB / 20);
}

} // namespace qv
