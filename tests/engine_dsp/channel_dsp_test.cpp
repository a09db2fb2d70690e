/*
 * Feeds short known signals at 48 kHz through ChannelDSP's offline functions and checks the
 * samples, levels and lengths that come back. A typical test takes the flat settings, changes a
 * few fields through with(), wraps its signal in a Buffer and lets processInPlace edit the samples
 * through the view. Expected values come from arithmetic on the settings, so a changed limit or
 * stage order shows as a wrong number. The last tests cover the array entry point, one-channel
 * input and the stereo analysis.
 */
#include "Signals.h"
#include "engine/dsp/ChannelDSP.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qv;
using qv::test::fromDB;
using qv::test::toDB;

namespace {

constexpr double kRate = 48000;

// Edits a fresh flat record, so a case names just the fields in which it differs from neutral.
CueEffects with(const std::function<void(CueEffects&)>& edit) {
    CueEffects fx = CueEffects::flat();
    edit(fx);
    return fx;
}

/// Steady-state gain in dB of a sine through the strip (the first 0.1 s skipped).
double sineGainDB(const CueEffects& fx, double hz) {
    auto b = test::Buffer(test::sine(hz, kRate, 24000), test::sine(hz, kRate, 24000));
    ChannelDSP::processInPlace(b.view, fx, kRate);
    // The reference is the same sine unprocessed over the same samples, not an assumed peak of 1,
    // because samples may miss the crest of the wave.
    return toDB(test::peakOf(b.l, 4800) / test::peakOf(test::sine(hz, kRate, 24000), 4800));
}

} // namespace

TEST(ChannelDSP, NeutralSettingsPassTheBufferBitForBit) {
    // The channels differ in pitch and level, so a swap or a mix would show; the vectors are then
    // compared for exact equality.
    auto b = test::Buffer(test::sine(440, kRate, 4096, 0.7f), test::sine(220, kRate, 4096, 0.3f));
    const auto l = b.l, r = b.r;
    ChannelDSP::processInPlace(b.view, CueEffects::flat(), kRate);
    EXPECT_EQ(b.l, l);
    EXPECT_EQ(b.r, r);
    EXPECT_EQ(b.view.frameLength, 4096u);
}

TEST(ChannelDSP, DelayShiftsOneChannelByWholeSamples) {
    // A positive delay holds back the right channel and a negative one the left: 1 ms at 48 kHz is
    // 48 samples. 0.05 ms would be 2.4 samples, yet it must move nothing.
    const struct {
        float delayMs;
        std::size_t left, right;
    } cases[] = {
        {0.05f, 0, 0}, {1.0f, 0, 48}, {-1.0f, 48, 0}, {1000.0f, 0, 0}}; // a delay as long as the buffer is ignored
    for (const auto& c : cases) {
        std::vector<float> ramp(1000);
        // The ramp starts at 1 so that its first sample can be told from the zeros a delay puts in
        // front.
        for (std::size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = static_cast<float>(i + 1);
        auto b = test::Buffer(ramp, ramp);
        ChannelDSP::processInPlace(b.view, with([&](auto& fx) { fx.delayMs = c.delayMs; }), kRate);
        EXPECT_EQ(test::peakOf(b.l, 0, c.left), 0.0f) << c.delayMs;
        EXPECT_EQ(b.l[c.left], 1.0f) << c.delayMs;
        EXPECT_EQ(b.r[c.right], 1.0f) << c.delayMs;
        // The length stays the same, so a delayed channel loses its end: 48 samples of delay leave
        // ramp[951], which is 952, in the last place.
        EXPECT_EQ(b.l.back(), ramp[ramp.size() - 1 - c.left]);
    }
}

TEST(ChannelDSP, FiltersAttenuateOutsideTheirBand) {
    const struct {
        float hpfHz, lpfHz;
        double sineHz, minDB, maxDB;
    } cases[] = {
        {20, 0, 30, -0.001, 0.001},       // 20 Hz high-pass is off
        {20.5f, 0, 30, -10, -1},          // just above: on
        {5000, 0, 100, -100, -30},        // stop band
        {100, 0, 5000, -0.1, 0.001},      // pass band
        {0, 20000, 15000, -0.001, 0.001}, // 20 kHz low-pass is off
        {0, 19999, 15000, -10, -1},       {0, 100, 10000, -100, -30},
        {0, 5000, 100, -0.01, 0.001},     {0, 10, 2000, -100, -30}, // below 20 Hz the corner is 20 Hz
    };
    for (const auto& c : cases) {
        const double db = sineGainDB(with([&](auto& fx) { fx.hpfHz = c.hpfHz, fx.lpfHz = c.lpfHz; }), c.sineHz);
        // The lower bound also rejects an output that vanished altogether, since the logarithm of
        // a zero peak is minus infinity.
        EXPECT_GE(db, c.minDB) << c.hpfHz << "/" << c.lpfHz << " at " << c.sineHz;
        EXPECT_LE(db, c.maxDB) << c.hpfHz << "/" << c.lpfHz << " at " << c.sineHz;
    }
}

TEST(ChannelDSP, DcRemovalSubtractsEachChannelsMean) {
    // 48000 samples hold exactly 100 periods of the sine, whose own mean is therefore zero, so the
    // means measured below are what is left of the offsets. The offsets differ because one shared
    // mean (0.05) would leave 0.15 and -0.15 behind.
    auto b = test::Buffer(test::sine(100, kRate, 48000, 0.3f), test::sine(100, kRate, 48000, 0.3f));
    for (auto& v : b.l)
        v += 0.2f;
    for (auto& v : b.r)
        v -= 0.1f;
    ChannelDSP::processInPlace(b.view, with([](auto& fx) { fx.dcRemove = true; }), kRate);
    double meanL = 0, meanR = 0;
    for (std::size_t i = 0; i < b.l.size(); ++i)
        meanL += b.l[i], meanR += b.r[i];
    EXPECT_NEAR(meanL / 48000, 0.0, 1e-5);
    EXPECT_NEAR(meanR / 48000, 0.0, 1e-5);
}

// The figures follow from the settings: -10 dB into a -20 dB threshold at ratio 4 is 10 dB over,
// reduced by 10 * (1 - 1/4) = 7.5 dB, and 6 dB of output gain then brings that to -1.5. At the
// knee centre the reduction is 0.75 * K / 8, which is 0.5625 for a knee of 6 dB. Just the left
// channel is read, so gainR must leave no trace in the first case.
TEST(ChannelDSP, GainStageLevels) {
    const struct {
        const char* name;
        CueEffects fx;
        float input, expectedDB;
    } cases[] = {
        {"channel gain below 0 dB acts as 0 dB", with([](auto& fx) { fx.channelGainDB = -6, fx.gainR = 0.5f; }), 0.1f,
         0},
        {"channel gain at most +12 dB", with([](auto& fx) { fx.channelGainDB = 20; }), 0.1f, 12},
        {"output gain without the compressor", with([](auto& fx) { fx.compOutputGainDB = 6; }), 0.1f, 6},
        {"output gain floor", with([](auto& fx) { fx.compOutputGainDB = -40; }), 0.1f, -24},
        {"hard knee under 0.05 dB",
         with([](auto& fx) { fx.compOn = true, fx.compThreshold = -20, fx.compRatio = 4, fx.compKneeDB = 0.04f; }),
         fromDB(-10), -7.5f},
        {"soft knee centre", with([](auto& fx) { fx.compOn = true, fx.compThreshold = -20, fx.compRatio = 4; }),
         fromDB(-20), -0.5625f},
        {"compressor then output gain",
         with([](auto& fx) { fx.compOn = true, fx.compThreshold = -20, fx.compRatio = 4, fx.compOutputGainDB = 6; }),
         fromDB(-10), -1.5f},
    };
    for (const auto& c : cases) {
        // One second of constant level lets the compressor settle before the last sample is read.
        auto b = test::Buffer::constant(48000, c.input, c.input);
        ChannelDSP::processInPlace(b.view, c.fx, kRate);
        EXPECT_NEAR(toDB(b.l.back() / c.input), c.expectedDB, 0.01) << c.name;
    }
}

TEST(ChannelDSP, GateHoldsThroughTheHysteresisThenClosesAfterTheHold) {
    // -20 dB, then -42 dB (inside the 3 dB hysteresis), then -44 dB.
    std::vector<float> x(48000 * 4);
    // The gate opens at -40 and closes below -43, so -42 alone could not open it but must keep it
    // open, while -44 starts the hold.
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = fromDB(i < 48000 ? -20 : i < 96000 ? -42 : -44);
    auto b = test::Buffer(x, x);
    ChannelDSP::processInPlace(b.view, with([](auto& fx) { fx.gateOn = true, fx.gateThreshold = -40; }), kRate);
    EXPECT_LT(b.l[0] / x[0], 0.1f) << "the gate starts shut";
    EXPECT_NEAR(b.l[95999] / x[95999], 1.0, 1e-5);
    const std::size_t hold = 2400; // 50 ms
    // The hold counts from sample 96000, the first at -44 dB: 2400 samples still pass in full and
    // the next one is already falling. The input is constant from there on, so x[96000] serves as
    // the divisor for both.
    EXPECT_NEAR(b.l[96000 + hold - 1] / x[96000], 1.0, 1e-5);
    EXPECT_LT(b.l[96000 + hold] / x[96000], 0.9999);
    EXPECT_NEAR(b.l.back() / x.back(), fromDB(-80), 1e-5);
}

TEST(ChannelDSP, LimiterInTheStripHoldsTheCeiling) {
    // The 11 dB from threshold to ceiling and the 6 dB of channel gain push both sines far over
    // the ceiling. The -1.5 dB bound below catches a limiter that turns down too much.
    auto b = test::Buffer(test::sine(300, kRate, 48000, 1.0f), test::sine(500, kRate, 48000, 0.8f));
    ChannelDSP::processInPlace(b.view, with([](auto& fx) {
                                   fx.limiterOn = true, fx.limiterThreshold = -12, fx.limiterCeiling = -1;
                                   fx.channelGainDB = 6;
                               }),
                               kRate);
    EXPECT_LE(test::peakOf(b.l), fromDB(-1));
    EXPECT_LE(test::peakOf(b.r), fromDB(-1));
    EXPECT_GT(test::peakOf(b.l), fromDB(-1.5));
}

TEST(ChannelDSP, NormalisationPutsThePeakAt094) {
    // One gain serves both channels and keeps their balance: the louder peak of 0.5 sets it to
    // 0.94 / 0.5 = 1.88, which takes 0.25 to 0.47.
    auto b = test::Buffer(test::sine(100, kRate, 4800, 0.5f), test::sine(100, kRate, 4800, 0.25f));
    ChannelDSP::processInPlace(b.view, with([](auto& fx) { fx.normalize = true; }), kRate);
    EXPECT_NEAR(test::peakOf(b.l), 0.94f, 1e-6);
    EXPECT_NEAR(test::peakOf(b.r), 0.47f, 1e-6);

    // A peak of 1e-5 is too low to normalise and must come back exactly as it went in.
    auto quiet = test::Buffer::constant(100, 1e-5f, -1e-5f);
    ChannelDSP::processInPlace(quiet.view, with([](auto& fx) { fx.normalize = true; }), kRate);
    EXPECT_EQ(quiet.l[0], 1e-5f);
}

TEST(ChannelDSP, VarispeedChangesTheLength) {
    // Output frame n reads the input at n times the tempo, so on a ramp frame 100 at tempo 2 holds
    // 200. Tempo 4 acts as 2, 0.1 as 0.5 and 1.005 as 1. A slower tempo would need more room than
    // the buffer has, so the length stays at 1000.
    const struct {
        float tempo;
        std::uint32_t frames;
        float at100; // ramp value at output frame 100
    } cases[] = {{2, 500, 200}, {0.5f, 1000, 50}, {1.005f, 1000, 100}, {4, 500, 200}, {0.1f, 1000, 50}};
    for (const auto& c : cases) {
        std::vector<float> ramp(1000);
        for (std::size_t i = 0; i < ramp.size(); ++i)
            ramp[i] = static_cast<float>(i);
        auto b = test::Buffer(ramp, ramp);
        ChannelDSP::processInPlace(b.view, with([&](auto& fx) { fx.varispeedOn = true, fx.tempo = c.tempo; }), kRate);
        EXPECT_EQ(b.view.frameLength, c.frames) << c.tempo;
        EXPECT_FLOAT_EQ(b.l[100], c.at100) << c.tempo;
        // At tempo 0.5 this frame falls between two inputs and must be interpolated: 50 + 50 / 100
        // = 50.5.
        EXPECT_FLOAT_EQ(b.r[101], c.at100 + (c.at100 - ramp[0]) / 100) << c.tempo;
        EXPECT_EQ(test::peakOf(b.l, c.frames), 0.0f) << "the tail past the new end is silent";
    }
}

TEST(ChannelDSP, StereoArraysRunOnlyTheImaging) {
    std::vector<float> l(1000, 0.6f), r(1000, 0.2f);
    ChannelDSP::processStereoArrays(l, r, with([](auto& fx) { fx.gateOn = true, fx.gateThreshold = 0; }), kRate);
    EXPECT_EQ(l[500], 0.6f) << "the gate is off in this path";

    // Width 0 leaves the middle of both channels, (0.6 + 0.2) / 2 = 0.4, and the next call goes on
    // from that result.
    ChannelDSP::processStereoArrays(l, r, with([](auto& fx) { fx.width = 0; }), kRate);
    EXPECT_FLOAT_EQ(l[500], 0.4f);
    EXPECT_FLOAT_EQ(r[500], 0.4f);

    ChannelDSP::processStereoArrays(l, r, with([](auto& fx) { fx.varispeedOn = true, fx.tempo = 2; }), kRate);
    // The vectors keep their size when the audio gets shorter: at tempo 2 the sound ends after
    // frame 499 and zeros fill the rest.
    EXPECT_EQ(l.size(), 1000u);
    EXPECT_FLOAT_EQ(l[499], 0.4f);
    EXPECT_EQ(l[500], 0.0f);
}

TEST(ChannelDSP, OneChannelBufferRunsEachStageOnce) {
    std::vector<float> x(4800, 0.5f);
    std::array<float*, 1> ch{x.data()};
    dsp::PcmView v{ch.data(), 1, 4800};
    ChannelDSP::processInPlace(v, with([](auto& fx) {
                                   // Of these settings gainL alone may act, and just once: 0.5 *
                                   // 0.5 = 0.25. A 10 ms delay would have silenced x[0], and a
                                   // second pass of the gain would give 0.125.
                                   fx.gainL = 0.5f, fx.gainR = 2, fx.width = 2, fx.delayMs = 10;
                                   fx.channelMode = ChannelMode::swap;
                               }),
                               kRate);
    EXPECT_FLOAT_EQ(x[0], 0.25f);
    EXPECT_FLOAT_EQ(x[4799], 0.25f);
}

TEST(ChannelDSP, StereoAnalysisSuggestsAModeAndNote) {
    auto sine = [](float a, std::size_t n = 4800) { return test::sine(440, kRate, n, a); };
    auto neg = [](std::vector<float> v) {
        for (auto& x : v)
            x = -x;
        return v;
    };
    // Left and right carry the same sine in most rows, so the level ratio decides between the
    // hints: 50 to 1 counts as one-sided, 9 to 1 as hard-panned. Sixteen frames are too few to
    // judge, seventeen are enough.
    const struct {
        const char* name;
        std::vector<float> l, r;
        ChannelMode mode;
        const char* note;
    } cases[] = {
        {"mono file",
         sine(0.001f),
         {},
         ChannelMode::monoLeft,
         "Energy mostly on Left — use Mono from L or Center mono"},
        {"left only", sine(0.5f), sine(0.01f), ChannelMode::monoLeft,
         "Energy mostly on Left — use Mono from L or Center mono"},
        {"right only", sine(0.01f), sine(0.5f), ChannelMode::monoRight,
         "Energy mostly on Right — use Mono from R or Center mono"},
        {"hard-panned", sine(0.9f), sine(0.1f), ChannelMode::monoLeft, "Hard-panned mono (corr high, one side hot)"},
        {"identical", sine(0.5f), sine(0.5f), ChannelMode::monoSum,
         "Nearly identical L/R — true mono; Mono Sum is safe"},
        {"inverted", sine(0.5f), neg(sine(0.5f)), ChannelMode::stereo, "Out-of-phase stereo — check ∅ Phase L or R"},
        {"silent", std::vector<float>(4800), std::vector<float>(4800), ChannelMode::stereo, "Stereo looks balanced"},
        {"16 frames", sine(0.5f, 16), sine(0.5f, 16), ChannelMode::stereo, "No audio"},
        {"17 frames", sine(0.5f, 17), sine(0.5f, 17), ChannelMode::monoSum,
         "Nearly identical L/R — true mono; Mono Sum is safe"},
    };
    for (const auto& c : cases) {
        auto b = test::Buffer(c.l, c.r);
        const auto a = ChannelDSP::analyzeBuffer(b.view);
        EXPECT_EQ(a.suggestedMode, c.mode) << c.name;
        EXPECT_EQ(a.note, c.note) << c.name;
    }
    auto same = test::Buffer(sine(0.5f, 100000), sine(0.5f, 100000));
    auto a = ChannelDSP::analyzeBuffer(same.view);
    EXPECT_FLOAT_EQ(a.correlation, 1.0f);
    // The RMS of a sine is its amplitude over the square root of 2, here about 0.354.
    EXPECT_NEAR(a.rmsL, 0.5 / std::sqrt(2.0), 1e-3);
    auto silent = test::Buffer::constant(100, 0, 0);
    // Silence has no energy to divide by, so its correlation is defined as 0.
    EXPECT_EQ(ChannelDSP::analyzeBuffer(silent.view).correlation, 0.0f);

    // Here 256 frames or fewer give no count, a higher minimum than analyzeBuffer's own, and
    // longer audio is cut to 2.5 s, which is 120000 frames at 48 kHz.
    EXPECT_FALSE(ChannelDSP::analysisFrameCount(256, 48000));
    EXPECT_EQ(ChannelDSP::analysisFrameCount(257, 48000), 257u);
    EXPECT_EQ(ChannelDSP::analysisFrameCount(10'000'000, 48000), 120000u);
    EXPECT_FALSE(ChannelDSP::analysisFrameCount(1000, 100)); // 2.5 s is only 250 frames
}
