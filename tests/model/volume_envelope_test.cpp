/*
 * Checks the volume envelope of a cue, a list of points with a time in seconds and a level where 1
 * is unity and 2 the ceiling. Resolving yields the points between two marks, from the stored list
 * if it has any and from the fade lengths otherwise. Applying a shape writes both the fade lengths
 * and the stored points, and syncing goes the other way, from points to lengths. The remaining
 * tests cover the gain at a given time, the mapping between gain and height in a lane, and the
 * shapes' raw texts.
 */
#include "EnvelopeTestSupport.h"
#include "model/CueEffects.h"
#include "model/VolumeAutomationMap.h"
#include "model/json/JsonCodec.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <numbers>

using namespace qv;
using namespace qv::json;
using qv::test::TL;
using qv::test::timesAndLevels;

namespace {

using Shape = CueEffects::FadeShape;
void expectNear(const TL& actual, const TL& expected, const std::string& what) {
    // Guards the indexing below. A failed assertion leaves only this helper, so the calling test
    // goes on with its next check.
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t i = 0; i < actual.size(); ++i) {
        EXPECT_NEAR(actual[i].first, expected[i].first, 1e-9) << what << " point " << i;
        EXPECT_NEAR(actual[i].second, expected[i].second, 1e-9) << what << " point " << i;
    }
}

// Keeps the given order, sorted or not, and gives each point a fresh id, by which a test can
// recognise it later.
std::vector<EnvelopePoint> points(const TL& tl) {
    std::vector<EnvelopePoint> out;
    for (auto [t, l] : tl)
        out.push_back({Uuid::random(), t, l});
    return out;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

} // namespace

TEST(VolumeEnvelope, ResolvedFromTheFades) {
    const struct {
        double fadeIn, fadeOut, markIn, markOut;
        // Fades of 2 and 3 over 0 to 10 reach unity at 2, hold until 10 - 3 = 7 and close at 10.
        // Equal or crossed marks leave a span of 10 ms that ends at mark-out, so 6 and 2 give 1.99
        // to 2. A fade longer than the span stops 1 ms short of the far mark, hence 9.999 and
        // 1.001.
        TL expected;
    } cases[] = {
        {0, 0, 0, 10, {{0, 1}, {10, 1}}},
        {2, 3, 0, 10, {{0, 0}, {2, 1}, {7, 1}, {10, 0}}},
        {8, 8, 0, 10, {{0, 0}, {8, 1}, {10, 0}}}, // no hold point: the fades overlap
        {0.001, 0, 0, 10, {{0, 1}, {10, 1}}},     // 1 ms is no fade
        {0, 0, 5, 5, {{4.99, 1}, {5, 1}}},
        {0, 0, 6, 2, {{1.99, 1}, {2, 1}}},
        {20, 0, 0, 10, {{0, 0}, {9.999, 1}, {10, 1}}},
        {0, 20, 1, 10, {{1, 1}, {1.001, 1}, {10, 0}}},
    };
    for (const auto& c : cases) {
        CueEffects e;
        e.fadeIn = c.fadeIn;
        e.fadeOut = c.fadeOut;
        expectNear(timesAndLevels(e.resolvedEnvelope(c.markIn, c.markOut)), c.expected,
                   std::to_string(c.fadeIn) + "/" + std::to_string(c.fadeOut));
        e.volumeEnvelope = std::vector<EnvelopePoint>{}; // an empty stored list is no envelope
        expectNear(timesAndLevels(e.resolvedEnvelope(c.markIn, c.markOut)), c.expected, "empty stored list");
    }
}

TEST(VolumeEnvelope, ResolvedFromStoredPointsKeepsTheirIds) {
    CueEffects e;
    e.volumeEnvelope = points({{6, 1}, {0.5, 0.2}, {3, 2.5}});
    // Refers into the optional's vector, so it may be used only until volumeEnvelope is assigned
    // again below.
    const auto& stored = *e.volumeEnvelope;
    auto r = e.resolvedEnvelope(1, 5);
    // Points are sorted, then those outside the marks move onto them with their own level: 0.5
    // goes to 1 and keeps 0.2, 6 goes to 5 and keeps 1. The level 2.5 is capped at 2.
    expectNear(timesAndLevels(r), {{1, 0.2}, {3, 2}, {5, 1}}, "bounded");
    EXPECT_EQ(r[0].id, stored[1].id);
    EXPECT_EQ(r[1].id, stored[2].id);
    EXPECT_EQ(r[2].id, stored[0].id);

    e.volumeEnvelope = points({{4, 0.5}});
    r = e.resolvedEnvelope(0, 10);
    // The missing ends are added with the level of the nearest stored point. They get new ids,
    // different from each other, while the stored point keeps its own.
    expectNear(timesAndLevels(r), {{0, 0.5}, {4, 0.5}, {10, 0.5}}, "single point");
    EXPECT_EQ(r[1].id, e.volumeEnvelope->front().id);
    EXPECT_NE(r[0].id, r[2].id);

    e.volumeEnvelope = points({{0.0003, 0.7}, {5, 1}});
    r = e.resolvedEnvelope(0, 10);
    // At 0.3 ms after mark-in the stored point serves as the start itself, so no extra point is
    // put at 0.
    expectNear(timesAndLevels(r), {{0.0003, 0.7}, {5, 1}, {10, 1}}, "stored point next to mark-in");
    EXPECT_EQ(r[0].id, e.volumeEnvelope->front().id);

    // Equal times keep their stored order; the later one wins the merge.
    e.volumeEnvelope = points({{2, 0.1}, {2, 0.9}, {-1, 0.4}});
    // The point at -1 moves to 0 with its level 0.4, and the end at 4 takes over 0.9 from the
    // point that won.
    expectNear(timesAndLevels(e.resolvedEnvelope(0, 4)), {{0, 0.4}, {2, 0.9}, {4, 0.9}}, "equal times");
    EXPECT_EQ(e.fadeIn, 0); // reading changes nothing
}

TEST(VolumeEnvelope, ApplyLinearShape) {
    CueEffects e;
    e.applyFadeShape(Shape::linear, 0, 10, 2.0, 2.0);
    EXPECT_EQ(e.fadeIn, 2);
    EXPECT_EQ(e.fadeOut, 2);
    ASSERT_TRUE(e.volumeEnvelope);
    const auto& p = *e.volumeEnvelope;
    // Each fade is cut into 32 steps and so has 33 points, 66 together. Index 32 is the end of the
    // fade-in at 2 s, index 33 the start of the fade-out at 8 s.
    ASSERT_EQ(p.size(), 66u);
    for (int k = 0; k <= 32; ++k) {
        EXPECT_NEAR(p[k].time, 2.0 * k / 32, 1e-12) << k;
        EXPECT_NEAR(p[k].level, k / 32.0, 1e-12) << k;
    }
    EXPECT_NEAR(p[33].time, 8, 1e-12);
    EXPECT_EQ(p[33].level, 1);
    for (int k = 1; k <= 31; ++k) {
        EXPECT_NEAR(p[33 + k].time, 8 + 2.0 * k / 32, 1e-12) << k;
        EXPECT_NEAR(p[33 + k].level, 1 - k / 32.0, 1e-12) << k;
    }
    EXPECT_EQ(p.back().time, 10);
    EXPECT_EQ(p.back().level, 0);

    // The fade lengths come back from the envelope.
    CueEffects synced = e;
    // Cleared first, so the lengths found afterwards can come only from the points.
    synced.fadeIn = synced.fadeOut = 0;
    synced.syncFadeTimesFromEnvelope(0, 10);
    EXPECT_NEAR(synced.fadeIn, 2, 1e-12);
    EXPECT_NEAR(synced.fadeOut, 2, 1e-12);
}

TEST(VolumeEnvelope, ApplyShapeCurvesAndLimits) {
    const struct {
        Shape shape;
        double mid;
    } curves[] = {{Shape::linear, 0.5},  {Shape::equalPower, std::sin(std::numbers::pi / 4)},
                  {Shape::easeIn, 0.25}, {Shape::easeOut, 0.75},
                  {Shape::sCurve, 0.5},  {Shape::exponential, 3.0 / 15}};
    for (const auto& c : curves) {
        CueEffects e;
        // A fade of 3.2 s in 32 steps has a point every 0.1 s, so index 16 lies at 1 + 1.6 = 2.6,
        // halfway through, where the shapes are compared.
        e.applyFadeShape(c.shape, 1, 11, 3.2, 0.0);
        EXPECT_NEAR(e.volumeEnvelope->at(16).time, 2.6, 1e-12) << toRaw(c.shape);
        EXPECT_NEAR(e.volumeEnvelope->at(16).level, c.mid, 1e-12) << toRaw(c.shape);
        EXPECT_EQ(timesAndLevels(*e.volumeEnvelope).back(), (std::pair<double, double>{11, 1}));
    }

    CueEffects e;
    // The missing fade-out argument means the stored length, here 0.
    e.applyFadeShape(Shape::sCurve, 0, 10, 6.0, std::nullopt);
    EXPECT_DOUBLE_EQ(e.fadeIn, 4.8); // 48 % of the span at most
    EXPECT_EQ(e.fadeOut, 0);

    e = CueEffects{};
    e.applyFadeShape(Shape::linear, 0, 10);
    expectNear(timesAndLevels(*e.volumeEnvelope), {{0, 1}, {10, 1}}, "no fades");

    e = CueEffects{};
    e.fadeIn = e.fadeOut = 1;
    // Both stored lengths of 1 s are capped at 0.48 * 0.03 = 0.0144. In 32 steps the points would
    // lie 0.45 ms apart, so they are thinned to at least 2 ms, and the closing point must survive
    // that.
    e.applyFadeShape(Shape::linear, 0, 0.03);
    EXPECT_NEAR(e.fadeIn, 0.0144, 1e-12);
    EXPECT_NEAR(e.fadeOut, 0.0144, 1e-12);
    const auto& p = *e.volumeEnvelope;
    EXPECT_LT(p.size(), 20u);
    for (std::size_t i = 1; i < p.size(); ++i)
        EXPECT_GE(p[i].time - p[i - 1].time, 0.002) << i;
    EXPECT_EQ(p.back().time, 0.03);
    EXPECT_EQ(p.back().level, 0);

    // Crossed marks still span 20 ms.
    e = CueEffects{};
    e.applyFadeShape(Shape::linear, 5, 4);
    // The span ends at mark-out, as in resolvedEnvelope, but is 20 ms long instead of 10.
    expectNear(timesAndLevels(*e.volumeEnvelope), {{3.98, 1}, {4, 1}}, "crossed marks");
}

TEST(VolumeEnvelope, NonFiniteArgumentsNeverReachTheRecord) {
    CueEffects before;
    before.fadeIn = 1.5;
    before.fadeOut = 0.5;
    // One mark per row is not finite. Both calls must then do nothing at all, even though the fade
    // lengths passed are valid.
    for (auto [in, out] : std::vector<std::pair<double, double>>{{kNaN, 10}, {0, kNaN}, {-kInf, 10}, {0, kInf}}) {
        CueEffects e = before;
        e.applyFadeShape(Shape::linear, in, out, 1.0, 1.0);
        e.syncFadeTimesFromEnvelope(in, out);
        EXPECT_EQ(e, before) << in << " " << out;
    }
    CueEffects e = before;
    e.applyFadeShape(Shape::linear, 0, 10, kNaN, kInf); // NaN keeps the stored length; infinity is capped
    EXPECT_EQ(e.fadeIn, 1.5);
    EXPECT_DOUBLE_EQ(e.fadeOut, 4.8);
    e.fadeIn = kNaN;
    // With no argument the stored NaN would be used, and it becomes 0; so does negative infinity.
    e.applyFadeShape(Shape::linear, 0, 10, std::nullopt, -kInf);
    EXPECT_EQ(e.fadeIn, 0);
    EXPECT_EQ(e.fadeOut, 0);

    // Stored points that are not numbers do not leak into the fade lengths.
    e.volumeEnvelope = points({{0, kNaN}, {kNaN, 1}, {10, 0}});
    e.syncFadeTimesFromEnvelope(0, 10);
    EXPECT_TRUE(std::isfinite(e.fadeIn) && std::isfinite(e.fadeOut));
    // The points still hold NaN, so they are removed and the encoding depends on the fade lengths.
    e.volumeEnvelope.reset();
    EXPECT_TRUE(encodeJson(e)) << "a show stays savable";
}

TEST(VolumeEnvelope, SyncFadeTimes) {
    const struct {
        TL stored;
        // The fade-in runs from mark-in to the first point at unity, the fade-out from the last
        // one to mark-out. The levels at the marks need not be 0: with marks 2 and 8 and unity
        // from 3 to 6 the lengths are 1 and 2.
        double markIn, markOut, fadeIn, fadeOut;
    } cases[] = {
        {{{0, 0}, {2, 1}, {7, 1}, {10, 0}}, 0, 10, 2, 3},
        {{{0, 1}, {10, 1}}, 0, 10, 0, 0},
        {{{0, 0}, {10, 0.5}}, 0, 10, 10, 0},         // never opens: the fade-in takes it all
        {{{0, 1}, {4, 0.5}, {10, 0}}, 0, 10, 0, 10}, // closes from the first point on
        {{{2, 0.2}, {3, 1}, {6, 1}, {8, 0.3}}, 2, 8, 1, 2},
    };
    for (const auto& c : cases) {
        CueEffects e;
        // A value that no row expects, so a length left unwritten is noticed, also where 0 is due.
        e.fadeIn = e.fadeOut = 99;
        e.volumeEnvelope = points(c.stored);
        e.syncFadeTimesFromEnvelope(c.markIn, c.markOut);
        EXPECT_NEAR(e.fadeIn, c.fadeIn, 1e-9) << c.stored.size();
        EXPECT_NEAR(e.fadeOut, c.fadeOut, 1e-9) << c.stored.size();
    }
}

TEST(VolumeEnvelope, GainAtATime) {
    const TL ramp{{0, 0}, {2, 1}, {4, 0.5}};
    const struct {
        TL pts;
        // Between points the level is linear: at 3 it is halfway from 1 to 0.5, so 0.75. Outside
        // them the end level holds, and an empty list gives unity. Of two points at the same time
        // the first counts here, whereas resolvedEnvelope keeps the later.
        double at, gain;
    } cases[] = {
        {{}, 3, 1},
        {ramp, 1, 0.5},
        {ramp, 3, 0.75},
        {ramp, -1, 0},
        {ramp, 9, 0.5},
        {ramp, 2, 1},
        {{{1, 0.2}, {1, 0.8}}, 1, 0.2},
        {{{0, 0.3}}, 5, 0.3},
        {{{0, 0}, {kNaN, 1}, {10, 1}}, 5, 1}, // not ordered: unity
    };
    for (const auto& c : cases)
        EXPECT_NEAR(CueEffects::gain(c.at, points(c.pts)), c.gain, 1e-12) << c.at;
}

TEST(VolumeAutomationMap, LevelsAndLanePositions) {
    // Gains up to 1 fill the lower 84 % of the lane in a straight line, so 0.5 lies at 100 - 42 =
    // 58. The upper 16 % is even in decibels: 1.4125, about +3 dB, lies halfway at 8.
    const struct { double gain, y; } toY[] = {{0, 100}, {0.5, 58}, {1, 16}, {1.4125, 8}, {2, 0}, {3, 0}, {-1, 100}};
    for (const auto& c : toY)
        EXPECT_NEAR(VolumeAutomationMap::yFromGain(c.gain, 100), c.y, 0.01) << c.gain;

    const struct {
        // The top edge gives 1.9953, about +6 dB, and positions outside the lane are held to its
        // edges. A height below 1 counts as 1, so 0.58 in a lane of 0.5 gives the same gain as 58
        // in 100.
        double y, height, gain;
    } toGain[] = {{58, 100, 0.5}, {16, 100, 1},  {8, 100, 1.4125},  {0, 100, 1.9953},
                  {100, 100, 0},  {120, 100, 0}, {-5, 100, 1.9953}, {0.58, 0.5, 0.5}};
    for (const auto& c : toGain)
        EXPECT_NEAR(VolumeAutomationMap::gainFromY(c.y, c.height), c.gain, 1e-4) << c.y << " " << c.height;

    // The gains stay below 1.9953, since a higher one is cut to the top edge and would not come
    // back.
    for (double g : {0.0, 0.1, 0.7, 1.0, 1.3, 1.9})
        EXPECT_NEAR(VolumeAutomationMap::gainFromY(VolumeAutomationMap::yFromGain(g, 240), 240), g, 1e-9) << g;
}

TEST(VolumeEnvelope, FadeShapeRawValues) {
    EXPECT_EQ(allCases<Shape>().size(), 6u);
    EXPECT_EQ(toRaw(Shape::equalPower), "Equal power");
    EXPECT_EQ(toRaw(Shape::sCurve), "S-curve");
    EXPECT_EQ(fromRaw<Shape>("Exponential"), Shape::exponential);
    // Raw texts are matched with their case, so the lower-case enumerator name is not accepted.
    EXPECT_FALSE(fromRaw<Shape>("linear"));
}
