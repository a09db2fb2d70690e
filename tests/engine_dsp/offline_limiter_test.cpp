/*
 * Runs the offline limiter, which edits two channels in place, over noise, constant levels and a
 * lone spike. Peaks are held against the ceiling, and quiet levels against the drive, which is the
 * ceiling minus the threshold in dB. The timing of the gain is read from the quiet right channel,
 * because both channels share one gain.
 */
#include "Signals.h"
#include "engine/dsp/ProDynamicsDSP.h"

#include <gtest/gtest.h>

#include <random>

using namespace qv;
using qv::test::fromDB;

namespace {

constexpr double kLimiterRate = 48000;

// The seed is fixed by the caller, so each run sees the same samples.
std::vector<float> noise(std::size_t n, float amplitude, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> d(-amplitude, amplitude);
    std::vector<float> x(n);
    for (float& v : x)
        v = d(rng);
    return x;
}

} // namespace

TEST(OfflineLimiter, PeaksNeverExceedTheClampedCeiling) {
    const struct {
        float thresholdDB, ceilingDB, ceilingLevel;
    } cases[] = {
        {-6, -0.3f, fromDB(-0.3)}, {0, 0, 1.0f}, {-40, -10, fromDB(-6)}, {-12, 1, 1.0f}, {-30, -6, fromDB(-6)},
    };
    for (const auto& c : cases) {
        auto l = noise(48000, 2.0f, 1), r = noise(48000, 1.0f, 2);
        ProDynamicsDSP::applyL1Limiter(l, r, kLimiterRate, c.thresholdDB, c.ceilingDB, 50, 1.5);
        EXPECT_LE(test::peakOf(l), c.ceilingLevel) << c.thresholdDB << "/" << c.ceilingDB;
        EXPECT_LE(test::peakOf(r), c.ceilingLevel);
        // Noise this loud has to reach the ceiling nearly; a limiter that merely turned everything
        // down would fail here.
        EXPECT_GT(test::peakOf(l), c.ceilingLevel * 0.95f);
    }
}

TEST(OfflineLimiter, DriveRaisesTheThresholdToTheCeiling) {
    const struct {
        float thresholdDB, ceilingDB, input, output;
    } cases[] = {
        {-6, -0.3f, 0.5f, 0.5f * fromDB(5.7)}, // at the threshold: just under the ceiling, unreduced
        {0, 0, 0.7f, 0.7f},                    // no drive, below full scale: unchanged
        {-40, 0, 0.01f, 0.01f * fromDB(30)},   // threshold limited to -30
    };
    for (const auto& c : cases) {
        std::vector<float> l(4800, c.input), r(4800, -c.input);
        ProDynamicsDSP::applyL1Limiter(l, r, kLimiterRate, c.thresholdDB, c.ceilingDB, 50, 1.5);
        EXPECT_NEAR(l[2400], c.output, 1e-5) << c.thresholdDB;
        EXPECT_NEAR(r[2400], -c.output, 1e-5);
    }
    // Three frames are far fewer than the 72 of the look-ahead, so the window runs past the end of
    // the arrays.
    std::vector<float> l{0.2f, 1.5f, 0.2f}, r{0.0f, 0.0f, 0.0f};
    ProDynamicsDSP::applyL1Limiter(l, r, kLimiterRate, 0, 0, 50, 1.5);
    EXPECT_LE(l[1], 1.0f);
}

TEST(OfflineLimiter, GainFallsAheadOfASpikeAndRecoversWithTheRelease) {
    const struct {
        // The window is the look-ahead in frames, 1.5 ms * 48 = 72, and at least 1 even when the
        // look-ahead is 0.
        double lookAheadMs;
        std::size_t window;
    } cases[] = {{1.5, 72}, {0, 1}, {0.5, 24}};
    for (const auto& c : cases) {
        const std::size_t spike = 5000;
        std::vector<float> l(20000, 0.1f), r(20000, 0.1f);
        l[spike] = 2.0f;
        ProDynamicsDSP::applyL1Limiter(l, r, kLimiterRate, 0, 0, 10, c.lookAheadMs);
        EXPECT_FLOAT_EQ(r[spike - c.window - 1], 0.1f) << c.lookAheadMs; // before the window: untouched
        EXPECT_LT(r[spike - c.window], 0.1f) << c.lookAheadMs;           // first frame that sees the spike
        // One step covers about 34% of the way to 1/2. The shortest window allows two steps by
        // this frame: 0.5 + 0.5 * 0.66 * 0.66 is about 0.72, so 0.072.
        EXPECT_LT(r[spike], 0.075f);                                     // 0.05 ms attack towards 1/2
        EXPECT_LE(l[spike], 1.0f);
        const std::size_t tau = 480; // 10 ms release
        // After one time constant 1/e of the reduction is left.
        EXPECT_NEAR(r[spike + tau + 1], 0.1 - (0.1 - r[spike]) * std::exp(-1.0), 0.003);
        EXPECT_NEAR(r.back(), 0.1f, 3e-6); // single-precision gain settles within 2e-5 of 1
    }
}

TEST(OfflineLimiter, EmptyArraysAreLeftAlone) {
    std::vector<float> l, r;
    ProDynamicsDSP::applyL1Limiter(l, r, kLimiterRate, -6, -0.3f, 50, 1.5);
    EXPECT_TRUE(l.empty());
}
