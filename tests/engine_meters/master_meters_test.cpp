// The house mix's master meters: the tap on the mixer, the mailbox, the level and peak-hold ballistics
// and the 15-band spectrum, measured from signals rendered through a graph.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "MeterTestSignals.h"
#include "audio/AudioTestSupport.h"
#include "engine/meters/MasterMeters.h"
#include "platform/audio/MixerNode.h"

namespace qv {
namespace {

using namespace meter_test;

// A graph whose main mixer carries the meter tap; the tap is delivered on the test thread.
struct MeteredMix {
    explicit MeteredMix(int channels = 2, double rate = kRate) : h(256, channels, rate), rate(rate) {
        meters = std::make_unique<MasterMeters>();
        meters->installMeter(*h.engine->mainMixerNode());
        QObject::connect(meters.get(), &MasterMeters::levelsChanged, [this] { ++levelSignals; });
        QObject::connect(meters.get(), &MasterMeters::spectrumChanged, [this] { ++spectrumSignals; });
    }
    void play(const Planes& planes) {
        auto player = h.player(audio::AudioFormat::standard(rate, int(planes.size())));
        player->scheduleBuffer(audio::test::makeBuffer(planes, rate));
        player->play();
    }
    // Renders one meter period's worth of 1024-frame tap buffers and runs one meter tick.
    void tick(int blocks = 4) {
        h.render(blocks);
        h.engine->drainNotifications();
        meters->flushMeters();
    }

    audio::test::Harness h;
    double rate;
    std::unique_ptr<MasterMeters> meters;
    int levelSignals = 0;
    int spectrumSignals = 0;
};

std::shared_ptr<audio::PcmBuffer> silence(std::uint32_t frames, int channels = 2) {
    return audio::test::constantBuffer(0.0f, frames, channels);
}

std::size_t loudestBand(const std::vector<float>& bands) {
    return std::size_t(std::max_element(bands.begin(), bands.end()) - bands.begin());
}

TEST(MasterMeterScale, AmplitudesMapToDisplayLevelsLinearInDecibels) {
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        float amplitude;
        float shown;
    };
    for (const Case c :
         {Case{1.0f, 1.0f}, Case{2.0f, 1.0f}, Case{0.0316228f, 0.5f}, Case{0.001f, 0.0f}, Case{0.0005f, 0.0f},
          Case{0.0f, 0.0f}, Case{-0.5f, 0.0f}, Case{std::nanf(""), 0.0f}, Case{inf, 0.0f}, Case{0.707107f, 0.94983f}}) {
        EXPECT_NEAR(MasterMeters::norm(c.amplitude), c.shown, 1e-4) << c.amplitude;
    }
}

TEST(MasterMeterTap, ASineThroughTheMixerShowsItsLevelAndPeakPerChannel) {
    MeteredMix mix;
    // 750 Hz has a period of 64 frames, so the measured frames (every 8th) include the crests.
    mix.play({sine(750, 48000, 1.0f), sine(750, 48000, 0.0447214f)});
    mix.tick();
    EXPECT_NEAR(mix.meters->levelL(), 0.95f, 0.001f); // RMS 0.707 is -3 dBFS
    EXPECT_NEAR(mix.meters->peakHoldL(), 1.0f, 1e-4f);
    EXPECT_NEAR(mix.meters->levelR(), 0.5f, 0.001f); // RMS 0.0316 is -30 dBFS
    EXPECT_NEAR(mix.meters->peakHoldR(), MasterMeters::norm(0.0447214f), 1e-3f);
    EXPECT_EQ(mix.levelSignals, 1);
    EXPECT_EQ(mix.meters->spectrum(), std::vector<float>(15, 0.0f)) << "analyser off";
    EXPECT_EQ(mix.spectrumSignals, 0);
}

TEST(MasterMeterTap, AOneChannelMixMetersTheSameChannelOnBothSides) {
    MeteredMix mix(1);
    mix.play({sine(750, 48000, 0.5f)});
    mix.tick();
    EXPECT_GT(mix.meters->levelL(), 0.8f);
    EXPECT_EQ(mix.meters->levelL(), mix.meters->levelR());
    EXPECT_EQ(mix.meters->peakHoldL(), mix.meters->peakHoldR());
}

TEST(MasterMeterBallistics, LevelsFallByTheirFactorPerTickAndReachZeroWhenNegligible) {
    MasterMeters meters;
    auto mail = meters.meterMail();
    mail->tap(*audio::test::constantBuffer(1.0f, 1024));
    meters.flushMeters();
    ASSERT_EQ(meters.levelL(), 1.0f);
    ASSERT_EQ(meters.peakHoldL(), 1.0f);

    int levelZeroAt = 0, peakZeroAt = 0;
    float expectedLevel = 1.0f, expectedPeak = 1.0f;
    for (int tick = 1; tick <= 600 && (levelZeroAt == 0 || peakZeroAt == 0); ++tick) {
        mail->tap(*silence(1024));
        meters.flushMeters();
        if (levelZeroAt == 0) {
            expectedLevel *= 0.82f;
            if (meters.levelL() == 0.0f)
                levelZeroAt = tick;
            else
                ASSERT_NEAR(meters.levelL(), expectedLevel, 1e-6) << tick;
        }
        if (peakZeroAt == 0) {
            expectedPeak *= 0.985f;
            if (meters.peakHoldL() == 0.0f)
                peakZeroAt = tick;
            else
                ASSERT_NEAR(meters.peakHoldL(), expectedPeak, 1e-5) << tick;
        }
    }
    EXPECT_EQ(levelZeroAt, 32);                  // about 1.07 s
    EXPECT_NEAR(double(peakZeroAt), 412.0, 1.0); // about 13.7 s: the hold never stalls on the way
    EXPECT_EQ(meters.levelR(), 0.0f);
}

TEST(MasterMeterBallistics, ASilentMixPublishesNothingAndSuppressionFreezesTheMeters) {
    MeteredMix mix;
    mix.play({std::vector<float>(48000, 0.0f), std::vector<float>(48000, 0.0f)});
    for (int i = 0; i < 5; ++i)
        mix.tick();
    EXPECT_EQ(mix.levelSignals, 0);
    EXPECT_EQ(mix.spectrumSignals, 0);
    EXPECT_EQ(mix.meters->levelL(), 0.0f);
    EXPECT_EQ(mix.meters->spectrum(), std::vector<float>(15, 0.0f));

    MeteredMix loud;
    loud.play({sine(750, 2048, 0.5f), sine(750, 2048, 0.5f)});
    loud.tick();
    const float level = loud.meters->levelL();
    ASSERT_GT(level, 0.8f);
    loud.meters->setSuppressUIPublish(true);
    loud.h.render(40); // the tone ends; the tap keeps filling the mailbox
    loud.h.engine->drainNotifications();
    loud.meters->flushMeters();
    EXPECT_EQ(loud.meters->levelL(), level);
    EXPECT_EQ(loud.levelSignals, 1);
    loud.meters->setSuppressUIPublish(false);
    loud.meters->flushMeters(); // the mailbox kept the latest block: silence
    EXPECT_NEAR(loud.meters->levelL(), level * 0.82f, 1e-6);
}

TEST(MasterMeterBallistics, NotANumberOrInfiniteLevelsShowAsZero) {
    MasterMeters meters;
    const float nan = std::nanf("");
    meters.meterMail()->tap(
        *audio::test::makeBuffer({std::vector<float>(1024, nan), std::vector<float>(1024, INFINITY)}));
    meters.flushMeters();
    EXPECT_EQ(meters.levelL(), 0.0f);
    EXPECT_EQ(meters.levelR(), 0.0f);
    EXPECT_EQ(meters.peakHoldR(), 0.0f);
}

// ---- spectrum ------------------------------------------------------------------------------------

TEST(MasterSpectrum, EachBandPeaksForAToneAtItsCentre) {
    for (double rate : {48000.0, 44100.0}) {
        // At 1024 points the bins are 43 to 47 Hz wide: the two lowest bands share one bin, and a
        // 100 Hz tone's window spreads into the 160 Hz band's three bins. From 160 Hz up each band wins.
        for (std::size_t band = 3; band < 15; ++band) {
            const double hz = MasterMeters::kBandCentres[band];
            SCOPED_TRACE(std::to_string(hz) + " Hz at " + std::to_string(rate));
            const auto x = sine(hz, 1024, 0.05f, rate);
            const auto bands = MasterMeters::cheapSpectrum(x.data(), x.size(), rate);
            ASSERT_EQ(bands.size(), 15u);
            EXPECT_EQ(loudestBand(bands), band);
        }
    }
}

TEST(MasterSpectrum, AOneKilohertzToneLightsItsBandAtTheLevelItsEnergyGivesAndLeavesTheRestDark) {
    // A Hann-windowed tone of amplitude A holds 3/32 (N A)^2 of squared magnitude over the half
    // spectrum (Parseval); nearly all of it falls in the 1000 Hz band (793.7 ... 1264.9 Hz).
    for (float amplitude : {0.05f, 0.01f}) {
        const auto x = sine(1000, 1024, amplitude);
        const auto bands = MasterMeters::cheapSpectrum(x.data(), x.size(), kRate);
        const double power = 4 * 3.0 / 32.0 * std::pow(1024.0 * amplitude, 2); // scale: twice the DFT
        const double expected = (10 * std::log10(power) - 48.1648 + 36) / 36;
        EXPECT_NEAR(bands[7], expected, 0.01) << amplitude;
        for (std::size_t i = 0; i < 15; ++i)
            if (i < 6 || i > 8) {
                EXPECT_EQ(bands[i], 0.0f) << "band " << i;
            }
    }
    const auto full = sine(1000, 1024, 1.0f);
    EXPECT_EQ(MasterMeters::cheapSpectrum(full.data(), full.size(), kRate)[7], 1.0f);
}

TEST(MasterSpectrum, TooFewSamplesALowRateOrSilenceGiveZeros) {
    const std::vector<float> zeros(15, 0.0f);
    const auto x = sine(1000, 2048, 0.5f);
    EXPECT_EQ(MasterMeters::cheapSpectrum(x.data(), 1023, kRate), zeros);
    EXPECT_EQ(MasterMeters::cheapSpectrum(x.data(), x.size(), 1000), zeros);
    EXPECT_EQ(MasterMeters::cheapSpectrum(nullptr, 0, kRate), zeros);
    const std::vector<float> quiet(1024, 0.0f);
    EXPECT_EQ(MasterMeters::cheapSpectrum(quiet.data(), quiet.size(), kRate), zeros);
}

TEST(MasterSpectrum, WithTheAnalyserOnTheTappedMixMovesTheBandsTowardsTheTone) {
    MeteredMix mix;
    mix.meters->setRtaEnabled(true);
    const auto tone = sine(1000, 48000, 0.05f);
    mix.play({tone, tone});
    mix.tick();
    const auto target = MasterMeters::cheapSpectrum(tone.data(), 1024, kRate);
    auto spectrum = mix.meters->spectrum();
    EXPECT_EQ(mix.spectrumSignals, 1);
    EXPECT_NEAR(spectrum[7], 0.14f * target[7], 1e-3); // a rise moves 14 % of the way per tick
    for (int i = 0; i < 30; ++i)
        mix.tick();
    spectrum = mix.meters->spectrum();
    EXPECT_EQ(loudestBand(spectrum), 7u);
    EXPECT_NEAR(spectrum[7], target[7], 0.02);
    EXPECT_EQ(spectrum[0], 0.0f);
    EXPECT_EQ(spectrum[14], 0.0f);

    // Off: a block not yet taken is dropped and the bands fall to zeros at the next tick.
    mix.h.render(4);
    mix.h.engine->drainNotifications();
    mix.meters->setRtaEnabled(false);
    mix.meters->flushMeters();
    EXPECT_EQ(mix.meters->spectrum(), std::vector<float>(15, 0.0f));
    mix.meters->setRtaEnabled(true);
    const int before = mix.spectrumSignals;
    mix.meters->flushMeters(); // no block arrived since: nothing to analyse
    EXPECT_EQ(mix.meters->spectrum(), std::vector<float>(15, 0.0f));
    EXPECT_EQ(mix.spectrumSignals, before);
}

TEST(MasterSpectrum, AShortTapBufferUpdatesTheLevelsButNeverTheSpectrum) {
    MasterMeters meters;
    meters.setRtaEnabled(true);
    const auto tone = sine(1000, 512, 0.5f);
    meters.meterMail()->tap(*audio::test::makeBuffer({tone, tone}));
    meters.flushMeters();
    EXPECT_GT(meters.levelL(), 0.8f);
    EXPECT_EQ(meters.spectrum(), std::vector<float>(15, 0.0f));
}

// The tap's handler holds the mailbox, never the meters: the meters can go while the tap still delivers
// on its own thread. Installing again replaces the tap instead of adding a second one.
TEST(MasterMeterTap, TheTapHoldsTheMailboxNotTheMetersAndReinstallingReplacesIt) {
    MeteredMix mix;
    mix.meters->installMeter(*mix.h.engine->mainMixerNode()); // again, as after a layout rebuild
    mix.h.engine->drainNotifications();                       // frees the tap it replaced
    const std::weak_ptr<CueMeterMail> mail = mix.meters->meterMail();
    EXPECT_EQ(mail.use_count(), 2) << "the meters and exactly one tap hold the mailbox";
    mix.play({sine(750, 1024, 0.5f), sine(750, 1024, 0.5f)});
    mix.tick();
    EXPECT_EQ(mix.levelSignals, 1);
    EXPECT_NEAR(mix.meters->levelL(), MasterMeters::norm(0.5f / std::sqrt(2.0f)), 1e-3f);

    mix.meters.reset();
    ASSERT_EQ(mail.use_count(), 1) << "the tap alone holds the mailbox now";
    mix.play({sine(750, 48000, 0.1f), sine(750, 48000, 0.1f)});
    mix.h.render(8);
    mix.h.engine->drainNotifications(); // the tap still delivers, into its own mailbox
    const auto delivered = mail.lock()->take();
    EXPECT_NEAR(delivered.rmsL, 0.1f / std::sqrt(2.0f), 1e-3f);
    EXPECT_NEAR(delivered.rmsR, 0.1f / std::sqrt(2.0f), 1e-3f);

    mix.h.engine->mainMixerNode()->removeTap();
    mix.h.engine->drainNotifications();
    EXPECT_TRUE(mail.expired()) << "the removed tap let go of the mailbox";
}

} // namespace
} // namespace qv
