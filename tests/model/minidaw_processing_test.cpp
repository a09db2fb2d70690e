/*
 * Pins down how the per-track equalizer, dynamics and imaging settings are read from JSON, written
 * back and exchanged with cue effects. The three follow different rules: the equalizer repairs and
 * converts what it reads, dynamics converts a few level fields and takes the rest as stored, and
 * imaging rejects input that lacks a key. Several expected values are exact doubles, because some
 * levels pass through single precision on the way in. Tables of cases drive most of the decoding
 * checks, with the input printed on failure.
 */
#include "model/CueEffects.h"
#include "model/audio_editor/MiniDawProcessing.h"
#include "model/json/JsonCodec.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using namespace qv;
using namespace qv::json;

namespace {
// Uses EXPECT because gtest's ASSERT macros need a void function. On a failed decode the test is
// marked as failed and goes on with a default value instead of dereferencing an empty one.
template <class T> T decodeOk(const std::string& text) {
    auto d = decodeText<T>(text);
    EXPECT_TRUE(d) << text << " -> " << d.error;
    return d ? *d.value : T{};
}
} // namespace

TEST(MiniDawEQ, DecodingBringsBandsToFifteenClampedAndReadsLegacyThreeBands) {
    // Short lists are padded with 0, long ones cut at 15, and gains held to -12 to 12, so 15.5
    // becomes 12 and -30 becomes -12. In the three-band form low fills bands 0 to 2, mid 5 to 8
    // and high 11 to 14, and a stored enabled flag is ignored. When gainsDB is present, lowDB has
    // no effect.
    const struct {
        const char* json;
        std::vector<double> gains;
        bool enabled;
    } cases[] = {
        {R"({"gainsDB":[1,2,3]})", {1, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {R"({"gainsDB":[1,2,3,4,5,6,7,8,9,10,11,12,12,12,12,12,12,12,12,12]})",
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 12, 12, 12},
         true},
        {R"({"gainsDB":[15.5,-30],"enabled":null})", {12, -12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {R"({"gainsDB":[],"enabled":false})", std::vector<double>(15, 0.0), false},
        {R"({"lowDB":3,"midDB":-2,"highDB":20,"enabled":false})",
         {3, 3, 3, 0, 0, -2, -2, -2, -2, 0, 0, 12, 12, 12, 12},
         true},
        {R"({"gainsDB":[1],"lowDB":5})", {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {R"({})", std::vector<double>(15, 0.0), true},
    };
    for (const auto& c : cases) {
        const auto eq = decodeOk<MiniDawEQ>(c.json);
        EXPECT_EQ(eq.gainsDB, c.gains) << c.json;
        EXPECT_EQ(eq.enabled, c.enabled) << c.json;
    }
    // A value of the wrong type is an error, unlike a list of the wrong length, which is repaired.
    EXPECT_FALSE(decodeText<MiniDawEQ>(R"({"gainsDB":"flat"})"));

    // Old input is written back in the fifteen-band form, so the three-band keys do not survive a
    // save.
    const auto text = encodeCompact(decodeOk<MiniDawEQ>(R"({"lowDB":3})"));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text.text,
              R"({"enabled":true,"gainsDB":[3.0,3.0,3.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0,0.0]})");
}

TEST(MiniDawEQ, NormalizeKeepsNotANumberOutOfTheBands) {
    MiniDawEQ eq;
    // Three bands also exercise the padding to fifteen. Infinities clamp to the nearest limit, but
    // NaN compares false with both limits and needs its own replacement by 0.
    eq.gainsDB = {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    eq.normalize();
    ASSERT_EQ(eq.gainsDB.size(), 15u);
    EXPECT_EQ(eq.gainsDB[0], 0);
    EXPECT_EQ(eq.gainsDB[1], 12);
    EXPECT_EQ(eq.gainsDB[2], -12);
    // JSON has no NaN or infinity, so encoding succeeds only once the bands are finite.
    EXPECT_TRUE(encodeCompact(eq));
}

TEST(MiniDawDynamics, EmptyObjectGivesDefaultsWithSinglePrecisionCeiling) {
    const auto d = decodeOk<MiniDawDynamics>("{}");
    MiniDawDynamics expected;
    // This is -0.3 rounded to float and widened again. A default-constructed object holds a
    // different ceiling, which is why the last check expects inequality.
    expected.limiterCeiling = -0.30000001192092896;
    EXPECT_EQ(d, expected);
    EXPECT_NE(d, MiniDawDynamics{});
}

TEST(MiniDawDynamics, LinearLegacyLevelsConvertToDecibels) {
    // Small positive levels are read as linear: 0.5 gives 20*log10(0.5), about -6.02 dB. The gate
    // still converts 1.001 but replaces 1.5 by -40, and 1e-7, which would be -140, stops at -120.
    // Zero and negative levels count as decibels already. The ceiling is also held to -6 at the
    // bottom, so a linear 0.5 ends at exactly -6, while 3 falls back to the default.
    const struct {
        const char* key;
        double stored;
        double expected;
        // Zero selects exact equality, so clamped and replaced values cannot drift unnoticed.
        double tolerance;
    } cases[] = {
        {"gateThreshold", 0.5, -6.0206, 1e-4},
        {"gateThreshold", 1.0, 0, 0},
        {"gateThreshold", 1.001, 20 * std::log10(1.001f), 1e-6},
        {"gateThreshold", 1e-7, -120, 0},
        {"gateThreshold", 1.5, -40, 0},
        {"gateThreshold", -55, -55, 0},
        {"gateThreshold", 0, 0, 0},
        {"gateThreshold", -33.3, -33.29999923706055, 0},
        {"compThreshold", 2, -18, 0},
        {"compThreshold", 0.25, -12.0412, 1e-4},
        {"limiterCeiling", 0.5, -6, 0},
        {"limiterCeiling", 0.99, -0.0873, 1e-4},
        {"limiterCeiling", -10, -6, 0},
        {"limiterCeiling", 3, -0.30000001192092896, 0},
        {"limiterCeiling", 0, 0, 0},
        {"limiterCeiling", 1e-7, -6, 0},
        {"limiterCeiling", -2.5, -2.5, 0},
    };
    for (const auto& c : cases) {
        Json j = Json::object();
        j[c.key] = c.stored;
        const auto d = decodeOk<MiniDawDynamics>(j.dump());
        const double got = std::string(c.key) == "gateThreshold"   ? d.gateThreshold
                           : std::string(c.key) == "compThreshold" ? d.compThreshold
                                                                   : d.limiterCeiling;
        if (c.tolerance == 0)
            EXPECT_EQ(got, c.expected) << c.key << " " << c.stored;
        else
            EXPECT_NEAR(got, c.expected, c.tolerance) << c.key << " " << c.stored;
    }
}

TEST(MiniDawDynamics, OtherFieldsAreTakenAsStoredAndRoundTrip) {
    // Ratio, range and gains far outside usual settings must come through unclamped, and an
    // unknown key must not fail the decode.
    const auto d = decodeOk<MiniDawDynamics>(
        R"({"gateOn":true,"gateThreshold":-33.3,"gateRangeDB":-200,"compRatio":50,"makeupGainDB":40,"limiterThreshold":-90,"extra":1})");
    EXPECT_TRUE(d.gateOn);
    EXPECT_EQ(d.gateRangeDB, -200);
    EXPECT_EQ(d.compRatio, 50);
    EXPECT_EQ(d.makeupGainDB, 40);
    EXPECT_EQ(d.limiterThreshold, -90);
    const auto text = encodeCompact(d);
    ASSERT_TRUE(text);
    EXPECT_NE(text.text->find(R"("gateThreshold":-33.29999923706055)"), std::string::npos) << *text.text;
    // Six known fields went in and 17 keys come out, so fields absent from the input are written
    // with their defaults.
    EXPECT_EQ(parse(*text.text)->size(), 17u);
    // Narrowing to float a second time changes nothing, so the gate threshold is stable after the
    // first decode.
    EXPECT_EQ(decodeOk<MiniDawDynamics>(*text.text), d);
    EXPECT_FALSE(decodeText<MiniDawDynamics>(R"({"compOn":"yes"})"));
}

TEST(MiniDawImaging, NeedsProcessFollowsTheNeutralTolerances) {
    // Applies one change to a fresh neutral object, so each expectation isolates a single field.
    auto with = [](auto change) {
        MiniDawImaging m;
        change(m);
        return m.needsProcess();
    };
    EXPECT_FALSE(MiniDawImaging{}.needsProcess());
    EXPECT_FALSE(with([](auto& m) { m.hpfHz = 20; }));
    EXPECT_FALSE(with([](auto& m) { m.lpfHz = 20000; }));
    // A low-pass frequency below zero counts as switched off, not as an extreme filter.
    EXPECT_FALSE(with([](auto& m) { m.lpfHz = -5; }));
    EXPECT_FALSE(with([](auto& m) { m.width = 1.005; }));
    EXPECT_FALSE(with([](auto& m) { m.delayMs = -0.05; }));
    EXPECT_FALSE(with([](auto& m) { m.gainL = 1.001; }));
    // The checks from here sit just past the tolerances above: a delay of 0.05 ms is neutral and
    // 0.06 is not, a gain off by 0.001 is neutral and one off by 0.002 is not.
    EXPECT_TRUE(with([](auto& m) { m.hpfHz = 20.5; }));
    EXPECT_TRUE(with([](auto& m) { m.lpfHz = 19999; }));
    EXPECT_TRUE(with([](auto& m) { m.delayMs = 0.06; }));
    EXPECT_TRUE(with([](auto& m) { m.gainR = 0.998; }));
    EXPECT_TRUE(with([](auto& m) { m.width = 0.98; }));
    EXPECT_TRUE(with([](auto& m) { m.channelMode = ChannelMode::swap; }));
    EXPECT_TRUE(with([](auto& m) { m.invertPhaseR = true; }));
    EXPECT_TRUE(with([](auto& m) { m.muteL = true; }));
    EXPECT_TRUE(with([](auto& m) { m.dcRemove = true; }));
}

TEST(MiniDawImaging, EveryKeyIsRequiredAndRoundTrips) {
    MiniDawImaging m;
    m.channelMode = ChannelMode::monoLeft;
    m.width = 1.4;
    m.delayMs = -3.5;
    m.gainL = 0.7;
    m.invertPhaseR = true;
    m.hpfHz = 80;
    m.lpfHz = 12000;
    const auto j = *encodeJson(m);
    EXPECT_EQ(j.size(), 12u);
    EXPECT_EQ(decodeJson<MiniDawImaging>(j).value, m);

    // Looping over the encoded keys makes a newly encoded field subject to the same rule without
    // touching the test. The erase works on a copy, since erasing from j would disturb the
    // iteration.
    for (const auto& [key, value] : j.items()) {
        Json missing = j;
        missing.erase(key);
        auto d = decodeJson<MiniDawImaging>(missing);
        EXPECT_FALSE(d) << key;
        EXPECT_EQ(d.error, key + ": required key is missing");
    }
    Json bad = j;
    bad["channelMode"] = "mono";
    EXPECT_EQ(decodeJson<MiniDawImaging>(bad).error, "channelMode: unknown value \"mono\"");
}

TEST(MiniDawDynamics, FromCueCopiesDynamicsWidenedWithoutClamping) {
    CueEffects cue;
    cue.gateOn = true;
    cue.gateThreshold = -33.3f;
    cue.gateRangeDB = -120;
    cue.compOn = true;
    cue.compRatio = 3;
    cue.compOutputGainDB = 7.5f;
    cue.limiterOn = true;
    cue.limiterReleaseMs = 5000;
    const auto d = MiniDawDynamics::fromCue(cue);
    EXPECT_TRUE(d.gateOn && d.compOn && d.limiterOn);
    // The cue holds floats, so the expected value is the widened float; the double literal -33.3
    // would not compare equal.
    EXPECT_EQ(d.gateThreshold, static_cast<double>(-33.3f));
    EXPECT_EQ(d.gateRangeDB, -120);
    EXPECT_EQ(d.compRatio, 3);
    EXPECT_EQ(d.makeupGainDB, 7.5);
    // The cue was given no ceiling, so this is the cue's own default carried over.
    EXPECT_EQ(d.limiterCeiling, static_cast<double>(-0.3f));
    EXPECT_EQ(d.limiterReleaseMs, 5000);
    EXPECT_EQ(d.gateAttackMs, 0.5);
}

TEST(MiniDawImaging, AsCueEffectsAppliesOnlyImagingAndPanWithinCueLimits) {
    MiniDawImaging m;
    m.channelMode = ChannelMode::monoRight;
    m.gainL = 3;
    m.gainR = 0.5;
    m.width = -1;
    m.delayMs = -45;
    m.hpfHz = -5;
    m.lpfHz = 9000;
    m.muteR = true;
    m.invertPhaseL = true;
    m.dcRemove = true;
    // Out-of-range values are pulled to the cue's limits: pan 1.7 to 1, left gain 3 to 2, width -1
    // to 0, delay -45 to -30 and high-pass -5 to 0.
    const auto c = m.asCueEffects(1.7);
    EXPECT_EQ(c.pan, 1);
    EXPECT_EQ(c.channelMode, ChannelMode::monoRight);
    EXPECT_EQ(c.gainL, 2);
    EXPECT_EQ(c.gainR, 0.5f);
    EXPECT_EQ(c.width, 0);
    EXPECT_EQ(c.delayMs, -30);
    EXPECT_EQ(c.hpfHz, 0);
    EXPECT_EQ(c.lpfHz, 9000);
    EXPECT_TRUE(c.muteR && c.invertPhaseL && c.dcRemove);
    EXPECT_FALSE(c.muteL || c.invertPhaseR);

    // Everything else is the neutral cue, whatever the dynamics there.
    CueEffects expected = CueEffects::flat();
    // The high-pass is left out of the copying on purpose of the check: clamped to 0, it has to
    // match the neutral cue by itself. The full comparison below then catches any other field that
    // was altered.
    expected.pan = c.pan;
    expected.channelMode = c.channelMode;
    expected.gainL = c.gainL;
    expected.gainR = c.gainR;
    expected.width = c.width;
    expected.delayMs = c.delayMs;
    expected.lpfHz = c.lpfHz;
    expected.muteR = expected.invertPhaseL = expected.dcRemove = true;
    EXPECT_EQ(c, expected);
    EXPECT_EQ(MiniDawImaging{}.asCueEffects(-0.25).pan, -0.25f);
    EXPECT_FALSE(c.gateOn || c.compOn || c.limiterOn);

    MiniDawImaging broken;
    broken.gainL = broken.width = broken.delayMs = broken.lpfHz = std::nan("");
    // An infinite high-pass must end at the neutral value like the NaN fields, not at an upper
    // limit.
    broken.hpfHz = std::numeric_limits<double>::infinity();
    const auto safe = broken.asCueEffects(std::nan(""));
    EXPECT_EQ(safe, CueEffects::flat());
    EXPECT_TRUE(encodeCompact(safe));
}
