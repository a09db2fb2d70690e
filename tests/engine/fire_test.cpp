// Firing pads and listening to what reaches the device: first sample, marks, loops, fades, ducking,
// cross-fades, quantized starts, stops, and the cache, decode and streaming paths.
#include <QCoreApplication>

#include "EngineRig.h"

namespace qv::test {
namespace {

// Fires and waits until the voice has started (a first fire decodes on the cache queue).
void fire(EngineRig& rig, const SoundButton& b, bool multiPlay = false) {
    rig.engine->play(b, multiPlay);
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(b.id); })) << b.title;
}

// Mean absolute level over the 10 ms window starting at `seconds`.
double levelAt(const std::vector<float>& v, double seconds) {
    const auto from = std::size_t(seconds * kRate);
    double s = 0;
    for (std::size_t i = from; i < from + 480 && i < v.size(); ++i)
        s += std::fabs(v[i]);
    return s / 480;
}

struct FireTest : ::testing::Test {
    void SetUp() override { unity(*rig.engine); }
    std::string file(const std::string& name, const std::vector<std::vector<float>>& planes, int rate = kRate) {
        const std::string path = fixture(dir, name);
        writeWav(path, planes, rate);
        return path;
    }
    TempFolder dir;
    EngineRig rig;
};

TEST_F(FireTest, ACachedPadSoundsFromTheNextBlockAtItsLevelAndTheFirstFireDecodesOnce) {
    const auto b = pad(file("tone.wav", constant(0.5f, kRate)));
    rig.engine->play(b, false);
    EXPECT_FALSE(rig.engine->isButtonPlaying(b.id)); // decoding on the cache queue
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(b.id); }));
    EXPECT_EQ(rig.engine->decodedAudioCache().size(), 1u);
    rig.advance(0.1);
    EXPECT_EQ(firstAbove(rig.channel(0)), 0);
    EXPECT_FLOAT_EQ(rig.channel(0)[1000], 0.5f);
    EXPECT_FLOAT_EQ(rig.channel(1)[1000], 0.5f);

    // Second fire: a cache hit starts synchronously, on the first frame of the next block.
    rig.engine->hardStop(*rig.engine->bSlots()[0], false);
    rig.advance(0.05);
    const std::int64_t fireFrame = rig.captured();
    rig.engine->play(b, false);
    EXPECT_TRUE(rig.engine->isButtonPlaying(b.id));
    rig.advance(0.05);
    EXPECT_EQ(firstAbove(rig.channel(0), 1e-6f, std::size_t(fireFrame)), fireFrame);
    EXPECT_EQ(rig.engine->decodedAudioCache().size(), 1u);
}

TEST_F(FireTest, MarksPlayExactlyTheRangeAndTheVoiceEndsWithIt) {
    // Ten 100 ms steps at levels 0.1 ... 1.0.
    std::vector<float> steps(kRate);
    for (std::size_t i = 0; i < steps.size(); ++i)
        steps[i] = 0.1f * float(i / 4800 + 1);
    auto b = pad(file("steps.wav", {steps, steps}));
    b.markIn = 0.3;
    b.markOut = 0.5;
    int ended = 0;
    rig.engine->play(b, false, std::nullopt, std::nullopt, [&](const Uuid& id) {
        EXPECT_EQ(id, b.id);
        ++ended;
    });
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(b.id); }));
    EXPECT_DOUBLE_EQ(rig.engine->total(b.id), 0.2);
    rig.advance(0.4);
    const auto out = rig.channel(0);
    std::size_t sounding = 0;
    for (float v : out)
        sounding += v != 0.0f ? 1 : 0;
    EXPECT_EQ(sounding, 9600u); // exactly 0.2 s
    EXPECT_FLOAT_EQ(out[0], 0.4f);
    EXPECT_FLOAT_EQ(out[9599], 0.5f);
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(rig.engine->isButtonPlaying(b.id));
    EXPECT_TRUE(rig.engine->voices().empty());
}

// Voices of one cached file play their own marks from the cache's buffer itself (no copy per voice),
// and a voice whose audio is enveloped changes its own copy, never the buffer the others play.
TEST_F(FireTest, VoicesOfACachedFileShareItsBufferAndAnEnvelopeLeavesItUntouched) {
    // Ten 100 ms steps at levels 0.05 ... 0.5.
    std::vector<float> steps(kRate);
    for (std::size_t i = 0; i < steps.size(); ++i)
        steps[i] = 0.05f * float(i / 4800 + 1);
    const auto path = file("steps.wav", {steps, steps});
    rig.engine->prefetch({path});
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->bufferIfCached(path).has_value(); }));
    // The prefetch's job and its result's watcher let go of their copies first: a job behind it on the
    // serial queue has run, and the watcher's deferred delete is done.
    bool behind = false;
    rig.engine->decodedAudioCache().run([] {}, nullptr, [&behind] { behind = true; });
    ASSERT_TRUE(rig.waitFor([&] { return behind; }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const auto cached = rig.engine->bufferIfCached(path);
    const long holders = cached->buffer.use_count();

    auto a = pad(path, "A");
    a.markIn = 0.3;
    a.markOut = 0.5;
    auto b = pad(path, "B");
    b.markIn = 0.6;
    b.markOut = 0.7;
    auto faded = pad(path, "Faded");
    faded.effects.volumeEnvelope = std::vector<EnvelopePoint>{{Uuid::random(), 0.0, 0.0}, {Uuid::random(), 1.0, 0.0}};
    rig.engine->play(a, true);
    rig.engine->play(b, true);
    rig.engine->play(faded, true);
    // A and B hold the cached buffer (their players, and their voices for a change of rate or pitch); Faded
    // its own copy.
    EXPECT_EQ(cached->buffer.use_count(), holders + 4);
    rig.advance(0.3);
    const auto out = rig.channel(0);
    EXPECT_NEAR(out[100], 0.2f + 0.35f, 1e-6f);
    EXPECT_NEAR(out[4799], 0.2f + 0.35f, 1e-6f);
    EXPECT_NEAR(out[4800], 0.25f, 1e-6f);
    EXPECT_NEAR(out[9599], 0.25f, 1e-6f);
    EXPECT_LT(peakOf(out, 9600), 1e-6f); // the silenced voice adds nothing
    const float* kept = cached->buffer->floatChannelData()[0];
    for (std::size_t i = 0; i < steps.size(); i += 97)
        ASSERT_EQ(kept[i], steps[i]) << i;
}

TEST_F(FireTest, ALoopRepeatsWithoutEndAndNeverReportsEnded) {
    std::vector<float> ramp(4800);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i + 1) / 4800.0f;
    auto b = pad(file("loop.wav", {ramp, ramp}));
    b.loop = true;
    int ended = 0;
    rig.engine->play(b, false, std::nullopt, std::nullopt, [&](const Uuid&) { ++ended; });
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(b.id); }));
    rig.advance(1.0);
    const auto out = rig.channel(0);
    for (std::size_t i = 0; i < 48000; ++i)
        ASSERT_FLOAT_EQ(out[i], ramp[i % ramp.size()]) << i;
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(rig.engine->isButtonPlaying(b.id));
    EXPECT_TRUE(rig.engine->voices().at(0).isLooping);
    EXPECT_NEAR(rig.engine->displayElapsed(b.id), std::fmod(rig.engine->elapsed(b.id), 0.1), 1e-9);
}

TEST_F(FireTest, FadeInAndFadeOutFollowTheirStepCurvesOnTheRenderedSignal) {
    auto b = pad(file("long.wav", constant(0.5f, kRate)));
    b.effects.fadeIn = 0.16; // 16 steps of 10 ms
    b.effects.fadeOut = 0.4; // 20 steps of 20 ms, from 0.6 s
    fire(rig, b);
    EXPECT_TRUE(rig.engine->voices().at(0).fadingIn);
    rig.advance(1.2);
    const auto out = rig.channel(0);
    // Fade-in: rising, about half way at 80 ms, full after 160 ms.
    EXPECT_LT(levelAt(out, 0.0), 0.05);
    EXPECT_NEAR(levelAt(out, 0.08), 0.25, 0.04);
    EXPECT_NEAR(levelAt(out, 0.2), 0.5, 1e-6);
    for (std::size_t i = 1; i < std::size_t(0.2 * kRate); ++i)
        ASSERT_GE(out[i] + 1e-6f, out[i - 1]) << i;
    // Fade-out: full until 0.6 s, half way at 0.8 s, silent by 1.0 s, never rising.
    EXPECT_NEAR(levelAt(out, 0.55), 0.5, 1e-6);
    EXPECT_NEAR(levelAt(out, 0.8), 0.25, 0.04);
    for (std::size_t i = std::size_t(0.6 * kRate); i < out.size(); ++i)
        ASSERT_LE(out[i], out[i - 1] + 1e-6f) << i;
    EXPECT_EQ(peakOf(out, std::size_t(1.01 * kRate)), 0.0f);
    EXPECT_EQ(rig.busyCount(), 0);
}

TEST_F(FireTest, APausedVoiceFadesOutAtTheEndOfItsAudioNotOfTheClock) {
    auto b = pad(file("one-second.wav", constant(0.5f, kRate)));
    b.effects.fadeOut = 0.2; // from 0.8 s of its audio
    int ended = 0;
    rig.engine->play(b, false, std::nullopt, std::nullopt, [&](const Uuid&) { ++ended; });
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(b.id); }));
    rig.advance(0.3);
    applyTransport(*rig.engine, [](EngineTransport& t) { t.paused = true; });
    rig.advance(1.0); // past its nominal end
    EXPECT_TRUE(rig.engine->isButtonPlaying(b.id));
    EXPECT_EQ(ended, 0);
    applyTransport(*rig.engine, [](EngineTransport& t) { t.paused = false; });
    rig.advance(1.0);
    const auto out = rig.channel(0);
    const double resumed = 1.3; // 0.3 s of its audio played before the pause
    EXPECT_NEAR(levelAt(out, 0.1), 0.5, 1e-6);
    EXPECT_EQ(peakOf(out, std::size_t(0.31 * kRate), std::size_t(resumed * kRate)), 0.0f);
    EXPECT_NEAR(levelAt(out, resumed + 0.45), 0.5, 1e-6); // 0.75 s of its audio: not fading yet
    EXPECT_NEAR(levelAt(out, resumed + 0.6), 0.25, 0.05); // half way through its fade
    EXPECT_EQ(peakOf(out, std::size_t((resumed + 0.71) * kRate)), 0.0f);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(rig.busyCount(), 0);
}

TEST_F(FireTest, DuckingLowersEveryVoiceToItsResidualAndReleasesBack) {
    const auto global = pad(file("a.wav", {std::vector<float>(2 * kRate, 0.5f), std::vector<float>(2 * kRate, 0.0f)}));
    auto own = pad(file("b.wav", {std::vector<float>(2 * kRate, 0.0f), std::vector<float>(2 * kRate, 0.5f)}));
    own.effects.duckOn = true;
    own.effects.duck = 0.2f;
    fire(rig, global, true);
    fire(rig, own, true);
    rig.advance(0.1);
    applyTransport(*rig.engine, [](EngineTransport& t) { t.ducking = true; });
    rig.advance(0.2);
    applyTransport(*rig.engine, [](EngineTransport& t) { t.ducking = false; });
    rig.advance(0.2);
    const auto left = rig.channel(0), right = rig.channel(1);
    EXPECT_NEAR(levelAt(left, 0.05), 0.5, 1e-6);
    EXPECT_NEAR(levelAt(left, 0.2), 0.5 * 0.35, 1e-6); // global residual
    EXPECT_NEAR(levelAt(right, 0.2), 0.5 * 0.2, 1e-6); // the cue's own residual
    EXPECT_NEAR(levelAt(left, 0.4), 0.5, 1e-6);
    EXPECT_NEAR(levelAt(right, 0.4), 0.5, 1e-6);
}

TEST_F(FireTest, ACrossFadeOverlapsTheOutgoingFadeWithTheIncomingVoice) {
    const auto a = pad(file("a.wav", {std::vector<float>(2 * kRate, 0.5f), std::vector<float>(2 * kRate, 0.0f)}), "A");
    const auto b = pad(file("b.wav", {std::vector<float>(2 * kRate, 0.0f), std::vector<float>(2 * kRate, 0.5f)}), "B");
    fire(rig, b); // decode both once, then start over from the cache
    fire(rig, a);
    rig.advance(0.1);
    applyTransport(*rig.engine, [](EngineTransport& t) {
        t.crossFade = true;
        t.fadeOutDefault = 0.4;
    });
    rig.hardware->clearCapture();
    rig.engine->play(b, false);
    EXPECT_TRUE(rig.engine->isButtonPlaying(a.id)); // fading, still listed
    rig.advance(0.6);
    const auto left = rig.channel(0), right = rig.channel(1);
    EXPECT_NEAR(levelAt(right, 0.01), 0.5, 1e-6); // B at full level at once
    EXPECT_GT(levelAt(left, 0.1), 0.3);           // A still sounding under it
    EXPECT_NEAR(levelAt(left, 0.2), 0.25, 0.04);  // half way through its fade
    EXPECT_EQ(peakOf(left, std::size_t(0.42 * kRate)), 0.0f);
    EXPECT_FALSE(rig.engine->isButtonPlaying(a.id));
    EXPECT_TRUE(rig.engine->isButtonPlaying(b.id));
}

TEST_F(FireTest, AQuantizedMultiPlayStartLandsOnTheBeatGridOfTheOldestVoice) {
    const std::vector<float> silent(2 * kRate, 0.0f);
    // A (the oldest) on the left; C, off A's grid, and B on the right at levels that tell them apart.
    const auto a = pad(file("a.wav", {std::vector<float>(2 * kRate, 0.5f), silent}), "A");
    const auto c = pad(file("c.wav", {silent, std::vector<float>(2 * kRate, 0.25f)}), "C");
    const auto b = pad(file("b.wav", {silent, std::vector<float>(2 * kRate, 0.5f)}), "B");
    fire(rig, b); // cache all three; each single play stops the one before
    fire(rig, c);
    fire(rig, a);
    rig.advance(0.3);
    fire(rig, c, true); // unquantized: from the next block, 0.3 s in
    applyTransport(*rig.engine, [](EngineTransport& t) {
        t.quantizeStack = true;
        t.quantizeBPM = 120;
        t.quantizeBeats = 1; // a 0.5 s grid
    });
    rig.advance(0.1);
    // Measured at the start of the last block rendered: each advance ends in a short block (0.1 s is 18
    // whole blocks and 192 frames), so the last one starts at 0.4 s less 192 frames.
    EXPECT_NEAR(rig.engine->peekQuantizeDelay(), 0.5 - (0.4 * kRate - 192) / kRate, 1e-9);
    rig.engine->play(b, true);
    rig.advance(0.5);

    const auto left = rig.channel(0), right = rig.channel(1);
    const long aStart = firstAbove(left);
    const long cStart = firstAbove(right);
    const long bStart = firstAbove(right, 0.3f); // B's 0.5 over C's 0.25
    ASSERT_EQ(aStart, 0);
    ASSERT_EQ(cStart, 14400);
    EXPECT_EQ(bStart, aStart + 24000) << "one beat after the oldest voice, not on the grid of " << cStart;
    EXPECT_NEAR(right[std::size_t(bStart)], 0.75f, 1e-6);
    // B's readout follows what the device has played of it (to the block the readout is taken at).
    EXPECT_NEAR(rig.engine->elapsed(b.id), double(rig.captured() - bStart) / kRate, 256.0 / kRate);
}

TEST_F(FireTest, HardStopSilencesFromTheNextBlockAndStopFreesTheSlot) {
    const auto b = pad(file("a.wav", constant(0.5f, 2 * kRate)));
    fire(rig, b);
    rig.advance(0.1);
    const std::int64_t stopFrame = rig.captured();
    rig.engine->hardStop(*rig.engine->bSlots()[0], false);
    EXPECT_TRUE(rig.engine->voices().empty());
    rig.advance(0.1);
    EXPECT_EQ(peakOf(rig.channel(0), std::size_t(stopFrame)), 0.0f);
    EXPECT_EQ(rig.busyCount(), 0);
}

TEST_F(FireTest, ALongFileStreamsUncachedAndItsPlayheadRunsAtTheEngineRate) {
    // 46 s at 8 kHz, mono: over the streaming threshold; the player converts it to the engine's rate.
    const auto b = pad(file("long.wav", {std::vector<float>(46 * 8000, 0.25f)}, 8000));
    rig.engine->play(b, false);
    EXPECT_FALSE(rig.engine->isButtonPlaying(b.id)); // opened and read ahead on the cache queue
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(b.id); }));
    EXPECT_EQ(rig.engine->decodedAudioCache().size(), 0u);
    EXPECT_FALSE(rig.engine->lastFireNote().has_value());
    EXPECT_TRUE(rig.engine->bSlots()[0]->retainedFile != nullptr);
    rig.advance(1.0);
    EXPECT_NEAR(rig.engine->elapsed(b.id), 1.0, 0.02);
    EXPECT_NEAR(rig.engine->playheadProgress(b.id), 1.0 / 46, 0.001);
    EXPECT_NEAR(levelAt(rig.channel(0), 0.5), 0.25, 1e-3);
    EXPECT_NEAR(levelAt(rig.channel(1), 0.5), 0.25, 1e-3);
}

TEST_F(FireTest, AStreamedLoopReArmsItsMarkedRangeWithoutAGap) {
    std::vector<float> steps(50 * 8000);
    for (std::size_t i = 0; i < steps.size(); ++i)
        steps[i] = 0.01f * float(i / 8000 + 1); // one level per second
    auto b = pad(file("long.wav", {steps}, 8000));
    b.markIn = 10;
    b.markOut = 10.5;
    b.loop = true;
    fire(rig, b);
    rig.advance(2.0);
    const auto out = rig.channel(0);
    for (std::size_t i = 0; i < std::size_t(1.9 * kRate); ++i)
        ASSERT_NEAR(out[i], 0.11f, 1e-4) << i; // the 10 s step, over and over
    EXPECT_TRUE(rig.engine->isButtonPlaying(b.id));
    rig.engine->hardStop(*rig.engine->bSlots()[0], false);
    rig.advance(0.2); // completions after the stop re-arm nothing
    EXPECT_EQ(peakOf(rig.channel(0), std::size_t(2.01 * kRate)), 0.0f);
}

TEST_F(FireTest, AStreamedFileOfDigitalSilenceWarnsAndStillPlays) {
    const auto b = pad(file("silent.wav", {std::vector<float>(46 * 8000, 0.0f)}, 8000));
    fire(rig, b);
    ASSERT_TRUE(rig.engine->lastFireNote().has_value());
    EXPECT_NE(rig.engine->lastFireNote()->find("digital silence"), std::string::npos);
}

TEST_F(FireTest, AnEnvelopeIsRenderedIntoTheVoiceAndTheLimiterHoldsItsCeiling) {
    auto b = pad(file("env.wav", constant(0.5f, kRate)));
    b.effects.volumeEnvelope = std::vector<EnvelopePoint>{{Uuid::random(), 0.0, 1.0}, {Uuid::random(), 0.5, 0.0}};
    fire(rig, b);
    rig.advance(0.6);
    const auto out = rig.channel(0);
    EXPECT_NEAR(out[0], 0.5f, 1e-4);
    EXPECT_NEAR(out[std::size_t(0.25 * kRate)], 0.25f, 1e-3);
    EXPECT_LT(peakOf(out, std::size_t(0.5 * kRate)), 1e-3f);

    auto loud = pad(file("loud.wav", sineWave(440, kRate, kRate, 1.0f)), "Loud");
    loud.effects.limiterOn = true;
    loud.effects.limiterThreshold = -6;
    loud.effects.limiterCeiling = -6;
    rig.hardware->clearCapture();
    fire(rig, loud);
    rig.advance(0.5);
    const float ceiling = std::pow(10.0f, -6.0f / 20.0f);
    for (int c = 0; c < 2; ++c) {
        const auto ch = rig.channel(c);
        EXPECT_LE(peakOf(ch), ceiling + 1e-3f);
        EXPECT_GT(peakOf(ch), 0.8f * ceiling); // limited, not silenced
    }
}

} // namespace
} // namespace qv::test
