#pragma once
// The gate, compressor and limiter parameters with their limits and defaults: one definition for a pad's
// cue effects, its imaging preset, an Audio Editor channel (MiniDawDynamics) and both dynamics
// processors (the offline channel strip and the realtime unit). A pad and a preset hold them in single
// precision, an editor channel and the processors in double. Times in milliseconds, levels in dB (dBFS
// for the thresholds and the ceiling).
#include "model/ParamRange.h"

#include <cmath>

namespace qv {

/// The limits of each parameter. The processors run with values inside them (`clamped`); decoders keep
/// stored values to them where a record clamps while reading.
struct DynamicsRange {
    static constexpr double inf = ParamRange::unbounded;
    static constexpr ParamRange gateThreshold{-80, 0};
    static constexpr ParamRange gateAttackMs{0.02, inf};
    static constexpr ParamRange gateHoldMs{0, inf};
    static constexpr ParamRange gateReleaseMs{1, inf};
    static constexpr ParamRange gateRangeDB{-80, 0};
    static constexpr ParamRange compThreshold{-60, 0};
    static constexpr ParamRange compRatio{1.05, 20};
    static constexpr ParamRange compAttackMs{0.1, inf};
    static constexpr ParamRange compReleaseMs{5, inf};
    static constexpr ParamRange compKneeDB{0, 24};
    static constexpr ParamRange makeupGainDB{-24, 24};
    static constexpr ParamRange limiterThreshold{-30, 0};
    static constexpr ParamRange limiterCeiling{-6, 0};
    /// The limiter's release as the dynamics processors run it; the realtime unit takes any longer one.
    static constexpr ParamRange limiterReleaseMs{1, inf};
    /// The release a pad keeps (its decoder clamps to it) and the offline strip runs with.
    static constexpr ParamRange cueLimiterReleaseMs{1, 1000};
    /// The input gain ahead of the dynamics (a pad's `channelGainDB`): it only boosts.
    static constexpr ParamRange channelGainDB{0, 12};

    /// A gate or compressor threshold or a limiter ceiling as an older document may hold it: a linear
    /// level in (0, 1.001] is converted to decibels (-120 below 1e-6), a value above that range gives
    /// `fallbackDB`, zero or below is decibels already. Single precision, as the values were written.
    static float levelFromStored(float stored, float fallbackDB);
};

/// Whether a make-up (output) gain is large enough to apply: more than 0.02 dB either way.
template <class T> bool makeupActive(T gainDB) { return std::abs(gainDB) > static_cast<T>(0.02); }

/// The three stages' switches and settings without the compressor's attack, release and make-up gain:
/// what a pad's imaging preset carries of its dynamics (those three stay with the pad).
template <class T> struct DynamicsStages {
    bool gateOn = false;
    T gateThreshold = T(-40);
    T gateAttackMs = T(0.5);
    T gateHoldMs = T(50);
    T gateReleaseMs = T(100);
    T gateRangeDB = T(-80); // attenuation of the closed gate
    bool compOn = false;
    T compThreshold = T(-18);
    T compRatio = T(3); // n for n:1; a pad's default (BasicDynamicsParams::editorDefault has 4)
    T compKneeDB = T(6);
    bool limiterOn = false;
    T limiterThreshold = T(0);
    T limiterCeiling = T(-0.3);
    T limiterReleaseMs = T(50);

    DynamicsStages() = default;
    /// The same settings in another precision, unclamped.
    template <class U>
    explicit DynamicsStages(const DynamicsStages<U>& o)
        : gateOn(o.gateOn), gateThreshold(T(o.gateThreshold)), gateAttackMs(T(o.gateAttackMs)),
          gateHoldMs(T(o.gateHoldMs)), gateReleaseMs(T(o.gateReleaseMs)), gateRangeDB(T(o.gateRangeDB)),
          compOn(o.compOn), compThreshold(T(o.compThreshold)), compRatio(T(o.compRatio)), compKneeDB(T(o.compKneeDB)),
          limiterOn(o.limiterOn), limiterThreshold(T(o.limiterThreshold)), limiterCeiling(T(o.limiterCeiling)),
          limiterReleaseMs(T(o.limiterReleaseMs)) {}

    bool anyStageOn() const { return gateOn || compOn || limiterOn; }

    friend bool operator==(const DynamicsStages&, const DynamicsStages&) = default;
};

/// The compressor's attack and release.
template <class T> struct CompressorTiming {
    T compAttackMs = T(10);
    T compReleaseMs = T(100);

    CompressorTiming() = default;
    template <class U>
    explicit CompressorTiming(const CompressorTiming<U>& o)
        : compAttackMs(T(o.compAttackMs)), compReleaseMs(T(o.compReleaseMs)) {}

    friend bool operator==(const CompressorTiming&, const CompressorTiming&) = default;
};

/// Everything a dynamics processor runs with: gate, compressor with make-up gain, limiter. An Audio
/// Editor channel's record is this in double precision; a pad holds the same parts in single precision,
/// its make-up gain under the name `compOutputGainDB`.
template <class T> struct BasicDynamicsParams : DynamicsStages<T>, CompressorTiming<T> {
    T makeupGainDB = T(0);

    BasicDynamicsParams() = default;
    template <class U>
    explicit BasicDynamicsParams(const BasicDynamicsParams<U>& o)
        : DynamicsStages<T>(o), CompressorTiming<T>(o), makeupGainDB(T(o.makeupGainDB)) {}
    /// Assembled from its parts (a pad's), in this precision, unclamped.
    template <class U>
    BasicDynamicsParams(const DynamicsStages<U>& stages, const CompressorTiming<U>& timing, U makeupDB)
        : DynamicsStages<T>(stages), CompressorTiming<T>(timing), makeupGainDB(T(makeupDB)) {}

    /// A pad's dynamics start with a 3:1 compressor, an Audio Editor channel's with 4:1; every other
    /// default is the same.
    static BasicDynamicsParams cueDefault() { return {}; }
    static BasicDynamicsParams editorDefault() {
        BasicDynamicsParams p;
        p.compRatio = T(4);
        return p;
    }

    /// Every value within its DynamicsRange; not a number takes a pad's default.
    BasicDynamicsParams clamped() const;

    /// Whether a processor changes the signal: a stage is on, or there is a make-up gain to apply.
    bool active() const { return this->anyStageOn() || makeupActive(makeupGainDB); }

    friend bool operator==(const BasicDynamicsParams&, const BasicDynamicsParams&) = default;
};

/// The parameter record of the dynamics processors.
using DynamicsParams = BasicDynamicsParams<double>;

template <class T> BasicDynamicsParams<T> BasicDynamicsParams<T>::clamped() const {
    using R = DynamicsRange;
    const BasicDynamicsParams d = cueDefault();
    BasicDynamicsParams c = *this;
    c.gateThreshold = R::gateThreshold.clamp(c.gateThreshold, d.gateThreshold);
    c.gateAttackMs = R::gateAttackMs.clamp(c.gateAttackMs, d.gateAttackMs);
    c.gateHoldMs = R::gateHoldMs.clamp(c.gateHoldMs, d.gateHoldMs);
    c.gateReleaseMs = R::gateReleaseMs.clamp(c.gateReleaseMs, d.gateReleaseMs);
    c.gateRangeDB = R::gateRangeDB.clamp(c.gateRangeDB, d.gateRangeDB);
    c.compThreshold = R::compThreshold.clamp(c.compThreshold, d.compThreshold);
    c.compRatio = R::compRatio.clamp(c.compRatio, d.compRatio);
    c.compAttackMs = R::compAttackMs.clamp(c.compAttackMs, d.compAttackMs);
    c.compReleaseMs = R::compReleaseMs.clamp(c.compReleaseMs, d.compReleaseMs);
    c.compKneeDB = R::compKneeDB.clamp(c.compKneeDB, d.compKneeDB);
    c.makeupGainDB = R::makeupGainDB.clamp(c.makeupGainDB, d.makeupGainDB);
    c.limiterThreshold = R::limiterThreshold.clamp(c.limiterThreshold, d.limiterThreshold);
    c.limiterCeiling = R::limiterCeiling.clamp(c.limiterCeiling, d.limiterCeiling);
    c.limiterReleaseMs = R::limiterReleaseMs.clamp(c.limiterReleaseMs, d.limiterReleaseMs);
    return c;
}

} // namespace qv
