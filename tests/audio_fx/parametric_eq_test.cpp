// Measured responses of the parametric EQ: sine in, steady-state level out.
#include "FxSignals.h"
#include "platform/audio/ParametricEQ.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>

using namespace qv::audio;
using namespace qv::test;

namespace {

// Runs `eq` over every channel of `x` in blocks of the given sizes (cycled), optionally calling
// `atFrame(frame)` before each block.
void runEq(ParametricEQ& eq, MultiSignal& x, std::vector<int> blocks = {256},
           const std::function<void(std::size_t)>& atFrame = {}) {
    // The first channel sets the length for all of them, so `x` must hold at least one channel and
    // the others must be no shorter.
    const std::size_t frames = x.front().size();
    std::vector<float*> ptr(x.size());
    std::size_t pos = 0;
    for (std::size_t b = 0; pos < frames; ++b) {
        // The last block is cut to what is left: 48000 frames in blocks of 256 make 187 full
        // blocks and one of 128. Sizes must be positive, since a list of zeros would never advance
        // `pos`, and no larger than the block size given to `prepare`.
        const int n = static_cast<int>(std::min<std::size_t>(blocks[b % blocks.size()], frames - pos));
        // Runs between blocks, so a change asked for at some frame takes effect at the first block
        // boundary at or after it.
        if (atFrame) atFrame(pos);
        for (std::size_t c = 0; c < x.size(); ++c)
            ptr[c] = x[c].data() + pos;
        // The EQ works in place: `x` holds the output afterwards, so callers measure or copy the
        // input first.
        eq.process(ptr.data(), static_cast<int>(ptr.size()), n);
        pos += static_cast<std::size_t>(n);
    }
}

// Leaves the band switched on whatever its bypass was before; a test that wants it off must bypass
// it after this call.
void setBand(ParametricEQ& eq, int i, EQFilterType type, float hz, float bw, float gainDb) {
    eq.band(i).setFilterType(type);
    eq.band(i).setFrequency(hz);
    eq.band(i).setBandwidth(bw);
    eq.band(i).setGain(gainDb);
    eq.band(i).setBypass(false);
}

// Steady-state gain in dB of a sine at `probeHz` through a one-band EQ, on every one of `channels`.
std::vector<double> measure(EQFilterType type, float hz, float bw, float gainDb, double probeHz, int channels = 1,
                            std::vector<int> blocks = {256}) {
    ParametricEQ eq(1);
    setBand(eq, 0, type, hz, bw, gainDb);
    eq.prepare(kRate, 512, channels);
    // 72000 frames, of which the first third is left out of both levels. That gives the filter
    // half a second to settle and leaves one second to measure, a whole number of cycles for any
    // probe at a whole number of hertz.
    const std::size_t frames = static_cast<std::size_t>(1.5 * kRate);
    MultiSignal x(static_cast<std::size_t>(channels), sine(probeHz, frames));
    // Taken before `runEq`, which overwrites `x`. One channel is enough because they all start as
    // the same sine.
    const double in = rms(x[0], frames / 3, frames);
    runEq(eq, x, std::move(blocks));
    std::vector<double> out;
    for (const Signal& s : x)
        out.push_back(toDb(rms(s, frames / 3, frames) / in));
    return out;
}

// `bw` is in octaves, and `expectDb` is the output level relative to the input, not an absolute
// level. `what` names the row when it fails.
struct ResponseCase {
    const char* what;
    EQFilterType type;
    float hz, bw, gain;
    double probe, expectDb, tolDb;
};

} // namespace

TEST(ParametricEQ, MeasuredResponsesMatchTheSettings) {
    // The band-edge rows probe half of 0.55 octave from the centre, 1000 * 2^0.275 = 1210 Hz and
    // 1000 * 2^-0.275 = 826 Hz, where a 12 dB peak should give half its decibels, 6. Two octaves
    // below a second-order high-pass corner the level is 40 * log10(1/4) = -24.1 dB.
    const ResponseCase cases[] = {
        {"peak at centre", EQFilterType::parametric, 1000, 0.55f, 12, 1000, 12, 0.05},
        {"peak half gain at upper band edge", EQFilterType::parametric, 1000, 0.55f, 12, 1000 * std::exp2(0.275), 6,
         0.4},
        {"peak half gain at lower band edge", EQFilterType::parametric, 1000, 0.55f, 12, 1000 * std::exp2(-0.275), 6,
         0.4},
        {"peak far above", EQFilterType::parametric, 1000, 0.55f, 12, 12000, 0, 0.1},
        {"peak far below", EQFilterType::parametric, 1000, 0.55f, 12, 80, 0, 0.1},
        {"cut at centre", EQFilterType::parametric, 63, 0.55f, -18, 63, -18, 0.1},
        {"cut low band far away", EQFilterType::parametric, 63, 0.55f, -18, 1000, 0, 0.1},
        {"high-pass corner", EQFilterType::highPass, 1000, 0.5f, 0, 1000, -3.01, 0.1},
        {"high-pass two octaves below", EQFilterType::highPass, 1000, 0.5f, 0, 250, -24.1, 0.5},
        {"high-pass passband", EQFilterType::highPass, 1000, 0.5f, 0, 10000, 0, 0.1},
        {"low-pass corner", EQFilterType::lowPass, 2000, 0.5f, 0, 2000, -3.01, 0.1},
        // Two octaves off a second-order corner: 24 dB, plus the bilinear transform's warping near Nyquist.
        {"low-pass two octaves above", EQFilterType::lowPass, 2000, 0.5f, 0, 8000, -25.7, 0.3},
        {"low-pass passband", EQFilterType::lowPass, 2000, 0.5f, 0, 100, 0, 0.1},
        {"low shelf plateau", EQFilterType::lowShelf, 200, 1, 6, 20, 6, 0.2},
        {"low shelf corner at half gain", EQFilterType::lowShelf, 200, 1, 6, 200, 3, 0.2},
        {"low shelf above", EQFilterType::lowShelf, 200, 1, 6, 8000, 0, 0.1},
        {"high shelf plateau", EQFilterType::highShelf, 3000, 1, -9, 20000, -9, 0.3},
        {"high shelf corner at half gain", EQFilterType::highShelf, 3000, 1, -9, 3000, -4.5, 0.2},
        {"high shelf below", EQFilterType::highShelf, 3000, 1, -9, 100, 0, 0.1},
        {"band-pass centre", EQFilterType::bandPass, 1000, 1, 0, 1000, 0, 0.1},
        {"band-pass two octaves off", EQFilterType::bandPass, 1000, 1, 0, 4000, -14.7, 0.4},
        {"band-stop an octave off", EQFilterType::bandStop, 1000, 1, 0, 2000, -0.87, 0.3},
        {"band-stop far away", EQFilterType::bandStop, 1000, 1, 0, 10000, 0, 0.2},
        {"resonant low-pass peaks at the corner", EQFilterType::resonantLowPass, 1000, 0.5f, 0, 1000, 9.2, 0.5},
        {"resonant high-pass peaks at the corner", EQFilterType::resonantHighPass, 1000, 0.5f, 0, 1000, 9.2, 0.5},
        {"resonant low shelf plateau", EQFilterType::resonantLowShelf, 200, 1, 6, 20, 6, 0.3},
        {"resonant high shelf plateau", EQFilterType::resonantHighShelf, 3000, 1, 6, 20000, 6, 0.4},
        {"gain ignored by a pass", EQFilterType::highPass, 100, 1, 12, 5000, 0, 0.1},
    };
    for (const ResponseCase& c : cases) {
        const double db = measure(c.type, c.hz, c.bw, c.gain, c.probe).front();
        EXPECT_NEAR(db, c.expectDb, c.tolDb) << c.what;
    }
}

TEST(ParametricEQ, HighPassFallsTwelveDecibelsPerOctaveBelowItsCorner) {
    // The probes lie three and four octaves below the corner, where the curve has reached its
    // final slope: a second-order response gives 10 * log10((1 + 16^4) / (1 + 8^4)) = 12.04 dB
    // between them. Nearer the corner the difference would be smaller.
    const double at250 = measure(EQFilterType::highPass, 2000, 1, 0, 250).front();
    const double at125 = measure(EQFilterType::highPass, 2000, 1, 0, 125).front();
    EXPECT_NEAR(at250 - at125, 12.0, 0.3);
    // The same check from the other side: 800 Hz and 1600 Hz are three and four octaves above the
    // 100 Hz low-pass corner, yet far enough below Nyquist for the warping there to stay within
    // the tolerance.
    const double at500 = measure(EQFilterType::lowPass, 100, 1, 0, 800).front();
    const double at1000 = measure(EQFilterType::lowPass, 100, 1, 0, 1600).front();
    EXPECT_NEAR(at500 - at1000, 12.0, 0.3);
    EXPECT_LT(measure(EQFilterType::bandStop, 1000, 1, 0, 1000).front(), -60.0); // the notch
}

TEST(ParametricEQ, EveryChannelIsFilteredAloneWhateverTheBlockSizes) {
    for (int channels : {1, 2, 7, 64}) {
        // The sizes mix single frames, odd lengths and blocks on both sides of 256. Each channel
        // carries the tone at the band's centre, so one that was skipped would read 0 dB instead
        // of -12.
        const auto db = measure(EQFilterType::parametric, 1000, 0.55f, -12, 1000, channels, {1, 7, 256, 300, 33});
        ASSERT_EQ(db.size(), std::size_t(channels));
        for (double d : db)
            EXPECT_NEAR(d, -12.0, 0.05) << channels << " channels";
    }
}

TEST(ParametricEQ, BandsStackAndTheGlobalGainAddsOnTop) {
    // The engine's 15-band layout: bands at 0.55 octave, a boost on one, a cut on another, a global boost.
    const float centres[15] = {31, 63, 100, 160, 250, 400, 630, 1000, 1600, 2500, 4000, 6300, 10000, 12500, 16000};
    ParametricEQ eq(15);
    for (int i = 0; i < 15; ++i)
        setBand(eq, i, EQFilterType::parametric, centres[i], 0.55f, 0);
    eq.band(3).setGain(9);   // 160 Hz
    eq.band(10).setGain(-6); // 4 kHz
    // 6.0206 dB is a factor of two in amplitude, 20 * log10(2).
    eq.setGlobalGain(6.0206f);
    eq.prepare(kRate, 256, 2);
    // Decibels of stages in series add up: 9 + 6.02 = 15.02 at 160 Hz, -6 + 6.02 = 0.02 at 4 kHz,
    // and the global gain alone at 1 kHz. The tolerance leaves room for the skirts of the
    // neighbouring bands.
    for (auto [probe, expect] : {std::pair{160.0, 9 + 6.02}, {4000.0, -6 + 6.02}, {1000.0, 6.02}}) {
        const std::size_t frames = static_cast<std::size_t>(kRate);
        MultiSignal x(2, sine(probe, frames));
        const double in = rms(x[0], frames / 2, frames);
        // The same EQ serves the three probes, so its filters still hold the end of the previous
        // tone. Measuring only the second half of each second lets that die away.
        runEq(eq, x);
        EXPECT_NEAR(toDb(rms(x[1], frames / 2, frames) / in), expect, 0.15) << probe;
    }
}

TEST(ParametricEQ, GlobalBypassIsBitExactAndBandBypassRestoresFlat) {
    ParametricEQ eq(2);
    setBand(eq, 0, EQFilterType::parametric, 1000, 1, 12);
    setBand(eq, 1, EQFilterType::highPass, 500, 1, 0);
    eq.setGlobalGain(-3);
    eq.prepare(kRate, 256, 2);
    MultiSignal x = {noise(48000, 0.5f, 1), noise(48000, 0.5f, 2)};
    MultiSignal y = x;
    runEq(eq, y); // running state, then bypass
    // Starts again from the input while the EQ keeps its filter state, so the comparison below is
    // against `x` and not against the filtered first pass.
    y = x;
    eq.setBypass(true);
    runEq(eq, y, {100, 256});
    // The first block fades out; every block after it is the input, bit for bit.
    EXPECT_NE(0, std::memcmp(y[0].data(), x[0].data(), 100 * sizeof(float)));
    // `memcmp` compares bit patterns, so even a 0.0 that came out as -0.0 would fail. The offset
    // of 100 is the length of the first block passed to `runEq`.
    EXPECT_EQ(0, std::memcmp(y[0].data() + 100, x[0].data() + 100, (x[0].size() - 100) * sizeof(float)));
    EXPECT_EQ(0, std::memcmp(y[1].data() + 100, x[1].data() + 100, (x[1].size() - 100) * sizeof(float)));

    // With the high-pass bypassed and the global gain at 0, only the 12 dB peak at 1 kHz is left,
    // and the tone sits on its centre. Bypassing that band as well must then bring the level back
    // to 0 dB.
    eq.setBypass(false);
    eq.setGlobalGain(0);
    eq.band(1).setBypass(true);
    MultiSignal tone(2, sine(1000, 48000));
    runEq(eq, tone);
    EXPECT_NEAR(toDb(rms(tone[0], 24000, 48000) / rms(sine(1000, 48000), 24000, 48000)), 12.0, 0.05);
    eq.band(0).setBypass(true);
    MultiSignal tone2(2, sine(1000, 48000));
    runEq(eq, tone2);
    EXPECT_NEAR(toDb(rms(tone2[0], 24000, 48000) / rms(sine(1000, 48000), 24000, 48000)), 0.0, 0.01);
}

// A setting changed while a tone plays must glide: the output may change level but never jump.
TEST(ParametricEQ, ChangesWhilePlayingMakeNoClicks) {
    // `before` adjusts the common starting band ahead of `prepare`, and `at` is applied once while
    // the tone plays.
    struct Change {
        const char* what;
        std::function<void(ParametricEQ&)> before, at;
    };
    const Change changes[] = {
        {"gain 0 to +12 dB", [](ParametricEQ& eq) { eq.band(0).setGain(0); },
         [](ParametricEQ& eq) { eq.band(0).setGain(12); }},
        {"gain +12 to -24 dB", [](ParametricEQ& eq) { eq.band(0).setGain(12); },
         [](ParametricEQ& eq) { eq.band(0).setGain(-24); }},
        {"centre 300 Hz to 800 Hz", [](ParametricEQ& eq) { eq.band(0).setFrequency(300); },
         [](ParametricEQ& eq) { eq.band(0).setFrequency(800); }},
        {"band bypassed", [](ParametricEQ&) {}, [](ParametricEQ& eq) { eq.band(0).setBypass(true); }},
        {"shape to high-pass", [](ParametricEQ&) {},
         [](ParametricEQ& eq) { eq.band(0).setFilterType(EQFilterType::highPass); }},
        {"global gain +12 dB", [](ParametricEQ&) {}, [](ParametricEQ& eq) { eq.setGlobalGain(12); }},
        {"whole EQ bypassed", [](ParametricEQ& eq) { eq.band(0).setGain(18); },
         [](ParametricEQ& eq) { eq.setBypass(true); }},
        {"whole EQ back from bypass", [](ParametricEQ& eq) { eq.setBypass(true); },
         [](ParametricEQ& eq) {
             eq.band(0).setGain(18);
             eq.setBypass(false);
         }},
    };
    const std::size_t frames = static_cast<std::size_t>(kRate);
    const std::size_t changeAt = frames / 2;
    for (const Change& c : changes) {
        ParametricEQ eq(1);
        setBand(eq, 0, EQFilterType::parametric, 500, 1, 6);
        c.before(eq);
        eq.prepare(kRate, 256, 1);
        MultiSignal x = {sine(500, frames)};
        std::size_t changedAt = 0;
        runEq(eq, x, {256}, [&](std::size_t pos) {
            // The zero in `changedAt` doubles as "not yet changed", so the change is made only
            // once. With blocks of 256 it falls at frame 94 * 256 = 24064, the first boundary at
            // or past 24000.
            if (pos >= changeAt && changedAt == 0) {
                c.at(eq);
                changedAt = pos;
            }
        });
        // Stops the test if the change was never made; the unsigned subtraction below would
        // otherwise wrap around.
        ASSERT_GT(changedAt, 0u);
        // The tone's own score over the 100 ms before the change, about 4 * sin^2(pi * 500 /
        // 48000) = 0.0043. The score is relative to the level, so a smooth gain change barely
        // moves it, while a jump of 2% of the window's peak goes well over the limit of 1.3 times,
        // about 0.0056.
        const double steady = clickIndex(x[0], changedAt - 4800, changedAt);
        EXPECT_LT(clickIndex(x[0], changedAt, changedAt + 4800), 1.3 * steady) << c.what;
    }
}

namespace {

std::filesystem::path eqReferencePath(const std::string& name) {
    // Without the variable the path is relative, so the test must then be run from the directory
    // that contains `tests`.
    const char* dir = std::getenv("QV_AUDIO_REFERENCE_DIR");
    return std::filesystem::path(dir ? dir : "tests/audio/reference") / name;
}

} // namespace

TEST(ParametricEQ, FifteenMovedBandsOverNoiseMatchTheirReferenceThroughChangesMidStream) {
    // The voice EQ's fifteen bands, every one moved, a boost on top, over three channels of noise (a pair
    // and one alone) in blocks of many sizes; mid-stream a gain, a frequency and a bandwidth glide, a band
    // is bypassed and another changes shape, and the boost goes. The reference was rendered by the scalar
    // cascade the vector one replaced; a mismatch writes "<reference>.actual" beside it.
    constexpr float centres[15] = {31, 63, 100, 160, 250, 400, 630, 1000, 1600, 2500, 4000, 6300, 10000, 12500, 16000};
    ParametricEQ eq(15);
    // The gains and the noise come from fixed seeds. Changing a seed, the order of the draws, the
    // block sizes or the change points below alters the output and calls for a new reference.
    std::mt19937 rng(15);
    std::uniform_real_distribution<float> gain(-12.0f, 12.0f);
    for (int i = 0; i < 15; ++i)
        setBand(eq, i, EQFilterType::parametric, centres[i], 0.55f, gain(rng));
    eq.setGlobalGain(3.5f);
    eq.prepare(kRate, 512, 3);
    constexpr std::size_t frames = 2400;
    MultiSignal x{noise(frames, 0.25f, 1), noise(frames, 0.25f, 2), noise(frames, 0.25f, 3)};
    // The sizes add up to 1300, and changes wait for a block to start, so the thresholds take
    // effect at frames 628, 1171, 1171, 1300, 1556 and 1928. The frequency and bandwidth changes
    // therefore arrive together, ahead of the 129-frame block.
    runEq(eq, x, {256, 7, 64, 1, 300, 15, 16, 512, 129}, [&](std::size_t at) {
        // This step adds to the gain it reads back, so it needs the limit to stop growing with
        // every block: a start of 5 dB goes to 23 and stays, while -5 goes to 13 and is raised
        // once more at the next block. The steps below just set the same value again.
        if (at >= 600 && eq.band(2).gain() < 20) eq.band(2).setGain(eq.band(2).gain() + 18.0f);
        if (at >= 900) eq.band(7).setFrequency(1500.0f);
        if (at >= 1100) eq.band(12).setBandwidth(2.0f);
        if (at >= 1300) eq.band(4).setBypass(true);
        if (at >= 1500) eq.band(10).setFilterType(EQFilterType::lowShelf);
        if (at >= 1800) eq.setGlobalGain(0.0f);
    });

    const auto path = eqReferencePath("eq15_noise.txt");
    std::vector<std::array<double, 3>> expected;
    std::ifstream in(path);
    // One row per frame, one column per channel. Reading stops at the end or at the first thing
    // that is not a number, and a file that cannot be opened leaves `expected` empty.
    for (std::array<double, 3> row{}; in >> row[0] >> row[1] >> row[2];)
        expected.push_back(row);
    double worst = 0;
    std::size_t worstAt = 0;
    for (std::size_t i = 0; i < std::min(expected.size(), frames); ++i)
        for (std::size_t c = 0; c < 3; ++c)
            if (const double d = std::fabs(expected[i][c] - x[c][i]); d > worst) worst = d, worstAt = i;
    // The row count has to be checked too: with no reference the loop above compares nothing and
    // `worst` stays 0, which would otherwise pass.
    if (expected.size() == frames && worst <= 1e-6) return;
    std::ofstream actual(path.string() + ".actual");
    // Nine significant digits are enough to read a float back exactly, so the text form adds no
    // error of its own.
    actual.precision(9);
    for (std::size_t i = 0; i < frames; ++i)
        actual << x[0][i] << ' ' << x[1][i] << ' ' << x[2][i] << '\n';
    ADD_FAILURE() << "output differs from " << path << " (" << expected.size() << " reference frames, worst "
                  << worst << " at frame " << worstAt << "); the output was written to " << path.string()
                  << ".actual";
}
