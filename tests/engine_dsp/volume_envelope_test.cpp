#include "Signals.h"
#include "engine/dsp/VolumeEnvelope.h"

#include <gtest/gtest.h>

#include <limits>

using namespace qv;

namespace {

std::vector<EnvelopePoint> points(std::initializer_list<std::pair<double, double>> tl) {
    std::vector<EnvelopePoint> out;
    for (const auto& [t, level] : tl)
        out.push_back(EnvelopePoint{Uuid::random(), t, level});
    return out;
}

/// The gain each frame of a 30-frame all-ones stereo buffer ends up with (10 Hz: one frame per 0.1 s).
std::vector<float> gains(const std::vector<EnvelopePoint>& pts, double regionStart = 0, double rate = 10) {
    auto b = test::Buffer::constant(30, 1.0f, 1.0f);
    applyEnvelopeInPlace(b.view, pts, regionStart, rate);
    EXPECT_EQ(b.l, b.r);
    return b.l;
}

} // namespace

TEST(VolumeEnvelope, RampsBetweenPointsAndHoldsTheEnds) {
    // (0 s, 1) to (2 s, 0): frames 0..19 fall by 0.05 per frame, the tail holds 0.
    auto g = gains(points({{0, 1.0}, {2, 0.0}}));
    for (int i = 0; i < 20; ++i)
        EXPECT_NEAR(g[i], 1.0 - 0.05 * i, 1e-6) << i;
    for (int i = 20; i < 30; ++i)
        EXPECT_EQ(g[i], 0.0f) << i;

    // A first point at 0.5 s holds its level before it; out of order points are sorted first.
    g = gains(points({{2.5, 1.0}, {0.5, 0.5}}));
    for (int i = 0; i < 5; ++i)
        EXPECT_FLOAT_EQ(g[i], 0.5f) << i;
    EXPECT_FLOAT_EQ(g[5], 0.5f);
    EXPECT_FLOAT_EQ(g[15], 0.75f);
    EXPECT_FLOAT_EQ(g[29], 1.0f);

    // The region starts 1 s into the file: frame 0 is the envelope at 1 s.
    g = gains(points({{0, 0.0}, {2, 1.0}, {3, 0.2}}), 1.0);
    EXPECT_FLOAT_EQ(g[0], 0.0f); // a segment cut by the region start begins at its first level
    EXPECT_FLOAT_EQ(g[10], 1.0f);
    EXPECT_FLOAT_EQ(g[15], 0.6f);
    EXPECT_FLOAT_EQ(g[25], 0.2f);
}

TEST(VolumeEnvelope, UnityFewPointsOrNoRateLeaveTheBufferUnchanged) {
    const std::vector<float> ones(30, 1.0f);
    EXPECT_EQ(gains(points({{0, 1.0}, {1, 1.0005}, {2, 0.9995}})), ones);
    EXPECT_EQ(gains(points({{1, 0.3}})), ones);
    EXPECT_EQ(gains(points({{0, 0.3}, {1, 0.2}}), 0, 0), ones);
    EXPECT_EQ(gains(points({{0, 0.3}, {std::numeric_limits<double>::quiet_NaN(), 0.2}})), ones);
    EXPECT_EQ(gains(points({{0, 0.3}, {1, 0.2}}), std::numeric_limits<double>::infinity()), ones);
}
