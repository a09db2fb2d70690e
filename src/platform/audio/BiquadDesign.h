#pragma once
// Second-order filter coefficients after R. Bristow-Johnson's audio EQ cookbook. Pure functions of the
// parameters: callable from any thread, including the audio thread (no allocation).
#include <cstdint>

namespace qv::audio {

/// The filter shapes of one EQ band. Parameters each shape uses:
/// parametric: frequency, bandwidth, gain. lowPass / highPass: frequency (Butterworth, Q = 1/sqrt 2).
/// resonantLowPass / resonantHighPass: frequency, bandwidth. bandPass / bandStop: frequency, bandwidth.
/// lowShelf / highShelf: frequency, gain (slope 1). resonantLowShelf / resonantHighShelf: frequency,
/// bandwidth, gain.
enum class EQFilterType : std::uint8_t {
    parametric,
    lowPass,
    highPass,
    resonantLowPass,
    resonantHighPass,
    bandPass,
    bandStop,
    lowShelf,
    highShelf,
    resonantLowShelf,
    resonantHighShelf,
};

/// True for the shapes whose gain parameter matters (a band of such a shape at 0 dB is the identity).
bool filterTypeUsesGain(EQFilterType type);

/// Normalised coefficients (a0 = 1) of y = b0 x + b1 x[-1] + b2 x[-2] - a1 y[-1] - a2 y[-2].
struct BiquadCoefficients {
    double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    bool operator==(const BiquadCoefficients&) const = default;
};

/// Limits the design clamps to: frequency to [kMinFrequency, kMaxFrequencyFraction x sampleRate],
/// bandwidth to [kMinBandwidth, kMaxBandwidth] octaves, gain to [kMinGainDB, kMaxGainDB].
inline constexpr double kMinFrequency = 10.0;
inline constexpr double kMaxFrequencyFraction = 0.49;
inline constexpr double kMinBandwidth = 0.05;
inline constexpr double kMaxBandwidth = 5.0;
inline constexpr double kMinGainDB = -96.0;
inline constexpr double kMaxGainDB = 24.0;

/// Units: Hz, octaves, dB. Out-of-range values are clamped, NaN falls back to a neutral value.
BiquadCoefficients designBiquad(EQFilterType type, double sampleRate, double frequency, double bandwidthOctaves,
                                double gainDB);

} // namespace qv::audio
