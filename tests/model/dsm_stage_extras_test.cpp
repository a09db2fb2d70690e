/*
 * Checks how the stage display settings are read from JSON, written back and changed by a look.
 * Text passes through decodeText into DsmStageExtras and encodeJson turns it back, while applyLook
 * and look move the DsmStageLook part in and out. Limits apply at different steps: reading keeps
 * the warning thresholds as given, clampWrapThresholds brings them into range, and applyLook
 * leaves out numbers that are not finite.
 */
#include "model/stage/DsmStageExtras.h"
#include "model/json/JsonCodec.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace qv;
using namespace qv::json;

namespace {
// A failed decode is reported with the codec's error but does not stop the test; the caller goes
// on with default extras, so later mismatches may only echo that first failure.
DsmStageExtras decodeExtras(const char* text) {
    auto d = decodeText<DsmStageExtras>(text);
    EXPECT_TRUE(d) << d.error;
    return d.value.value_or(DsmStageExtras{});
}

// Every look field set to a distinct value.
DsmStageLook fullLook() {
    // Values are matched to fields by position, so a field inserted in the middle of DsmStageLook
    // shifts the ones after it. The nineteenth value, 0.3, is titleX.
    return DsmStageLook{"top",      "mono", "heavy", 90,  1.5,  "rounded", "regular", 48,
                        0.5,        "sans", "bold",  -1,  200,  12,        "leading", "center",
                        "trailing", 0.2,    0.3,     0.4, 0.25, 0.5,       0.75};
}
} // namespace

TEST(DsmStageExtras, EmptyObjectGivesDefaultsAndWritesFiveKeys) {
    const DsmStageExtras e = decodeExtras("{}");
    EXPECT_EQ(e, DsmStageExtras{});
    EXPECT_EQ(e.wrapYellowSec, 60);
    EXPECT_EQ(e.wrapRedSec, 15);
    auto j = encodeJson(e);
    ASSERT_TRUE(j);
    // Fields without a value write no key, which leaves three flags and two thresholds.
    EXPECT_EQ(
        *j,
        Json::parse(
            R"({"showTimeOfDay":false,"showProgress":false,"showNext":false,"wrapYellowSec":60.0,"wrapRedSec":15.0})"));
    // A null counts as a missing key here, so the default of 60 stays.
    EXPECT_EQ(decodeExtras(R"({"wrapYellowSec":null})").wrapYellowSec, 60);
    EXPECT_EQ(decodeExtras(R"({"wrapYellowSec":5000})").wrapYellowSec, 5000); // no clamping while reading
}

TEST(DsmStageExtras, RawValueTextsAreKeptButClockScaleIsTyped) {
    const DsmStageExtras e = decodeExtras(R"({"messageWeight":"black","clockAlign":"middle","clockScale":"large"})");
    EXPECT_EQ(e.messageWeight, "black");
    EXPECT_EQ(e.clockScale, DsmClockScale::large);
    auto j = encodeJson(e);
    ASSERT_TRUE(j);
    EXPECT_EQ((*j)["messageWeight"], "black");
    EXPECT_EQ((*j)["clockAlign"], "middle");

    // A failure inside the object starts with the key it concerns; a wrong top-level value has no
    // key to name.
    const struct {
        const char* text;
        const char* error;
    } failures[] = {
        {R"({"clockScale":"huge"})", "clockScale: unknown value \"huge\""},
        {R"({"showNext":"yes"})", "showNext: expected a boolean, found a string"},
        {R"({"titleY":"0.5"})", "titleY: expected a number, found a string"},
        {R"({"messagePlace":3})", "messagePlace: expected a string, found a number"},
        {R"([])", "expected an object, found an array"},
    };
    for (const auto& f : failures)
        EXPECT_EQ(decodeText<DsmStageExtras>(f.text).error, f.error) << f.text;
}

TEST(DsmStageExtras, EveryFieldRoundTripsAndCounts) {
    DsmStageExtras e{true, true, true, 30, 5, false, true, DsmClockScale::fill};
    e.applyLook(fullLook());
    e.showStageTitle = false;
    e.nextY = 0.9;
    auto j = encodeJson(e);
    ASSERT_TRUE(j);
    // Eight values from the initializer, 23 from the look, and showStageTitle and nextY make 33
    // keys.
    EXPECT_EQ(j->size(), 33u);
    EXPECT_EQ(decodeJson<DsmStageExtras>(*j).value, e);

    DsmStageExtras other = e;
    other.blockSpacing = 13;
    EXPECT_NE(other, e);
}

TEST(DsmStageExtras, ApplyingALookCopiesItsFieldsAndLeavesTheRest) {
    DsmStageExtras e;
    e.messageSize = 120;
    e.clockScale = DsmClockScale::large;
    e.showStageTitle = false;
    e.nextY = 0.8;
    e.wrapYellowOn = false;
    DsmStageLook look;
    look.titleSize = 64;
    // A look replaces rather than merges: this one has no messageSize, so the 120 set above is
    // cleared. The clock scale, stage title flag, nextY and yellow switch lie outside the look.
    e.applyLook(look);
    EXPECT_FALSE(e.messageSize);
    EXPECT_EQ(e.titleSize, 64);
    EXPECT_EQ(e.clockScale, DsmClockScale::large);
    EXPECT_EQ(e.showStageTitle, false);
    EXPECT_EQ(e.nextY, 0.8);
    EXPECT_EQ(e.wrapYellowOn, false);

    // Taking the look back and applying it again changes nothing.
    e.applyLook(fullLook());
    EXPECT_EQ(e.look(), fullLook());
    DsmStageExtras again = e;
    again.applyLook(e.look());
    EXPECT_EQ(again, e);

    e.applyLook(DsmStageLook{});
    EXPECT_EQ(e.look(), DsmStageLook{});
    EXPECT_EQ(e.nextY, 0.8);
}

TEST(DsmStageExtras, NonFiniteLookNumbersAreNotTakenSoTheShowStaysSavable) {
    DsmStageLook look = fullLook();
    look.clockPoints = NAN;
    look.messageX = INFINITY;
    DsmStageExtras e;
    e.applyLook(look);
    EXPECT_FALSE(e.clockPoints);
    EXPECT_FALSE(e.messageX);
    // The refusal is per number: neighbours of the dropped values still arrive.
    EXPECT_EQ(e.titleX, 0.3);
    EXPECT_TRUE(encodeJson(e));
}

TEST(DsmStageExtras, WarningThresholdsAreLimitedWhenStoredBack) {
    // The range is 0 to 3600 seconds. NaN needs its own answer, zero, because it compares false
    // with both bounds and would slip through an ordinary clamp.
    const struct {
        double in, out;
    } cases[] = {{-5, 0}, {5000, 3600}, {NAN, 0}, {INFINITY, 3600}, {-INFINITY, 0}, {42.5, 42.5}};
    for (const auto& c : cases) {
        DsmStageExtras e;
        e.wrapYellowSec = c.in;
        e.wrapRedSec = c.in;
        e.clampWrapThresholds();
        EXPECT_EQ(e.wrapYellowSec, c.out) << c.in;
        EXPECT_EQ(e.wrapRedSec, c.out) << c.in;
    }
}

TEST(DsmStageLook, EmptyObjectIsTheBuiltInLook) {
    auto d = decodeText<DsmStageLook>("{}");
    ASSERT_TRUE(d);
    EXPECT_EQ(*d.value, DsmStageLook{});
    EXPECT_EQ(*encodeJson(*d.value), Json::object());
    auto full = encodeJson(fullLook());
    ASSERT_TRUE(full);
    EXPECT_EQ(full->size(), 23u);
    EXPECT_EQ(decodeJson<DsmStageLook>(*full).value, fullLook());
    EXPECT_EQ(decodeText<DsmStageLook>(R"({"clockPoints":null,"titleAlign":null})").value, DsmStageLook{});
    // The stored text can differ from the enumerator's name, and matching heeds case, so "Sans"
    // finds nothing.
    EXPECT_EQ(toRaw(DsmCueLight::automatic), "auto");
    EXPECT_EQ(allCases<DsmTextWeight>().size(), 4u);
    EXPECT_EQ(fromRaw<DsmMessagePlace>("aboveClock"), DsmMessagePlace::aboveClock);
    EXPECT_FALSE(fromRaw<DsmTypeface>("Sans"));
}
