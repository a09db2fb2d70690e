#pragma once
// Signals and measurements for the effect-unit tests: tones, bursts, RMS, onsets, frequency.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <random>
#include <vector>

namespace qv::test {

using Signal = std::vector<float>;
using MultiSignal = std::vector<Signal>;

inline constexpr double kRate = 48000.0;

inline Signal sine(double hz, std::size_t frames, float amplitude = 0.25f, double rate = kRate) {
    Signal s(frames);
    for (std::size_t n = 0; n < frames; ++n) {
        s[n] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * double(n) / rate));
    }
    return s;
}

inline Signal noise(std::size_t frames, float amplitude = 0.25f, unsigned seed = 7) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-amplitude, amplitude);
    Signal s(frames);
    for (float& v : s)
        v = d(rng);
    return s;
}

/// Silence with tone bursts of `burstSeconds` starting at each of `starts` (seconds).
inline Signal bursts(double hz, const std::vector<double>& starts, double burstSeconds, double totalSeconds,
                     float amplitude = 0.25f) {
    Signal s(static_cast<std::size_t>(totalSeconds * kRate), 0.0f);
    for (double t0 : starts) {
        const auto begin = static_cast<std::size_t>(t0 * kRate);
        const auto len = static_cast<std::size_t>(burstSeconds * kRate);
        for (std::size_t n = 0; n < len && begin + n < s.size(); ++n) {
            s[begin + n] = amplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * hz * double(n) / kRate));
        }
    }
    return s;
}

inline double rms(const Signal& s, std::size_t begin, std::size_t end) {
    end = std::min(end, s.size());
    if (end <= begin) return 0.0;
    double sum = 0;
    for (std::size_t n = begin; n < end; ++n)
        sum += double(s[n]) * s[n];
    return std::sqrt(sum / double(end - begin));
}

inline double toDb(double linear) { return 20.0 * std::log10(std::max(linear, 1e-30)); }

/// Times (seconds) where a 2 ms RMS window rises above `threshold` after having been below it for
/// at least `gapSeconds`.
inline std::vector<double> onsets(const Signal& s, double threshold, double gapSeconds = 0.05) {
    const std::size_t win = static_cast<std::size_t>(0.002 * kRate);
    std::vector<double> found;
    double lastAbove = -1e9;
    for (std::size_t n = 0; n + win <= s.size(); n += win / 4) {
        const double t = double(n) / kRate;
        if (rms(s, n, n + win) > threshold) {
            if (t - lastAbove > gapSeconds) found.push_back(t);
            lastAbove = t;
        }
    }
    return found;
}

/// Frequency from the rising zero crossings of s[begin, end), interpolated between samples.
inline double zeroCrossingHz(const Signal& s, std::size_t begin, std::size_t end) {
    double first = -1, last = -1;
    int count = 0;
    for (std::size_t n = begin + 1; n < end && n < s.size(); ++n) {
        if (s[n - 1] < 0.0f && s[n] >= 0.0f) {
            const double frac = s[n - 1] / double(s[n - 1] - s[n]);
            const double at = double(n - 1) + frac;
            if (first < 0) first = at;
            last = at;
            ++count;
        }
    }
    if (count < 2) return 0.0;
    return (count - 1) * kRate / (last - first);
}

/// How much sharper than a tone the signal gets: the largest ratio, over 10 ms windows, of the biggest
/// second difference to the biggest sample. A sine of frequency f scores 4 sin^2(pi f / rate) whatever its
/// level or a slow change of level; a step in the output scores its height over the level.
inline double clickIndex(const Signal& s, std::size_t begin, std::size_t end) {
    const std::size_t win = static_cast<std::size_t>(0.01 * kRate);
    double worst = 0;
    for (std::size_t w = std::max<std::size_t>(begin, 2); w + win <= std::min(end, s.size()); w += win / 2) {
        double d2 = 0, peak = 0;
        for (std::size_t n = w; n < w + win; ++n) {
            d2 = std::max(d2, std::abs(double(s[n]) - 2.0 * s[n - 1] + double(s[n - 2])));
            peak = std::max(peak, std::abs(double(s[n])));
        }
        if (peak > 1e-4) worst = std::max(worst, d2 / peak);
    }
    return worst;
}

} // namespace qv::test
