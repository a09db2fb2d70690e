// The output's rate changes while voices sound (the device set to another rate; the stream is opened
// again at it): each voice goes on where it was, at its speed, in its fade and towards its end fade, as
// the device hears it on the manual clock.
#include "EngineRig.h"

#include <cmath>

#include "platform/core/DetachedPool.h"

namespace qv::test {
namespace {

constexpr double kOtherRate = 44100;
// A voice comes in again over a moment once it goes on: levels are read after it.
constexpr double kComeIn = 0.15;

/// A second of a rise from 0 to 0.8 on both channels: its level tells where in it a voice is.
std::vector<std::vector<float>> rise(std::size_t frames) {
    std::vector<float> r(frames);
    for (std::size_t i = 0; i < frames; ++i)
        r[i] = 0.8f * float(i) / float(frames);
    return {r, r};
}

struct CarryRig : EngineRig {
    CarryRig() { unity(*engine); }
    /// A pad playing a file of `audio` (at kRate).
    SoundButton padOf(const std::string& name, const std::vector<std::vector<float>>& audio) {
        const auto path = fixture(dir, name);
        writeWav(path, audio, kRate);
        return pad(path);
    }
    /// Fires `b` (with `endFade` seconds of end fade and its ended action) and waits until it sounds.
    void fire(const SoundButton& b, std::optional<double> endFade = std::nullopt,
              EngineFiring::EndedAction ended = {}) {
        engine->play(b, true, std::nullopt, endFade, std::move(ended));
        ASSERT_TRUE(waitFor([&] { return engine->isButtonPlaying(b.id); }));
    }
    /// The device at kOtherRate: the engine's voices are carried over, their audio made for it on a
    /// worker (waited for here, with the clock standing, so the test's timing is the engine's alone).
    void switchRate() {
        ASSERT_TRUE(engine->setDeviceSampleRate(kOtherRate, device));
        ASSERT_DOUBLE_EQ(engine->broadcast().sampleRate(), kOtherRate);
        deviceRate = kOtherRate;
        settle();
        detachedPool().waitForDone(20000);
        settle();
        hardware->clearCapture();
    }
    /// Channel 0 at `seconds` after the last clear.
    float at(double seconds) const { return channel(0).at(std::size_t(std::llround(seconds * deviceRate))); }
    /// Peak of channel 0 over [from, to) seconds after the last clear.
    float peak(double from, double to) const {
        return peakOf(channel(0), std::size_t(from * deviceRate), std::size_t(to * deviceRate));
    }
    std::optional<EngineFiring::VoiceInfo> only() const {
        if (engine->voices().size() != 1) return std::nullopt;
        return engine->voices().front();
    }

    TempFolder dir;
};

// A looping bed goes on from its place in the loop (not from the top of it), at its speed, and the voice
// stays the same voice throughout: its pad never reads as stopped. Decoded and streamed alike.
TEST(EngineRateCarry, ALoopGoesOnFromItsPlaceInTheLoopAtItsSpeed) {
    for (const bool streamed : {false, true}) {
        SCOPED_TRACE(streamed ? "streamed" : "decoded");
        CarryRig rig;
        // A streamed bed loops one second of a file over the streaming threshold.
        const double from = streamed ? AudioEngine::kStreamThresholdSeconds / 2 : 0;
        auto audio = rise(std::size_t(kRate));
        if (streamed) {
            const auto frames = std::size_t((AudioEngine::kStreamThresholdSeconds + 1) * kRate);
            auto file = constant(0.0f, frames);
            for (int c = 0; c < 2; ++c)
                std::copy(audio[c].begin(), audio[c].end(), file[c].begin() + std::ptrdiff_t(from * kRate));
            audio = std::move(file);
        }
        SoundButton bed = rig.padOf("bed.wav", audio);
        bed.loop = true;
        bed.markIn = from;
        bed.markOut = from + 1;
        rig.fire(bed);
        if (HasFatalFailure()) return;
        rig.advance(1.3); // 0.3 s into its second pass
        const auto before = rig.only();
        ASSERT_TRUE(before);

        rig.switchRate();
        EXPECT_TRUE(rig.engine->isButtonPlaying(bed.id));
        ASSERT_TRUE(rig.only());
        EXPECT_EQ(rig.only()->voice, before->voice) << "the voice was stopped and fired again";
        EXPECT_EQ(rig.only()->id, before->id);
        rig.advance(0.5);
        // From 0.3 s of the loop on: 0.5 and 0.6 s of it 0.2 and 0.3 s later, its rise 0.08 a tenth.
        EXPECT_NEAR(rig.at(0.2), 0.8f * 0.5f, 0.01f);
        EXPECT_NEAR(rig.at(0.3) - rig.at(0.2), 0.08f, 0.002f);
        EXPECT_NEAR(rig.at(0.45), 0.8f * 0.75f, 0.01f);
        EXPECT_EQ(rig.only()->voice, before->voice);
    }
}

// A pad fading out when the rate changes goes on fading, from the level it had, to its end there.
TEST(EngineRateCarry, AFadeGoesOnToItsEnd) {
    CarryRig rig;
    const SoundButton b = rig.padOf("pad.wav", constant(0.5f, std::size_t(4 * kRate)));
    rig.fire(b);
    if (HasFatalFailure()) return;
    rig.advance(1.0);
    rig.engine->fadeOut(rig.only()->id, 2.0); // 20 steps of 0.1 s
    rig.advance(0.5);

    rig.switchRate();
    EXPECT_TRUE(rig.engine->isButtonPlaying(b.id)) << "the fading pad stopped dead";
    rig.advance(0.5);
    // Its steps go on where they were: 9 of them by 1.92 s from the fade's start, 18 by 2.82 s.
    EXPECT_NEAR(rig.peak(0.42, 0.48), 0.5f * (1 - 9 / 20.0f), 0.02f);
    rig.advance(1.2);
    EXPECT_NEAR(rig.peak(1.32, 1.38), 0.5f * (1 - 18 / 20.0f), 0.02f);
    EXPECT_FALSE(rig.engine->isButtonPlaying(b.id)) << "the fade did not end the pad";
    EXPECT_LT(rig.peak(1.55, 1.7), 1e-6f);
}

// A pad fired with an end fade keeps it: at the same time from its end it fades out, and it ends there
// (once, with its ended action).
TEST(EngineRateCarry, AnEndFadeStaysWhereItWasToCome) {
    CarryRig rig;
    const SoundButton b = rig.padOf("pad.wav", constant(0.5f, std::size_t(3 * kRate)));
    int ended = 0;
    rig.fire(b, 1.0, [&](const Uuid&) { ++ended; });
    if (HasFatalFailure()) return;
    rig.advance(1.0);

    rig.switchRate();
    rig.advance(0.8); // 1.8 s of it: not fading yet
    EXPECT_NEAR(rig.peak(kComeIn, 0.8), 0.5f, 0.01f);
    rig.advance(0.7); // 2.5 s: half-way through the end fade
    EXPECT_NEAR(rig.peak(1.46, 1.5), 0.5f * (1 - 9 / 20.0f), 0.03f) << "the end fade was dropped";
    EXPECT_EQ(ended, 1);
    rig.advance(0.7);
    EXPECT_FALSE(rig.engine->isButtonPlaying(b.id));
    EXPECT_LT(rig.peak(2.1, 2.2), 1e-6f);
    EXPECT_EQ(ended, 1);
}

// A pad played an octave up goes on at its pitch, at the new rate, and ends where it was to end.
TEST(EngineRateCarry, AShiftedVoiceGoesOnAtItsPitchAndEndsOnTime) {
    CarryRig rig;
    SoundButton b = rig.padOf("tone.wav", sineWave(500, std::size_t(2 * kRate), kRate, 0.5f));
    b.effects.pitchOn = true;
    b.effects.pitchSemitones = 12;
    rig.fire(b);
    if (HasFatalFailure()) return;
    rig.advance(0.5);

    rig.switchRate();
    rig.advance(0.6);
    // Upward zero crossings over [0.2, 0.5) s: cycles a second.
    const auto left = rig.channel(0);
    int crossings = 0;
    for (auto i = std::size_t(0.2 * kOtherRate); i < std::size_t(0.5 * kOtherRate); ++i)
        crossings += left[i - 1] < 0 && left[i] >= 0 ? 1 : 0;
    EXPECT_NEAR(crossings / 0.3, 1000.0, 10.0);
    EXPECT_GT(rig.peak(0.2, 0.5), 0.3f);
    rig.advance(0.8); // 1.4 s after the switch, 1.9 s of the pad
    EXPECT_TRUE(rig.engine->isButtonPlaying(b.id)) << "it ended early";
    rig.advance(0.4);
    EXPECT_FALSE(rig.engine->isButtonPlaying(b.id)) << "it did not end on time";
}

} // namespace
} // namespace qv::test
