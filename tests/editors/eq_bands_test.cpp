// What the EQ tab and the EQ studio share, without a display: band lists of any stored length become 15
// on a write, presets replace every gain and always leave 15 bands, and the readout and analyser rules.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editors/eq/EQBands.h"

namespace qv {
namespace eq_bands_test {

CueEffects withBands(std::size_t count, float gain) {
    CueEffects fx;
    fx.eq.assign(count, EQBand{gain});
    fx.eqEnabled = false;
    return fx;
}

std::vector<float> gainsOf(const CueEffects& fx) {
    std::vector<float> g;
    for (const EQBand& b : fx.eq)
        g.push_back(b.gainDB);
    return g;
}

TEST(EQBandRules, AWriteBringsAnyStoredLengthToFifteenAndSwitchesTheEQOn) {
    struct Case {
        std::size_t stored;
        std::size_t band;
    } cases[] = {{0, 0}, {10, 12}, {14, 14}, {14, 3}, {15, 7}, {20, 14}};
    for (const Case& c : cases) {
        CueEffects fx = withBands(c.stored, 2.0f);
        // What the fader reads before the write: the stored gain, or 0 dB for a band the list lacks.
        EXPECT_EQ(eqBandGain(fx, c.band), c.band < c.stored ? 2.0 : 0.0) << c.stored << " bands, band " << c.band;
        writeEQBand(fx, c.band, -7.25);
        ASSERT_EQ(fx.eq.size(), kEQBands) << c.stored << " bands";
        EXPECT_TRUE(fx.eqEnabled);
        for (std::size_t i = 0; i < kEQBands; ++i) {
            const float expected = i == c.band ? -7.25f : (i < c.stored ? 2.0f : 0.0f);
            EXPECT_EQ(fx.eq[i].gainDB, expected) << c.stored << " bands, band " << i;
        }
    }
    // Band 15 of a 14-band list reads 0 dB without changing the list.
    const CueEffects fourteen = withBands(14, 4.0f);
    EXPECT_EQ(eqBandGain(fourteen, 14), 0.0);
    EXPECT_EQ(fourteen.eq.size(), 14u);
    // The stored gain is the fader's value narrowed to single precision.
    CueEffects fx;
    writeEQBand(fx, 0, 1.0 / 3.0);
    EXPECT_EQ(fx.eq[0].gainDB, float(1.0 / 3.0));
}

TEST(EQBandRules, PresetsReplaceEveryGainAndLeaveFifteenBands) {
    using G = std::vector<float>;
    const G zeros(15, 0.0f);
    struct Case {
        const char* name;
        G gains;
        bool eqOn;
    } cases[] = {
        {"Flat", zeros, false},
        {"Bass+", {6, 5, 4, 2, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"Mid+", {0, 0, 0, 1, 2, 4, 5, 5, 3, 1, 0, 0, 0, 0, 0}, true},
        {"Air+", {0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 6, 6}, true},
        {"Voice", {-3, -2, -1, 0, 2, 3, 4, 4, 3, 1, 0, -1, -1, -2, -2}, true},
        {"Punch", {5, 4, 2, 1, 0, 2, 3, 2, 0, 0, 0, 0, 0, 0, 0}, true},
        {"Cut rumble", {-8, -6, -3, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true},
        {"Bright", {0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 5, 4}, true},
    };
    ASSERT_EQ(eqStudioPresets().size(), std::size(cases));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        EXPECT_EQ(eqStudioPresets()[k].name, c.name) << "the studio's buttons in order";
        if (k < 6) {
            EXPECT_EQ(eqTabPresets().at(k).name, c.name) << "the tab's buttons in order";
        }
        // Over short, long and already curved lists, with the EQ off and on: the curve, never a sum.
        for (std::size_t stored : {0u, 14u, 15u, 20u}) {
            for (bool wasOn : {false, true}) {
                CueEffects fx = withBands(stored, 3.0f);
                fx.eqEnabled = wasOn;
                applyNamedEQ(fx, c.name, eqStudioPresets());
                EXPECT_EQ(gainsOf(fx), c.gains) << c.name << " over " << stored << " bands";
                EXPECT_EQ(fx.eqEnabled, c.eqOn) << c.name;
            }
        }
    }
    EXPECT_EQ(eqTabPresets().size(), 6u);
}

TEST(EQBandRules, PresetSequencesAndNamesNotOffered) {
    CueEffects fx;
    applyNamedEQ(fx, "Air+", eqStudioPresets());
    applyNamedEQ(fx, "Cut rumble", eqStudioPresets());
    EXPECT_EQ(gainsOf(fx), (std::vector<float>{-8, -6, -3, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    for (std::size_t i = 4; i < kEQBands; ++i)
        EXPECT_EQ(eqGainText(eqBandGain(fx, i)), "+0") << i;

    // A name the editor does not offer only switches the EQ on: the tab has no "Cut rumble".
    for (const char* name : {"Cut rumble", "Loud", "flat", ""}) {
        CueEffects other = withBands(14, 1.5f);
        applyNamedEQ(other, name, eqTabPresets());
        EXPECT_TRUE(other.eqEnabled) << name;
        EXPECT_EQ(gainsOf(other), (std::vector<float>{1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f, 1.5f,
                                                      1.5f, 1.5f, 1.5f, 1.5f, 0.0f}))
            << name;
    }

    // Fewer columns than bands: only their gains change.
    CueEffects ten = withBands(15, 3.0f);
    applyNamedEQ(ten, "Flat", eqStudioPresets(), 10);
    EXPECT_EQ(gainsOf(ten), (std::vector<float>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 3, 3, 3, 3}));
    EXPECT_FALSE(ten.eqEnabled);
}

TEST(EQBandRules, GivenGainsWriteOnlyTheirBandsAndPaddingFillsWithZeros) {
    struct ApplyCase {
        std::vector<float> gains;
        std::vector<float> expected;
    } applies[] = {
        {{1, 2, 3}, {1, 2, 3, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9, 9}},
        {std::vector<float>(20, -1.0f), std::vector<float>(15, -1.0f)},
        {{}, std::vector<float>(15, 9.0f)},
    };
    for (const ApplyCase& c : applies) {
        CueEffects fx = withBands(12, 9.0f);
        fx.eq.resize(15, EQBand{9.0f});
        fx.eqEnabled = false;
        applyEQ(fx, c.gains);
        EXPECT_EQ(gainsOf(fx), c.expected) << c.gains.size() << " gains";
        EXPECT_FALSE(fx.eqEnabled) << "given gains leave the switch alone";
    }
    struct PadCase {
        std::vector<float> gains;
        std::size_t count;
        std::vector<float> expected;
    } pads[] = {
        {{1, 2}, 4, {1, 2, 0, 0}},
        {{1, 2, 3, 4, 5}, 3, {1, 2, 3}},
        {{}, 2, {0, 0}},
        {{7}, 0, {}},
    };
    for (const PadCase& c : pads)
        EXPECT_EQ(padEQGains(c.gains, c.count), c.expected) << c.gains.size() << " to " << c.count;
}

TEST(EQBandText, ReadoutsAndLabels) {
    struct Case {
        double db;
        const char* text;
        bool highlighted;
    } cases[] = {
        {0, "+0", false},     {0.04, "+0", false},   {-0.04, "-0", false}, {0.06, "+0", true},
        {-0.06, "-0", true},  {-12, "-12", true},    {12, "+12", true},    {5.5, "+6", true},
        {-0.5, "-0", true},   {0.05, "+0", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(eqGainText(c.db), c.text) << c.db;
        EXPECT_EQ(eqGainHighlighted(c.db), c.highlighted) << c.db;
    }
    const std::vector<std::string> labels = eqBandLabels();
    ASSERT_EQ(labels.size(), kEQBands);
    EXPECT_EQ(labels.front(), "31");
    EXPECT_EQ(labels[7], "1k");
    EXPECT_EQ(labels.back(), "16k");
    EXPECT_EQ(eqBandLabel(labels, 14), "16k");
    EXPECT_EQ(eqBandLabel(labels, 15), "—");
    EXPECT_EQ(eqBandLabel({"a", "b"}, 2), "—");
}

TEST(EQAnalyserBars, LevelsAndStubs) {
    const std::vector<float> spectrum = {0.5f, 0.0f, 1.0f, 1.7f, -0.2f, NAN, 0.01f, 0.125f};
    struct Case {
        std::size_t band;
        double maxHeight;
        double height;
    } cases[] = {
        {0, 120, 60}, {1, 120, 2}, {2, 120, 120}, {3, 120, 120}, // held to the top
        {4, 120, 2},  {5, 120, 2}, {6, 72, 2},    {7, 400, 50},  // 0.72 is below the stub
        {8, 120, 2},  {40, 72, 2},                               // the list is shorter: stubs
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(rtaBarHeight(c.maxHeight, rtaBarLevel(spectrum, c.band)), c.height) << "band " << c.band;
}

} // namespace eq_bands_test
} // namespace qv
