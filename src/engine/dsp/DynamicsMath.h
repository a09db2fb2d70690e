#pragma once
// Gate, compressor and limiter arithmetic shared by the realtime processor (render thread) and the
// offline channel strip (whole buffer, main thread), so both follow the same curves. The parameters'
// limits are those of the shared record (DynamicsParams::clamped); settings are derived from a clamped
// record in double precision, once per parameter or rate change, and per-sample state is single.
#include "model/DynamicsParams.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qv::dsp {

/// dBFS of a linear level; -240 for anything below 1e-12 (silence).
inline float levelDB(float level) { return level < 1e-12f ? -240.0f : 20.0f * std::log10(level); }

/// Whether `levelDB(level) >= dB`, answered for most levels by a comparison: only a level within a hair
/// of the threshold takes the logarithm, so the answer is the same as the logarithm's.
struct LevelThreshold {
    float dB = 0;
    float below = 0; // every level under this is below dB
    float above = 0; // every level from this on reaches dB

    static LevelThreshold make(float dB) {
        const double level = std::pow(10.0, double(dB) / 20.0);
        return {dB, static_cast<float>(level * (1 - 1e-4)), static_cast<float>(level * (1 + 1e-4))};
    }
    bool reached(float level) const {
        if (level >= above) return true;
        if (level < below) return false;
        return levelDB(level) >= dB;
    }
};

/// 1 - exp(-1 / (seconds * rate)): the share of the distance a one-pole smoother covers per sample.
inline float smoothingStep(double seconds, double rate) {
    return static_cast<float>(1.0 - std::exp(-1.0 / (seconds * rate)));
}

struct GateSettings {
    float openDB = 0;  // opens at this level
    float closeDB = 0; // stays open down to here (3 dB hysteresis)
    float floorGain = 0;
    std::int64_t holdFrames = 0;
    float attackStep = 1;
    float releaseStep = 1;
    LevelThreshold opens, staysOpen; // openDB and closeDB, for linear levels

    /// From clamped parameters at `rate` (at least 1).
    static GateSettings make(const DynamicsParams& p, double rate) {
        GateSettings s;
        const double srp = std::max(rate, 1.0);
        s.openDB = static_cast<float>(p.gateThreshold);
        s.closeDB = s.openDB - 3.0f;
        s.floorGain = static_cast<float>(std::pow(10.0, p.gateRangeDB / 20.0));
        const double hold = std::min(std::floor(p.gateHoldMs / 1000.0 * srp), 9e15);
        s.holdFrames = hold < 1.0 ? 0 : static_cast<std::int64_t>(hold);
        s.attackStep = smoothingStep(p.gateAttackMs / 1000.0, srp);
        s.releaseStep = smoothingStep(p.gateReleaseMs / 1000.0, srp);
        s.opens = LevelThreshold::make(s.openDB);
        s.staysOpen = LevelThreshold::make(s.closeDB);
        return s;
    }
};

struct GateState {
    float gain = 0;
    bool open = false;
    std::int64_t holdLeft = 0;

    /// Advances one sample at linear input level `level` (the logarithm only near a threshold: this runs
    /// for every sample of every voice); returns the gain to apply.
    float step(float level, const GateSettings& s) {
        float target;
        if (open) {
            if (s.staysOpen.reached(level)) {
                holdLeft = s.holdFrames;
                target = 1.0f;
            } else if (holdLeft < 1) {
                open = false;
                target = s.floorGain;
            } else {
                --holdLeft;
                target = 1.0f;
            }
        } else if (s.opens.reached(level)) {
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

    /// From clamped parameters at `rate` (at least 1).
    static CompressorSettings make(const DynamicsParams& p, double rate) {
        CompressorSettings s;
        const double srp = std::max(rate, 1.0);
        s.thresholdDB = static_cast<float>(p.compThreshold);
        s.slope = static_cast<float>(1.0 - 1.0 / p.compRatio);
        s.kneeDB = static_cast<float>(p.compKneeDB);
        s.attackStep = smoothingStep(p.compAttackMs / 1000.0, srp);
        s.releaseStep = smoothingStep(p.compReleaseMs / 1000.0, srp);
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
        // Well below the knee there is no reduction; skip the logarithm there (most samples). Above it
        // log2f, not log10f: the C library's log10f costs about three times as much.
        if (envelope < quietBelow) return 0.0f;
        return reductionDB(envelope < 1e-12f ? -240.0f : kDBPerOctave * std::log2(envelope));
    }

    /// The linear gain of a reduction in dB: 10^(-dB / 20) by exp2f, cheaper than powf.
    static float gainOf(float reduction) { return std::exp2(reduction * -0.166096405f); } // log2(10) / 20

    static constexpr float kDBPerOctave = 6.02059991f; // 20 log10(2)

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

    /// From a threshold and ceiling within their ranges (DynamicsRange), the release in seconds and the
    /// rate (at least 1).
    static LimiterSettings make(double thresholdDB, double ceilingDB, double releaseSeconds, double rate) {
        LimiterSettings s;
        const double srp = std::max(rate, 1.0);
        s.drive = static_cast<float>(std::pow(10.0, (ceilingDB - thresholdDB) / 20.0));
        s.ceiling = static_cast<float>(std::max(std::pow(10.0, ceilingDB / 20.0), 1e-6));
        s.attackStep = smoothingStep(0.00005, srp); // 0.05 ms
        s.releaseStep = smoothingStep(releaseSeconds, srp);
        return s;
    }

    /// Moves the gain towards what keeps `peak` at the ceiling; the gain stays within 0 ... 1.
    void step(float& gain, float peak) const {
        const float target = peak > ceiling ? ceiling / peak : 1.0f;
        gain = std::clamp(gain + (target - gain) * (gain > target ? attackStep : releaseStep), 0.0f, 1.0f);
    }
};

/// Everything a dynamics pass derives from its parameters at one rate: the one place a parameter record
/// becomes processor settings, for the realtime unit's control snapshot and the offline strip alike.
struct DynamicsSettings {
    bool gateOn = false;
    bool compOn = false;
    bool limiterOn = false;
    GateSettings gate;
    CompressorSettings comp;
    LimiterSettings limiter;
    float makeup = 1; // linear
    bool useMakeup = false;

    /// Clamps `params` (DynamicsParams::clamped) and derives every stage's settings at `rate`.
    static DynamicsSettings make(const DynamicsParams& params, double rate) {
        const DynamicsParams p = params.clamped();
        DynamicsSettings s;
        s.gateOn = p.gateOn;
        s.compOn = p.compOn;
        s.limiterOn = p.limiterOn;
        s.gate = GateSettings::make(p, rate);
        s.comp = CompressorSettings::make(p, rate);
        s.limiter = LimiterSettings::make(p.limiterThreshold, p.limiterCeiling, p.limiterReleaseMs / 1000.0, rate);
        s.makeup = makeupActive(p.makeupGainDB) ? static_cast<float>(std::pow(10.0, p.makeupGainDB / 20.0)) : 1.0f;
        s.useMakeup = std::abs(s.makeup - 1.0f) > 1e-6f;
        return s;
    }
};

} // namespace qv::dsp
