/*
 * Turns a filter shape with its frequency, bandwidth and gain into the five coefficients of one
 * second-order section. The parameters are first brought into the header's limits, then reduced to
 * shared terms: the cosine and sine of the corner angle, the amplitude a and two candidate alphas.
 * Each shape builds six raw coefficients from these, and normalise divides out a0.
 */
#include "platform/audio/BiquadDesign.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qv::audio {

// Keep this list in step with designBiquad: these are the shapes whose case there reads a.
bool filterTypeUsesGain(EQFilterType type) {
    switch (type) {
    case EQFilterType::parametric:
    case EQFilterType::lowShelf:
    case EQFilterType::highShelf:
    case EQFilterType::resonantLowShelf:
    case EQFilterType::resonantHighShelf: return true;
    default: return false;
    }
}

namespace {

// Infinities take the fallback too, not the nearer limit: an infinite frequency gives 1000 Hz.
double clampOr(double v, double lo, double hi, double fallback) {
    if (!std::isfinite(v)) return fallback;
    return std::clamp(v, lo, hi);
}

BiquadCoefficients normalise(double b0, double b1, double b2, double a0, double a1, double a2) {
    return {b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0};
}

} // namespace

BiquadCoefficients designBiquad(EQFilterType type, double sampleRate, double frequency, double bandwidthOctaves,
                                double gainDB) {
    // Written as a negation so that a NaN rate also returns the default coefficients, which pass
    // the signal through.
    if (!(sampleRate > 0)) return {};
    // The upper limit (23520 Hz at 48 kHz) keeps w0 below pi, so sw, a divisor below, stays above
    // zero.
    const double f0 = clampOr(frequency, kMinFrequency, kMaxFrequencyFraction * sampleRate, 1000.0);
    const double bw = clampOr(bandwidthOctaves, kMinBandwidth, kMaxBandwidth, 1.0);
    const double gain = clampOr(gainDB, kMinGainDB, kMaxGainDB, 0.0);

    const double w0 = 2.0 * std::numbers::pi * f0 / sampleRate;
    const double cw = std::cos(w0);
    const double sw = std::sin(w0);
    // Divided by 40, not 20, because peaks and shelves reach a squared: +12 dB gives a = 1.995 and
    // a gain of 3.98.
    const double a = std::pow(10.0, gain / 40.0);
    // Bandwidth in octaves between the -3 dB points (band-pass) or the half-gain points (peaking),
    // with the cookbook's correction for the bilinear transform's frequency warping.
    const double alphaBw = sw * std::sinh(std::numbers::ln2 / 2.0 * bw * w0 / sw);
    const double alphaButterworth = sw / std::numbers::sqrt2; // Q = 1/sqrt(2): sin(w0) / (2Q)

    switch (type) {
    case EQFilterType::parametric:
        return normalise(1 + alphaBw * a, -2 * cw, 1 - alphaBw * a, 1 + alphaBw / a, -2 * cw, 1 - alphaBw / a);
    case EQFilterType::lowPass:
    case EQFilterType::resonantLowPass: {
        const double alpha = type == EQFilterType::lowPass ? alphaButterworth : alphaBw;
        // Both coefficient sums are 2 - 2cw, so the gain at 0 Hz is 1 for either alpha.
        return normalise((1 - cw) / 2, 1 - cw, (1 - cw) / 2, 1 + alpha, -2 * cw, 1 - alpha);
    }
    case EQFilterType::highPass:
    case EQFilterType::resonantHighPass: {
        const double alpha = type == EQFilterType::highPass ? alphaButterworth : alphaBw;
        return normalise((1 + cw) / 2, -(1 + cw), (1 + cw) / 2, 1 + alpha, -2 * cw, 1 - alpha);
    }
    case EQFilterType::bandPass: // 0 dB at the centre
        return normalise(alphaBw, 0, -alphaBw, 1 + alphaBw, -2 * cw, 1 - alphaBw);
    // The numerator is zero exactly at w0, so bandwidth changes only the notch's width.
    case EQFilterType::bandStop: return normalise(1, -2 * cw, 1, 1 + alphaBw, -2 * cw, 1 - alphaBw);
    case EQFilterType::lowShelf:
    case EQFilterType::highShelf:
    case EQFilterType::resonantLowShelf:
    case EQFilterType::resonantHighShelf: {
        const bool resonant = type == EQFilterType::resonantLowShelf || type == EQFilterType::resonantHighShelf;
        // Plain shelves use the steepest slope without overshoot (S = 1); resonant shelves take their
        // Q from the bandwidth, which gives the bump next to the corner.
        const double alpha = resonant ? alphaBw : alphaButterworth;
        const double k = 2 * std::sqrt(a) * alpha;
        if (type == EQFilterType::lowShelf || type == EQFilterType::resonantLowShelf) {
            // Gain is a squared at 0 Hz and 1 at half the sample rate.
            return normalise(a * ((a + 1) - (a - 1) * cw + k), 2 * a * ((a - 1) - (a + 1) * cw),
                             a * ((a + 1) - (a - 1) * cw - k), (a + 1) + (a - 1) * cw + k,
                             -2 * ((a - 1) + (a + 1) * cw), (a + 1) + (a - 1) * cw - k);
        }
        // The low shelf with the sign of cw flipped, which swaps the two ends.
        return normalise(a * ((a + 1) + (a - 1) * cw + k), -2 * a * ((a - 1) + (a + 1) * cw),
                         a * ((a + 1) + (a - 1) * cw - k), (a + 1) - (a - 1) * cw + k, 2 * ((a - 1) - (a + 1) * cw),
                         (a + 1) - (a - 1) * cw - k);
    }
    }
    return {};
}

} // namespace qv::audio
