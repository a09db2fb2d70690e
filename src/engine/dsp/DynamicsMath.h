#pragma once
// Gate, compressor and limiter arithmetic shared by the realtime processor (per block, render thread)
// and the offline channel strip (whole buffer, main thread), so both follow the same curves and clamps.
// Settings are derived in double precision once per block or buffer; per-sample state is single.
#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qv::dsp {

/// dBFS of a linear level; -240 for anything below 1e-12 (silence).
inline float levelDB(float level) { return level < 1e-12f ? -240.0f : 20.0f * std::log10(level); }

/// 1 - exp(-1 / (seconds * rate)): the share of the distance a one-pole smoother covers per sample.
inline float smoothingStep(double seconds, double rate) {
    return static_cast<float>(1.0 - std::exp(-1.0 / (seconds * rate)));
}

/// The gate's floor gain for a range in dB (clamped to -80 ... 0).
inline double gateFloorGain(double rangeDB) { return std::pow(10.0, std::clamp(rangeDB, -80.0, 0.0) / 20.0); }

struct GateSettings {
    float openDB = 0;  // opens at this level
    float closeDB = 0; // stays open down to here (3 dB hysteresis)
    float floorGain = 0;
    std::int64_t holdFrames = 0;
    float attackStep = 1;
    float releaseStep = 1;

    /// `holdRate` is the rate the hold time is counted at, `rate` the one of the smoothing (at least 1).
    static GateSettings make(double thresholdDB, double attackMs, double holdMs, double releaseMs, double rangeDB,
                             double holdRate, double rate) {
        GateSettings s;
        const double srp = std::max(rate, 1.0);
        s.openDB = static_cast<float>(std::clamp(thresholdDB, -80.0, 0.0));
        s.closeDB = s.openDB - 3.0f;
        s.floorGain = static_cast<float>(gateFloorGain(rangeDB));
        const double attack = attackMs < 0.02 ? 2e-5 : attackMs / 1000.0;
        const double release = releaseMs < 1.0 ? 0.001 : releaseMs / 1000.0;
        const double hold = std::min(std::floor(std::max(holdMs, 0.0) / 1000.0 * holdRate), 9e15);
        s.holdFrames = hold < 1.0 ? 0 : static_cast<std::int64_t>(hold);
        s.attackStep = smoothingStep(attack, srp);
        s.releaseStep = smoothingStep(release, srp);
        return s;
    }
};

struct GateState {
    float gain = 0;
    bool open = false;
    std::int64_t holdLeft = 0;

    /// Advances one sample at input level `inputDB`; returns the gain to apply.
    float step(float inputDB, const GateSettings& s) {
        float target;
        if (open) {
            if (inputDB >= s.closeDB) {
                holdLeft = s.holdFrames;
                target = 1.0f;
            } else if (holdLeft < 1) {
                open = false;
                target = s.floorGain;
            } else {
                --holdLeft;
                target = 1.0f;
            }
        } else if (inputDB >= s.openDB) {
            open = true;
            holdLeft = s.holdFrames;
            target = 1.0f;
        } else {
            target = s.floorGain;
        }
        gain += (target - gain) * (target > gain ? s.attackStep : s.releaseStep);
        return gain;
    }
};

struct CompressorSettings {
    float thresholdDB = 0;
    float slope = 0; // 1 - 1/ratio
    float kneeDB = 0;
    float attackStep = 1;
    float releaseStep = 1;

    static CompressorSettings make(double thresholdDB, double ratio, double attackMs, double releaseMs, double kneeDB,
                                   double rate) {
        CompressorSettings s;
        const double srp = std::max(rate, 1.0);
        s.thresholdDB = static_cast<float>(std::clamp(thresholdDB, -60.0, 0.0));
        s.slope = static_cast<float>(1.0 - 1.0 / std::clamp(ratio, 1.05, 20.0));
        s.kneeDB = static_cast<float>(std::clamp(kneeDB, 0.0, 24.0));
        const double attack = attackMs < 0.1 ? 1e-4 : attackMs / 1000.0;
        const double release = releaseMs < 5.0 ? 0.005 : releaseMs / 1000.0;
        s.attackStep = smoothingStep(attack, srp);
        s.releaseStep = smoothingStep(release, srp);
        s.updateQuietBelow();
        return s;
    }

    /// Gain reduction in dB (positive) for an envelope level in dBFS; a knee under 0.05 dB is hard.
    float reductionDB(float envelopeDB) const {
        const float over = envelopeDB - thresholdDB;
        if (kneeDB < 0.05f) return envelopeDB > thresholdDB ? over * slope : 0.0f;
        if (over <= -kneeDB / 2) return 0.0f;
        if (over >= kneeDB / 2) return over * slope;
        const float x = over + kneeDB / 2;
        return slope * x * x / (2 * kneeDB);
    }

    /// Advances the linear envelope by one detector sample; returns the gain reduction in dB.
    float step(float& envelope, float detector) const {
        envelope += (detector - envelope) * (detector > envelope ? attackStep : releaseStep);
        // Well below the knee there is no reduction; skip the logarithm there (most samples).
        if (envelope < quietBelow) return 0.0f;
        return reductionDB(levelDB(envelope));
    }

    /// A linear level safely under the lowest envelope that gets any reduction.
    float quietBelow = 0;
    void updateQuietBelow() {
        const float lowestDB = thresholdDB - (kneeDB < 0.05f ? 0.0f : kneeDB / 2);
        quietBelow = 0.999f * std::pow(10.0f, lowestDB / 20.0f);
    }
};

/// Brick-wall limiter: input is driven by (ceiling - threshold) and held at the ceiling level.
struct LimiterSettings {
    float drive = 1;
    float ceiling = 1; // linear, at least 1e-6
    float attackStep = 1;
    float releaseStep = 1;

    /// A release shorter than `minReleaseMs` counts as `floorReleaseSeconds`.
    static LimiterSettings make(double thresholdDB, double ceilingDB, double releaseMs, double rate,
                                double minReleaseMs, double floorReleaseSeconds) {
        LimiterSettings s;
        const double srp = std::max(rate, 1.0);
        const double t = std::clamp(thresholdDB, -30.0, 0.0);
        const double c = std::clamp(ceilingDB, -6.0, 0.0);
        s.drive = static_cast<float>(std::pow(10.0, (c - t) / 20.0));
        s.ceiling = static_cast<float>(std::max(std::pow(10.0, c / 20.0), 1e-6));
        s.attackStep = smoothingStep(0.00005, srp); // 0.05 ms
        const double release = releaseMs < minReleaseMs ? floorReleaseSeconds : releaseMs / 1000.0;
        s.releaseStep = smoothingStep(release, srp);
        return s;
    }

    /// Moves the gain towards what keeps `peak` at the ceiling; the gain stays within 0 ... 1.
    void step(float& gain, float peak) const {
        const float target = peak > ceiling ? ceiling / peak : 1.0f;
        gain = std::clamp(gain + (target - gain) * (gain > target ? attackStep : releaseStep), 0.0f, 1.0f);
    }
};

} // namespace qv::dsp
