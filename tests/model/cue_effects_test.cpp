/*
 * Checks the effects settings of a cue: what reading fills in, converts, limits or refuses, and
 * which values are derived from the settings. Most decoding tests start from one minimal object
 * with the required keys and change a single key, so a failure points at that key. The remaining
 * tests edit a default record in memory and ask it for its channel processing need, its bus sends
 * or its pan text. Optional parts that are absent stay distinct from empty ones throughout.
 */
#include "model/CueEffects.h"
#include "model/json/JsonCodec.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace qv::json;

namespace {

// The twelve keys every stored cue effects object carries.
Json requiredKeysOnly() {
    return Json::parse(R"({"eq":[],"reverb":0,"reverbOn":false,"tempo":1,"tempoOn":false,"pitchSemitones":0,
        "pitchOn":false,"volume":0.8,"duck":0.5,"duckOn":false,"fadeIn":0,"fadeOut":0})");
}

// Puts one key over the minimal object and decodes it. A decoding failure is recorded against the
// running test and default effects are returned, so the caller can go on without checking.
CueEffects decodeWith(const char* key, Json value) {
    Json j = requiredKeysOnly();
    j[key] = std::move(value);
    auto d = decodeJson<CueEffects>(j);
    EXPECT_TRUE(d) << key << ": " << d.error;
    return d ? *d.value : CueEffects{};
}

} // namespace

TEST(CueEffects, RequiredKeysOnlyDecodesToFlatAndWritesFiftyKeys) {
    auto d = decodeJson<CueEffects>(requiredKeysOnly());
    ASSERT_TRUE(d) << d.error;
    EXPECT_EQ(*d.value, CueEffects::flat());
    EXPECT_FALSE(d.value->volumeEnvelope);
    EXPECT_FALSE(d.value->busSends);
    auto j = encodeJson(*d.value);
    ASSERT_TRUE(j);
    // Twelve keys go in and fifty come out: settings missing from the input are written with their
    // defaults, while the two unset optional lists stay out.
    EXPECT_EQ(j->size(), 50u);
    EXPECT_FALSE(j->contains("volumeEnvelope"));
    // The dump must be the short decimal form. 0.8f widened to double would print as
    // 0.800000011920929.
    EXPECT_EQ((*j)["volume"].dump(), "0.8");
    EXPECT_EQ((*j)["limiterCeiling"].dump(), "-0.3");
}

TEST(CueEffects, FullRecordRoundTrips) {
    CueEffects c;
    c.eq[3].gainDB = -4.5f;
    c.reverbType = ReverbType::plate;
    c.volumeEnvelope = std::vector<EnvelopePoint>{{Uuid::random(), 0.5, 0.25}, {Uuid::random(), 2, 1.5}};
    c.busSends = std::vector<BusSend>{};
    c.channelMode = ChannelMode::monoRight;
    // A negative threshold is already in decibels and must come back as -33, untouched by the
    // conversion that small positive values go through.
    c.gateThreshold = -33;
    c.outputBus = CueOutputBus::aux3;
    c.reverbLpfHz = 8000;
    auto text = encodePretty(c);
    ASSERT_TRUE(text) << text.error;
    auto back = decodeText<CueEffects>(*text.text);
    ASSERT_TRUE(back) << back.error;
    EXPECT_EQ(*back.value, c);
    EXPECT_TRUE(back.value->busSends && back.value->busSends->empty()); // empty stays distinct from absent
}

TEST(CueEffects, EqIsBroughtToFifteenBands) {
    // Shorter lists are padded with 0 dB bands and longer ones are cut. Each band's gain is its
    // position plus one, so with 10 given bands the gains 1 to 10 stay in place and the last five
    // are 0; with 20, bands 16 to 20 are dropped.
    for (std::size_t n : {0u, 10u, 15u, 20u}) {
        Json bands = Json::array();
        for (std::size_t i = 0; i < n; ++i)
            bands.push_back({{"gainDB", double(i + 1)}});
        auto c = decodeWith("eq", bands);
        ASSERT_EQ(c.eq.size(), 15u) << n;
        for (std::size_t i = 0; i < 15; ++i)
            EXPECT_EQ(c.eq[i].gainDB, i < n ? float(i + 1) : 0.f) << n << " " << i;
    }
}

TEST(CueEffects, ThresholdsAndClampsOfOlderDocuments) {
    // Gate and compressor thresholds and the limiter ceiling accept an amplitude above 0 and up to
    // 1, turned into decibels as 20 log10(x) and then limited: 0.5 gives -6.02, and a ceiling of
    // 0.25 gives -12.04, raised to -6. Clearly larger positive values give a fixed fallback, such
    // as -40 for a gate of 1.5. Zero and negative values are taken as decibels. The limiter
    // threshold isn't converted: 0.5 is simply limited to 0.
    const struct {
        const char* key;
        double stored;
        float expected;
    } cases[] = {
        {"gateThreshold", 0.5, -6.0206f},
        {"gateThreshold", 1, 0},
        {"gateThreshold", 0.001, -60},
        {"gateThreshold", 0.0000001, -80},
        {"gateThreshold", 1.5, -40},
        {"gateThreshold", -90, -80},
        {"gateThreshold", 0, 0},
        {"gateThreshold", -12, -12},
        {"compThreshold", 0.1, -20},
        {"compThreshold", 0.001, -60},
        {"compThreshold", 2, -18},
        {"compThreshold", -75, -60},
        {"limiterCeiling", 0.9, -0.91515f},
        {"limiterCeiling", 0.25, -6},
        {"limiterCeiling", 1.0005, 0},
        {"limiterCeiling", 3, -0.3f},
        {"limiterThreshold", 0.5, 0},
        {"limiterThreshold", -40, -30},
        {"compKneeDB", -3, 0},
        {"compKneeDB", 30, 24},
        {"channelGainDB", -2, 0},
        {"channelGainDB", 20, 12},
        {"limiterReleaseMs", 0, 1},
        {"limiterReleaseMs", 5000, 1000},
        {"gateRangeDB", -100, -80},
        {"compOutputGainDB", 30, 24},
        {"compOutputGainDB", -30, -24},
    };
    for (const auto& c : cases) {
        const CueEffects e = decodeWith(c.key, c.stored);
        // Reading the result back through the encoder lets the table name a field by its JSON key,
        // without an accessor per row.
        const Json back = encode(e)[c.key];
        EXPECT_NEAR(back.get<double>(), c.expected, 1e-4) << c.key << " " << c.stored;
    }
    // Fields outside the rule keep what was stored.
    EXPECT_EQ(decodeWith("gateHoldMs", 5000).gateHoldMs, 5000);
}

TEST(CueEffects, BadValuesFailTheWholeRecordWithThePath) {
    // Each error starts with the path to the bad value, including the list index. One bad entry in
    // a nested list fails the whole record and isn't skipped. Null in a required key has its own
    // message, separate from a missing key.
    const struct {
        const char* key;
        const char* value;
        const char* error;
    } cases[] = {
        {"channelMode", R"("mono")", "channelMode: unknown value \"mono\""},
        {"reverbType", R"("cathedral")", "reverbType: unknown value \"cathedral\""},
        {"outputBus", R"("aux5")", "outputBus: unknown value \"aux5\""},
        {"pan", R"("left")", "pan: expected a number, found a string"},
        {"eq", R"([{"gain":1}])", "eq[0].gainDB: required key is missing"},
        {"busSends", R"([{"bus":"aux9","gain":1}])", "busSends[0].bus: unknown value \"aux9\""},
        {"busSends", R"([{"bus":"aux1"}])", "busSends[0].gain: required key is missing"},
        {"volumeEnvelope", R"([{"time":1,"level":1}])", "volumeEnvelope[0].id: required key is missing"},
        {"volume", "null", "volume: required value is null"},
    };
    for (const auto& c : cases) {
        Json j = requiredKeysOnly();
        j[c.key] = Json::parse(c.value);
        auto d = decodeJson<CueEffects>(j);
        EXPECT_FALSE(d) << c.key;
        EXPECT_EQ(d.error, c.error);
    }
    // Takes out the required keys one at a time. The list has to match the minimal object above,
    // since a key left out here wouldn't be checked as required.
    for (const char* key : {"eq", "reverb", "reverbOn", "tempo", "tempoOn", "pitchSemitones", "pitchOn", "volume",
                            "duck", "duckOn", "fadeIn", "fadeOut"}) {
        Json j = requiredKeysOnly();
        j.erase(key);
        EXPECT_FALSE(decodeJson<CueEffects>(j)) << key;
    }
    // Null optional keys take the default.
    EXPECT_EQ(decodeWith("channelMode", nullptr).channelMode, ChannelMode::stereo);
    EXPECT_EQ(decodeWith("channelMode", "monoRight").channelMode, ChannelMode::monoRight);
}

TEST(CueEffects, NeedsChannelProcess) {
    EXPECT_FALSE(CueEffects::flat().needsChannelProcess());
    // Small deviations from neutral don't call for processing: a width of 1.005 passes as neutral,
    // 1.02 doesn't. The filters count as off at exactly 20 and 20000 Hz. A delay of -0.1 counts,
    // so its size matters and not its sign. Tempo matters only together with varispeed, and pan,
    // equaliser, reverb and pitch don't ask for this step.
    const struct {
        const char* what;
        void (*edit)(CueEffects&);
        bool expected;
    } cases[] = {
        {"width 1.005", [](CueEffects& c) { c.width = 1.005f; }, false},
        {"width 1.02", [](CueEffects& c) { c.width = 1.02f; }, true},
        {"hpf 20", [](CueEffects& c) { c.hpfHz = 20; }, false},
        {"hpf 21", [](CueEffects& c) { c.hpfHz = 21; }, true},
        {"lpf 20000", [](CueEffects& c) { c.lpfHz = 20000; }, false},
        {"lpf 19999", [](CueEffects& c) { c.lpfHz = 19999; }, true},
        {"varispeed tempo 1.005", [](CueEffects& c) { c.varispeedOn = true, c.tempo = 1.005f; }, false},
        {"varispeed tempo 1.1", [](CueEffects& c) { c.varispeedOn = true, c.tempo = 1.1f; }, true},
        {"tempo 1.5 alone", [](CueEffects& c) { c.tempo = 1.5f, c.tempoOn = true; }, false},
        {"gainL 1.0005", [](CueEffects& c) { c.gainL = 1.0005f; }, false},
        {"gainR 0.9", [](CueEffects& c) { c.gainR = 0.9f; }, true},
        {"delay 0.05", [](CueEffects& c) { c.delayMs = 0.05f; }, false},
        {"delay -0.1", [](CueEffects& c) { c.delayMs = -0.1f; }, true},
        {"channel gain", [](CueEffects& c) { c.channelGainDB = 1; }, true},
        {"swap", [](CueEffects& c) { c.channelMode = ChannelMode::swap; }, true},
        {"limiter", [](CueEffects& c) { c.limiterOn = true; }, true},
        {"pan, eq, reverb, pitch", [](CueEffects& c) { c.pan = 1, c.eqEnabled = c.reverbOn = c.pitchOn = true; },
         false},
    };
    for (const auto& c : cases) {
        CueEffects e;
        c.edit(e);
        EXPECT_EQ(e.needsChannelProcess(), c.expected) << c.what;
    }
}

TEST(CueEffects, ResolvedSendsKeepOneEntryPerBus) {
    CueEffects c;
    EXPECT_TRUE(c.resolvedSends().empty());
    c.outputBus = CueOutputBus::monitor;
    c.busSends = std::vector<BusSend>{
        {AudioBusId::monitor, 0.5f}, {AudioBusId::aux1, 1.5f}, {AudioBusId::aux2, 0.0005f}, {AudioBusId::aux1, 0.3f}};
    // The chosen output bus comes first at full level and absorbs the 0.5 send to the same bus.
    // The aux1 send of 1.5 is limited to 1, its later 0.3 doesn't lower it, and the 0.0005 send is
    // too quiet to be kept.
    EXPECT_EQ(c.resolvedSends(), (std::vector<BusSend>{{AudioBusId::monitor, 1}, {AudioBusId::aux1, 1}}));

    c.outputBus = CueOutputBus::automatic;
    c.busSends = std::vector<BusSend>{{AudioBusId::dsm, 0.2f}, {AudioBusId::aux4, 0.4f}, {AudioBusId::dsm, 0.6f}};
    // The automatic output adds no send of its own. For a repeated bus the louder level wins but
    // the first position stays: dsm goes from 0.2 to 0.6 and still comes before aux4.
    EXPECT_EQ(c.resolvedSends(), (std::vector<BusSend>{{AudioBusId::dsm, 0.6f}, {AudioBusId::aux4, 0.4f}}));
    EXPECT_EQ(c.resolvedSends()[0].id(), "dsm");
}

TEST(CueEffects, PanDisplay) {
    const struct {
        float pan;
        // The number is the percentage of full pan, so 0.333 shows as R33. Positions close to the
        // middle read as centre: 0.015 shows C, not a one or two percent offset.
        const char* text;
    } cases[] = {{0, "C"}, {0.015f, "C"}, {-0.015f, "C"}, {-0.5f, "L50"}, {0.333f, "R33"}, {1, "R100"}, {-1, "L100"}};
    for (const auto& c : cases) {
        CueEffects e;
        e.pan = c.pan;
        EXPECT_EQ(e.panDisplay(), c.text) << c.pan;
    }
}

TEST(CueEffects, NonFiniteValueIsReportedOnWriting) {
    CueEffects c;
    c.eq[2].gainDB = std::numeric_limits<float>::quiet_NaN();
    std::string error;
    // JSON has no form for NaN, so encoding returns nothing and reports the path of the offending
    // band.
    EXPECT_FALSE(encodeJson(c, &error));
    EXPECT_EQ(error, "eq[2].gainDB: cannot write a non-finite number");
}
