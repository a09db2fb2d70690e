/*
 * Checks how an imaging preset is read and written. Missing keys keep their defaults, and some
 * levels may be stored as linear gain, which decoding turns into decibels before limiting them to
 * the field's range. A wrong type or unknown name refuses the whole preset instead of falling
 * back. Encoding writes the defaults too, and the result must decode to an equal preset.
 */
#include "model/ImagingPreset.h"
#include "model/json/JsonCodec.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

json::Decoded<ImagingPreset> decode(const char* text) { return json::decodeText<ImagingPreset>(text); }

} // namespace

TEST(ImagingPreset, DecodingFillsDefaultsConvertsLinearLevelsAndClamps) {
    const auto empty = decode("{}");
    ASSERT_TRUE(empty) << empty.error;
    EXPECT_EQ(*empty.value, ImagingPreset{});
    EXPECT_EQ(empty.value->gateThreshold, -40.0f);
    EXPECT_EQ(empty.value->compThreshold, -18.0f);
    EXPECT_EQ(empty.value->limiterCeiling, -0.3f);
    EXPECT_EQ(empty.value->outputBus, CueOutputBus::automatic);

    // Linear gain becomes 20 times its base-10 logarithm: 0.5 gives -6.0206 and 0.9 gives
    // -0.91515. A tiny 0.0000005 comes to about -126 and is limited to -60. At 2.0 the gate
    // threshold returns to its default, whereas 0 is kept as 0 decibels. Width is not limited at
    // 7.
    const struct {
        const char* json;
        float ImagingPreset::*field;
        float expected;
    } cases[] = {
        {R"({"gateThreshold": 0.5})", &ImagingPreset::gateThreshold, -6.0206f},
        {R"({"gateThreshold": 2.0})", &ImagingPreset::gateThreshold, -40},
        {R"({"gateThreshold": 0})", &ImagingPreset::gateThreshold, 0},
        {R"({"gateThreshold": -95})", &ImagingPreset::gateThreshold, -80},
        {R"({"compThreshold": 0.0000005})", &ImagingPreset::compThreshold, -60},
        {R"({"compThreshold": 1.0005})", &ImagingPreset::compThreshold, 0},
        {R"({"limiterCeiling": -12})", &ImagingPreset::limiterCeiling, -6},
        {R"({"limiterCeiling": 0.9})", &ImagingPreset::limiterCeiling, -0.91515f},
        {R"({"limiterThreshold": -12})", &ImagingPreset::limiterThreshold, -12},
        {R"({"width": 7})", &ImagingPreset::width, 7},
    };
    for (const auto& c : cases) {
        const auto d = decode(c.json);
        ASSERT_TRUE(d) << c.json << ": " << d.error;
        EXPECT_NEAR((*d.value).*c.field, c.expected, 1e-4) << c.json;
    }

    const auto full = decode(R"({"channelMode": "swap", "outputBus": "aux3", "muteR": true})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full.value->channelMode, ChannelMode::swap);
    EXPECT_EQ(full.value->outputBus, CueOutputBus::aux3);
    EXPECT_TRUE(full.value->muteR);

    for (const char* bad :
         {R"({"outputBus": "aux9"})", R"({"channelMode": "wide"})", R"({"gateOn": 1})", R"({"pan": "left"})", "[]"})
        EXPECT_FALSE(decode(bad)) << bad;
}

TEST(ImagingPreset, EncodesAllThirtyKeysAndReadsBack) {
    ImagingPreset p;
    p.pan = -0.35f;
    p.channelMode = ChannelMode::monoRight;
    p.gateThreshold = -52.5f;
    p.outputBus = CueOutputBus::dsm;
    p.varispeedOn = true;
    const auto j = json::encodeJson(p);
    ASSERT_TRUE(j);
    EXPECT_EQ(j->size(), 30u);
    EXPECT_EQ((*j)["channelMode"], "monoRight");
    EXPECT_EQ((*j)["outputBus"], "dsm");
    // Widening the float plainly would print -0.3499999940395355; the codec writes short text that
    // still reads back to the same float.
    EXPECT_EQ((*j)["pan"].dump(), "-0.35");
    const auto back = json::decodeJson<ImagingPreset>(*j);
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(*back.value, p);
}
