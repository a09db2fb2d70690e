// The settings both dynamics processors derive from a parameter record, against the rules the realtime
// unit followed with every limit written out in its own code: the limits and defaults now live in the
// shared record, and a mistyped one would change what a show sounds like.
#include "Signals.h"
#include "engine/dsp/ChannelDSP.h"
#include "engine/dsp/DynamicsMath.h"
#include "model/audio_editor/MiniDawProcessing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace qv;

namespace {

// The share of the remaining distance a smoothed gain covers in one frame, so that after `seconds`
// about 63% of the way is done. For 50 µs at 48 kHz that is 1 - exp(-1 / 2.4), about 0.34.
float step(double seconds, double rate) { return static_cast<float>(1.0 - std::exp(-1.0 / (seconds * rate))); }

/// The realtime unit's derivation as it was written before the record was shared.
dsp::DynamicsSettings writtenOut(const DynamicsParams& p, double sr) {
    dsp::DynamicsSettings s;
    s.gateOn = p.gateOn;
    s.compOn = p.compOn;
    s.limiterOn = p.limiterOn;

    s.gate.openDB = static_cast<float>(std::clamp(p.gateThreshold, -80.0, 0.0));
    // The gap between the two levels keeps a signal hovering around the threshold from switching
    // the gate on and off.
    s.gate.closeDB = s.gate.openDB - 3.0f;
    s.gate.floorGain = static_cast<float>(std::pow(10.0, std::clamp(p.gateRangeDB, -80.0, 0.0) / 20.0));
    // Part frames are dropped: 12.34 ms at 44.1 kHz is 544.19, so 544 frames. A negative time
    // counts as 0, and the upper limit keeps the value within what the 64-bit cast below can hold.
    const double hold = std::min(std::floor(std::max(p.gateHoldMs, 0.0) / 1000.0 * sr), 9e15);
    s.gate.holdFrames = hold < 1.0 ? 0 : static_cast<std::int64_t>(hold);
    // The times have a lower limit and no upper one, so a long attack or release is used as set.
    // The lower limit also keeps a zero time out of the division in step().
    s.gate.attackStep = step(p.gateAttackMs < 0.02 ? 2e-5 : p.gateAttackMs / 1000.0, sr);
    s.gate.releaseStep = step(p.gateReleaseMs < 1.0 ? 0.001 : p.gateReleaseMs / 1000.0, sr);

    s.comp.thresholdDB = static_cast<float>(std::clamp(p.compThreshold, -60.0, 0.0));
    // The part of each decibel over the threshold that is taken away: 0.75 at ratio 4. Holding the
    // ratio to 1.05 or more keeps the slope positive; a ratio of 0.5 would give -1 and make loud
    // audio louder.
    s.comp.slope = static_cast<float>(1.0 - 1.0 / std::clamp(p.compRatio, 1.05, 20.0));
    s.comp.kneeDB = static_cast<float>(std::clamp(p.compKneeDB, 0.0, 24.0));
    s.comp.attackStep = step(p.compAttackMs < 0.1 ? 1e-4 : p.compAttackMs / 1000.0, sr);
    s.comp.releaseStep = step(p.compReleaseMs < 5.0 ? 0.005 : p.compReleaseMs / 1000.0, sr);
    s.comp.updateQuietBelow();

    const double t = std::clamp(p.limiterThreshold, -30.0, 0.0);
    const double c = std::clamp(p.limiterCeiling, -6.0, 0.0);
    // The drive lifts a level at the threshold to the ceiling. Both are limited first: -9 and
    // -1.25 give 7.75 dB, a factor of about 2.44.
    s.limiter.drive = static_cast<float>(std::pow(10.0, (c - t) / 20.0));
    s.limiter.ceiling = static_cast<float>(std::max(std::pow(10.0, c / 20.0), 1e-6));
    s.limiter.attackStep = step(0.00005, sr);
    s.limiter.releaseStep = step(p.limiterReleaseMs < 1.0 ? 0.001 : p.limiterReleaseMs / 1000.0, sr);

    // The smallness test looks at the value as set and comes before the clamp. Up to 0.02 dB
    // either way the gain is exactly 1, so useMakeup ends up false; 0.021 dB gives about 1.0024
    // and turns it on.
    s.makeup = std::abs(p.makeupGainDB) > 0.02
                   ? static_cast<float>(std::pow(10.0, std::clamp(p.makeupGainDB, -24.0, 24.0) / 20.0))
                   : 1.0f;
    s.useMakeup = std::abs(s.makeup - 1.0f) > 1e-6f;
    return s;
}

// Takes the record by value, so the shared `pad` stays as it is from case to case.
template <class F> DynamicsParams with(DynamicsParams p, F f) {
    f(p);
    return p;
}

} // namespace

TEST(DynamicsSettings, EveryRecordRunsWithTheLimitsTheRealtimeUnitHadWrittenOut) {
    const DynamicsParams pad = DynamicsParams::cueDefault();
    // Values inside the ranges show that each field reaches its own setting, and those outside
    // show each limit. The last two rows sit on either side of the 0.02 dB make-up limit.
    const struct {
        const char* name;
        DynamicsParams p;
    } cases[] = {
        {"a pad's defaults", pad},
        {"an editor channel's defaults", MiniDawDynamics()},
        {"a pad's dynamics widened", MiniDawDynamics::fromCue(CueEffects::flat())},
        {"inside every range",
         with(pad,
              [](auto& p) {
                  p.gateOn = p.compOn = p.limiterOn = true;
                  p.gateThreshold = -52.5, p.gateAttackMs = 3, p.gateHoldMs = 12.34, p.gateReleaseMs = 250;
                  p.gateRangeDB = -30, p.compThreshold = -24, p.compRatio = 6.5, p.compAttackMs = 2;
                  p.compReleaseMs = 400, p.compKneeDB = 0.04, p.makeupGainDB = 3.5, p.limiterThreshold = -9;
                  p.limiterCeiling = -1.25, p.limiterReleaseMs = 120;
              })},
        {"below every range",
         with(pad,
              [](auto& p) {
                  p.gateThreshold = -100, p.gateAttackMs = 0.001, p.gateHoldMs = -5, p.gateReleaseMs = 0.2;
                  p.gateRangeDB = -120, p.compThreshold = -90, p.compRatio = 0.5, p.compAttackMs = 0.01;
                  p.compReleaseMs = 1, p.compKneeDB = -3, p.makeupGainDB = -30, p.limiterThreshold = -40;
                  p.limiterCeiling = -10, p.limiterReleaseMs = 0.1;
              })},
        {"above every range, long times taken as set",
         with(pad,
              [](auto& p) {
                  p.gateThreshold = 6, p.gateAttackMs = 5000, p.gateHoldMs = 10000, p.gateReleaseMs = 8000;
                  p.gateRangeDB = 10, p.compThreshold = 3, p.compRatio = 50, p.compAttackMs = 900;
                  p.compReleaseMs = 7000, p.compKneeDB = 40, p.makeupGainDB = 30, p.limiterThreshold = 3;
                  p.limiterCeiling = 2, p.limiterReleaseMs = 5000;
              })},
        {"a make-up gain too small to apply", with(pad, [](auto& p) { p.makeupGainDB = -0.015; })},
        {"the smallest make-up gain applied", with(pad, [](auto& p) { p.makeupGainDB = 0.021; })},
    };
    // At a rate of 1 the time arithmetic meets its extremes: a 12.34 ms hold is no whole frame and
    // becomes 0, and the limiter's 50 µs attack covers the entire distance in a single step.
    for (const double rate : {44100.0, 96000.0, 1.0}) {
        for (const auto& c : cases) {
            const auto got = dsp::DynamicsSettings::make(c.p, rate);
            const auto want = writtenOut(c.p, rate);
            const std::string at = std::string(c.name) + " at " + std::to_string(rate);
            EXPECT_EQ(got.gateOn, want.gateOn) << at;
            EXPECT_EQ(got.compOn, want.compOn) << at;
            EXPECT_EQ(got.limiterOn, want.limiterOn) << at;
            // The float comparison forgives a few units in the last place, as the two sides may
            // order their arithmetic differently. Flags and hold frames must match exactly.
            EXPECT_FLOAT_EQ(got.gate.openDB, want.gate.openDB) << at;
            EXPECT_FLOAT_EQ(got.gate.closeDB, want.gate.closeDB) << at;
            EXPECT_FLOAT_EQ(got.gate.floorGain, want.gate.floorGain) << at;
            EXPECT_EQ(got.gate.holdFrames, want.gate.holdFrames) << at;
            EXPECT_FLOAT_EQ(got.gate.attackStep, want.gate.attackStep) << at;
            EXPECT_FLOAT_EQ(got.gate.releaseStep, want.gate.releaseStep) << at;
            EXPECT_FLOAT_EQ(got.comp.thresholdDB, want.comp.thresholdDB) << at;
            EXPECT_FLOAT_EQ(got.comp.slope, want.comp.slope) << at;
            EXPECT_FLOAT_EQ(got.comp.kneeDB, want.comp.kneeDB) << at;
            EXPECT_FLOAT_EQ(got.comp.attackStep, want.comp.attackStep) << at;
            EXPECT_FLOAT_EQ(got.comp.releaseStep, want.comp.releaseStep) << at;
            EXPECT_FLOAT_EQ(got.comp.quietBelow, want.comp.quietBelow) << at;
            EXPECT_FLOAT_EQ(got.limiter.drive, want.limiter.drive) << at;
            EXPECT_FLOAT_EQ(got.limiter.ceiling, want.limiter.ceiling) << at;
            EXPECT_FLOAT_EQ(got.limiter.attackStep, want.limiter.attackStep) << at;
            EXPECT_FLOAT_EQ(got.limiter.releaseStep, want.limiter.releaseStep) << at;
            EXPECT_FLOAT_EQ(got.makeup, want.makeup) << at;
            EXPECT_EQ(got.useMakeup, want.useMakeup) << at;
        }
    }
}

TEST(DynamicsSettings, OnlyTheOfflineStripKeepsTheLimiterReleaseToAPadsRange) {
    // Past a pad's 1000 ms the strip runs the release as 1000 ms while the realtime unit takes it as set.
    auto strip = [](float releaseMs) {
        CueEffects fx = CueEffects::flat();
        fx.limiterOn = true;
        fx.limiterThreshold = -12;
        fx.limiterReleaseMs = releaseMs;
        std::vector<float> bursts(48000);
        for (std::size_t i = 0; i < bursts.size(); ++i)
            bursts[i] = (i / 4800) % 2 ? 0.9f : 0.05f; // loud and quiet in turn, so the release shows
        auto b = test::Buffer(bursts, bursts);
        ChannelDSP::processInPlace(b.view, fx, 48000);
        return b.l;
    };
    // The whole output is compared, sample for sample, so 5000 ms must run with the very same
    // release step as 1000 ms.
    EXPECT_EQ(strip(5000), strip(1000));
    // Shows that the release can be heard in this signal at all; without it the equality above
    // could hold for any value.
    EXPECT_NE(strip(1000), strip(500));

    auto realtime = [](double releaseMs) {
        DynamicsParams p;
        p.limiterReleaseMs = releaseMs;
        return dsp::DynamicsSettings::make(p, 48000).limiter.releaseStep;
    };
    // A longer release means a smaller step per frame, so the realtime value has to keep falling
    // past 1000 ms.
    EXPECT_LT(realtime(5000), realtime(1000));
}

// The gate compares linear levels against its thresholds and takes the logarithm only near them; the
// answer must be the logarithm's for every level, or a voice opens a sample earlier than it used to.
TEST(DynamicsSettings, TheGateDecidesALinearLevelAsItsDecibelsWould) {
    for (const float dB : {-83.0f, -80.0f, -61.7f, -43.3f, -40.0f, -6.02f, -3.0f, 0.0f}) {
        const dsp::LevelThreshold t = dsp::LevelThreshold::make(dB);
        // Zero, infinity and NaN are judged by whatever the decibel comparison answers for them,
        // so reached() has to agree there too.
        std::vector<float> levels = {0.0f, 1e-13f, 1e-12f, 1.0f, 10.0f, INFINITY, NAN};
        for (double x = 1e-13; x < 10; x *= 1.01)
            levels.push_back(float(x));
        // Every float from a little under the threshold's level to a little over it.
        const float level = std::pow(10.0f, dB / 20.0f);
        // nextafter visits each representable float in a band of about 0.0026 dB to either side,
        // where rounding could make the two answers part.
        for (float x = level * (1 - 3e-4f); x < level * (1 + 3e-4f); x = std::nextafter(x, INFINITY))
            levels.push_back(x);
        for (const float x : levels)
            if (t.reached(x) != (dsp::levelDB(x) >= dB)) {
                ADD_FAILURE() << "threshold " << dB << " dB, level " << x;
                // One failure per threshold is enough; a shifted limit would otherwise report
                // thousands of neighbouring floats.
                break;
            }
    }
}

// The compressor takes its level by log2f and its gain by exp2f (cheaper than log10f and powf): over
// every setting's working range its gain must stay as close to the exact curve as the old forms came, and
// within 2e-6 (2e-5 dB) of what they gave.
TEST(DynamicsSettings, TheCompressorsGainStaysAsCloseToItsCurveAsTheDecimalFormsWas) {
    // Worst relative errors over all 36 settings: the present form against the exact curve, the
    // old form against it, and the two forms against each other.
    double worstNow = 0, worstBefore = 0, worstApart = 0;
    for (const float threshold : {-60.0f, -18.0f, -3.0f, 0.0f})
        for (const float knee : {0.0f, 6.0f, 24.0f})
            for (const float ratio : {1.05f, 3.0f, 20.0f}) {
                DynamicsParams p;
                p.compThreshold = threshold;
                p.compKneeDB = knee;
                p.compRatio = ratio;
                const auto s = dsp::CompressorSettings::make(p.clamped(), 48000);
                // Starts where the compressor begins to matter and climbs to +40 dB in steps of
                // 0.03%, which crosses the knee and a long stretch of the straight part.
                for (double x = s.quietBelow; x < 100; x *= 1.0003) {
                    const float level = float(x);
                    const double over = 20 * std::log10(double(level)) - s.thresholdDB;
                    double exact = 0; // the curve in double
                    if (s.kneeDB < 0.05f) {
                        exact = over > 0 ? over * s.slope : 0;
                    } else if (over >= s.kneeDB / 2) {
                        exact = over * s.slope;
                    } else if (over > -s.kneeDB / 2) {
                        // The parabola meets its neighbours at both ends: it is 0 at half a knee
                        // below the threshold and slope * knee / 2 at half a knee above, just as
                        // the straight line is. With a 6 dB knee and ratio 3 that upper value is 2
                        // dB.
                        exact = s.slope * (over + s.kneeDB / 2) * (over + s.kneeDB / 2) / (2 * s.kneeDB);
                    }
                    const double gain = std::pow(10.0, -exact / 20);
                    // With the envelope already at the level, attack and release have nothing left
                    // to move and step() answers for the settled curve alone.
                    float envelope = level;
                    const double now = dsp::CompressorSettings::gainOf(s.step(envelope, level));
                    const double before = std::pow(10.0f, -s.reductionDB(dsp::levelDB(level)) / 20.0f);
                    worstNow = std::max(worstNow, std::fabs(now - gain) / gain);
                    worstBefore = std::max(worstBefore, std::fabs(before - gain) / gain);
                    worstApart = std::max(worstApart, std::fabs(now - before) / before);
                }
            }
    // The error allowed is tied to what the old form reached in the same sweep, with a fifth to
    // spare, instead of to a fixed figure.
    EXPECT_LE(worstNow, 1.2 * worstBefore);
    EXPECT_LE(worstApart, 2e-6);
}
