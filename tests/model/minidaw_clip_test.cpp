/*
 * Checks a clip's fades and volume envelope, and how the clip is stored. Fade shapes are curves
 * over 0 to 1; a clip combines them with its fade lengths to give either a few anchor points or a
 * densely sampled envelope. A drawn envelope is instead sorted, clamped to the clip and given
 * points at both ends. The point lists are compared by time and level, with ids checked separately
 * where they matter. Most tables probe lengths near zero, fades too long for the clip, and NaN.
 */
#include "EnvelopeTestSupport.h"
#include "model/audio_editor/MiniDawClip.h"
#include "model/json/JsonCodec.h"

#include <cmath>
#include <gtest/gtest.h>
#include <utility>

using namespace qv;
using namespace qv::json;
using qv::test::TL;
using qv::test::timesAndLevels;

namespace {
// Ids are left out of the comparison because the generated end points get ids that no test can
// predict.
void expectPoints(const std::vector<EnvelopePoint>& pts, const TL& expected, const char* what) {
    const auto got = timesAndLevels(pts);
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].first, expected[i].first, 1e-9) << what << " point " << i;
        EXPECT_NEAR(got[i].second, expected[i].second, 1e-9) << what << " point " << i;
    }
}

MiniDawClip clipOf(double duration) {
    MiniDawClip c;
    c.filePath = "/media/a.wav";
    c.name = "a";
    c.duration = duration;
    return c;
}
} // namespace

TEST(MiniDawFadeShape, UnitCurvesAndLimits) {
    // Levels halfway through each curve, in the order allCases lists the shapes; reordering the
    // enum moves these expectations.
    const double half[] = {0.5, std::sqrt(0.5), 0.25, 0.75, 0.5, 0.2};
    const auto shapes = allCases<MiniDawFadeShape>();
    ASSERT_EQ(shapes.size(), 6u);
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        EXPECT_NEAR(unit(shapes[i], 0.5), half[i], 1e-12) << toRaw(shapes[i]);
        EXPECT_DOUBLE_EQ(unit(shapes[i], 0), 0) << toRaw(shapes[i]);
        EXPECT_DOUBLE_EQ(unit(shapes[i], 1), 1) << toRaw(shapes[i]);
        EXPECT_DOUBLE_EQ(unit(shapes[i], 1.5), 1) << toRaw(shapes[i]);
        EXPECT_DOUBLE_EQ(unit(shapes[i], -0.2), 0) << toRaw(shapes[i]);
        // NaN maps to full level, so a broken position does not mute the clip.
        EXPECT_DOUBLE_EQ(unit(shapes[i], std::nan("")), 1) << toRaw(shapes[i]);
    }
    EXPECT_EQ(toRaw(MiniDawFadeShape::equalPower), "Equal power");
    EXPECT_EQ(fromRaw<MiniDawFadeShape>("S-curve"), MiniDawFadeShape::sCurve);
    EXPECT_EQ(fromRaw<MiniDawFadeShape>("sCurve"), std::nullopt);
}

TEST(MiniDawClip, ApplyFadeShapeSetsLengthsAndCapsBothFades) {
    auto c = clipOf(10);
    c.fadeOut = 7;
    // Each fade is capped at 49% of the duration, here 4.9 of 10 s, so the two cannot meet.
    // Passing nullopt keeps the existing length but still caps it, which brings the stored
    // fade-out of 7 down too.
    c.applyFadeShape(MiniDawFadeShape::sCurve, 6.0, std::nullopt);
    EXPECT_EQ(c.fadeShape, MiniDawFadeShape::sCurve);
    EXPECT_DOUBLE_EQ(c.fadeIn, 4.9);
    EXPECT_DOUBLE_EQ(c.fadeOut, 4.9);

    c.applyFadeShape(MiniDawFadeShape::linear, -3.0, std::nan(""));
    EXPECT_EQ(c.fadeIn, 0);
    EXPECT_EQ(c.fadeOut, 0);

    auto broken = clipOf(std::nan(""));
    broken.fadeIn = 2;
    // Without a usable duration there is no cap to compute, and both fades become 0, the one just
    // asked for included.
    broken.applyFadeShape(MiniDawFadeShape::linear, std::nullopt, 1.0);
    EXPECT_EQ(broken.fadeIn, 0);
    EXPECT_EQ(broken.fadeOut, 0);
}

TEST(MiniDawClip, AutomationAndAnchorsSpanTheClip) {
    // A clip shorter than 0.02 s is treated as 0.02 s long, so the two end points stay apart.
    expectPoints(clipOf(0.01).automationEnvelopePoints(), {{0, 1}, {0.02, 1}}, "short clip");

    auto c = clipOf(4);
    const EnvelopePoint late{Uuid::random(), 2, 0.5}, early{Uuid::random(), 1, 1.5};
    // Stored out of order on purpose: the result is sorted by time, and drawn points keep their
    // ids. The two views differ before the first point. Automation starts at level 1, whereas the
    // editable anchors extend the first level, 1.5, back to 0. Both hold the last level to the
    // end.
    c.volumeEnvelope = std::vector{late, early};
    const auto automation = c.automationEnvelopePoints();
    expectPoints(automation, {{0, 1}, {1, 1}, {2, 0.5}, {4, 0.5}}, "automation");
    EXPECT_EQ(automation[1].id, early.id);
    EXPECT_EQ(automation[2].id, late.id);
    EXPECT_NE(automation[0].id, early.id);
    EXPECT_NE(automation[3].id, late.id);
    expectPoints(c.editableEnvelopeAnchors(), {{0, 1.5}, {1, 1.5}, {2, 0.5}, {4, 0.5}}, "anchors");

    // A last point 0.0004 s short of the end is moved onto it; one 0.01 s short stays, and an end
    // point is added after it.
    c.volumeEnvelope = std::vector<EnvelopePoint>{{Uuid::random(), 0, 0.2}, {Uuid::random(), 3.9996, 0.8}};
    expectPoints(c.automationEnvelopePoints(), {{0, 0.2}, {4, 0.8}}, "snapped end");
    c.volumeEnvelope = std::vector<EnvelopePoint>{{Uuid::random(), 0, 0.2}, {Uuid::random(), 3.99, 0.8}};
    expectPoints(c.automationEnvelopePoints(), {{0, 0.2}, {3.99, 0.8}, {4, 0.8}}, "extra end");
    c.volumeEnvelope = std::vector<EnvelopePoint>{{Uuid::random(), -1, std::nan("")}, {Uuid::random(), 9, -2}};
    expectPoints(c.automationEnvelopePoints(), {{0, 0}, {4, 0}}, "out of range");

    // One point is not enough for an envelope. Automation falls back to a flat level of 1, and the
    // anchors are drawn from the fades instead, here a fade-in of 1 s.
    c.volumeEnvelope = std::vector<EnvelopePoint>{{Uuid::random(), 2, 0.1}};
    c.fadeIn = 1;
    expectPoints(c.automationEnvelopePoints(), {{0, 1}, {4, 1}}, "single point automation");
    expectPoints(c.editableEnvelopeAnchors(), {{0, 0}, {1, 1}, {4, 1}}, "single point anchors");
}

TEST(MiniDawClip, SparseShapeAnchorsTraceTheFades) {
    // Fades are capped at 48% here, not the 49% of applyFadeShape: 8 s on a 10 s clip becomes 4.8,
    // leaving a plateau from 4.8 to 5.2. At 0.05 s the plateau would run from 0.024 to 0.026,
    // close enough to merge into one point. Negative and NaN fades count as none.
    const struct {
        double fi, fo, d;
        TL expected;
    } cases[] = {
        {1, 2, 10, {{0, 0}, {1, 1}, {8, 1}, {10, 0}}},
        {0, 0, 10, {{0, 1}, {10, 1}}},
        {8, 8, 10, {{0, 0}, {4.8, 1}, {5.2, 1}, {10, 0}}},
        {1, 0, 10, {{0, 0}, {1, 1}, {10, 1}}},
        {0, 1, 10, {{0, 1}, {9, 1}, {10, 0}}},
        {1, 1, 0.05, {{0, 0}, {0.024, 1}, {0.05, 0}}},
        {-1, std::nan(""), 0, {{0, 1}, {0.02, 1}}},
    };
    for (const auto& c : cases)
        expectPoints(MiniDawClip::sparseShapeAnchors(c.fi, c.fo, c.d), c.expected,
                     (std::to_string(c.fi) + "/" + std::to_string(c.fo) + "/" + std::to_string(c.d)).c_str());
}

TEST(MiniDawClip, ShapedEnvelopeSamplesAndMergesNearPoints) {
    const auto pts = MiniDawClip::shapedEnvelope(MiniDawFadeShape::linear, 1, 1, 10);
    // Each fade is sampled in 32 steps, giving 33 points, so two fades make 66. Index 32 ends the
    // fade-in at 1 s and index 33 starts the fade-out at 9 s.
    ASSERT_EQ(pts.size(), 66u);
    EXPECT_EQ(pts[0].time, 0);
    EXPECT_EQ(pts[0].level, 0);
    for (int k = 1; k < 32; ++k) {
        EXPECT_DOUBLE_EQ(pts[k].time, k / 32.0);
        EXPECT_DOUBLE_EQ(pts[k].level, k / 32.0);
        EXPECT_DOUBLE_EQ(pts[33 + k].time, 9 + k / 32.0);
        EXPECT_DOUBLE_EQ(pts[33 + k].level, 1 - k / 32.0);
    }
    expectPoints({pts[32], pts[33], pts[65]}, {{1, 1}, {9, 1}, {10, 0}}, "plateau");

    // The steps are 0.05 / 32, about 0.0016 s, and merge down to the last point of the fade. At
    // 0.065 s they are about 0.002 s and survive: 33 points and the clip's end make 34.
    expectPoints(MiniDawClip::shapedEnvelope(MiniDawFadeShape::equalPower, 0.05, 0, 10), {{0.05, 1}, {10, 1}},
                 "short fade-in collapses");
    EXPECT_EQ(MiniDawClip::shapedEnvelope(MiniDawFadeShape::easeIn, 0.065, 0, 10).size(), 34u);
    expectPoints(MiniDawClip::shapedEnvelope(MiniDawFadeShape::exponential, 0, 0, 3), {{0, 1}, {3, 1}}, "no fades");

    // Both fades capped at 4.8 s meet without a separate plateau start (0.4 s apart, kept).
    EXPECT_EQ(MiniDawClip::shapedEnvelope(MiniDawFadeShape::sCurve, 9, 9, 10).size(), 66u);
}

TEST(MiniDawClip, JsonRoundTripDefaultsAndFailures) {
    auto c = clipOf(3.5);
    c.timelineStart = 12.25;
    c.sourceOffset = 1.5;
    c.fadeIn = 0.3;
    c.fadeShape = MiniDawFadeShape::easeOut;
    c.loop = true;
    c.gain = 1.2;
    const auto j = *encodeJson(c);
    EXPECT_EQ(j["fadeShape"], "Ease out");
    EXPECT_FALSE(j.contains("volumeEnvelope"));
    EXPECT_EQ(decodeJson<MiniDawClip>(j).value, c);

    // An empty envelope is distinct from none and must survive the round trip as such.
    c.volumeEnvelope = std::vector<EnvelopePoint>{};
    EXPECT_EQ(decodeJson<MiniDawClip>(*encodeJson(c)).value, c);

    Json noShape = j;
    // A missing shape falls back to linear, but an unknown one is refused; "linear" fails because
    // the stored names are case-sensitive.
    noShape.erase("fadeShape");
    EXPECT_EQ(decodeJson<MiniDawClip>(noShape).value->fadeShape, MiniDawFadeShape::linear);
    Json badShape = j;
    badShape["fadeShape"] = "linear";
    EXPECT_EQ(decodeJson<MiniDawClip>(badShape).error, "fadeShape: unknown value \"linear\"");
    Json noGain = j;
    noGain.erase("gain");
    EXPECT_EQ(decodeJson<MiniDawClip>(noGain).error, "gain: required key is missing");

    // JSON has no NaN, so encoding fails and names the field.
    c.duration = std::nan("");
    std::string error;
    EXPECT_FALSE(encodeJson(c, &error));
    EXPECT_EQ(error, "duration: cannot write a non-finite number");
}
