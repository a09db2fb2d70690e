// Voices with a rate and a pitch, heard on the device: the device thread never runs the time-stretcher
// (their audio is rendered ahead on the cache queue, or shifted half a second ahead by the stream
// reader), they sound at the pitch and for the length their cue asks, and a change of rate or pitch
// while they play is heard within 50 ms, counted in frames of the dummy device's manual clock.
#include "EngineRig.h"

#include "platform/audio/OfflineStretch.h"
#include "platform/audio/TimePitch.h"
#include "platform/audio/TimePitchStream.h"

namespace qv::test {
namespace {

constexpr double kToneHz = 500;

/// Frequency over v[from, to) from its rising zero crossings.
double toneHz(const std::vector<float>& v, std::size_t from, std::size_t to) {
    double first = -1, last = -1;
    int count = 0;
    for (std::size_t n = from + 1; n < std::min(to, v.size()); ++n)
        if (v[n - 1] < 0 && v[n] >= 0) {
            const double at = double(n - 1) + v[n - 1] / double(v[n - 1] - v[n]);
            if (first < 0) first = at;
            last = at;
            ++count;
        }
    return count < 2 ? 0 : (count - 1) * kRate / (last - first);
}

/// The first frame from `from` on after which the tone stays at `hz` (within 2 %) for 20 ms: where the
/// new pitch has taken over. -1 when it never does.
long pitchReached(const std::vector<float>& v, double hz, std::size_t from) {
    const std::size_t window = 240; // 5 ms
    for (std::size_t n = from; n + 4 * window <= v.size(); n += 24) {
        bool steady = true;
        for (std::size_t w = 0; w < 4 && steady; ++w)
            steady = std::fabs(toneHz(v, n + w * window, n + (w + 1) * window) / hz - 1) < 0.02;
        if (steady) return long(n);
    }
    return -1;
}

struct TimePitchVoice : ::testing::Test {
    TimePitchVoice() {
        unity(*rig.engine);
        writeWav(tonePath, sineWave(kToneHz, 2 * kRate, kRate, 0.5f), kRate);
    }
    /// A pad at rate 0.8, three semitones up.
    SoundButton shiftedPad() const {
        auto b = pad(tonePath);
        b.effects.tempoOn = b.effects.pitchOn = true;
        b.effects.tempo = 0.8f;
        b.effects.pitchSemitones = 3;
        return b;
    }
    bool settleCache() {
        return rig.waitFor([&] { return rig.engine->decodedAudioCache().pendingWork() == 0; });
    }
    /// House voices that play audio rendered ahead (a long file's: its segments).
    int voicesRenderedAhead() const {
        int n = 0;
        for (const auto& slot : rig.engine->bSlots())
            n += slot->busy && slot->rendered;
        return n;
    }
    /// Plays on a second at a time, the rendering keeping up, until no voice sounds (a minute at most).
    bool playToTheEnd() {
        for (int step = 0; step < 60; ++step) {
            rig.advance(1.0);
            if (!settleCache()) return false;
            if (rig.engine->voices().empty()) return true;
        }
        return false;
    }

    TempFolder dir;
    std::string tonePath = fixture(dir, "tone.wav");
    EngineRig rig;
};

// First fired before its rendering ahead is done, the pad plays a stream the reader shifts; fired again
// once it is done, the rendering plays as a plain voice from the next block. Either way the device
// thread never calls the stretcher, and the voice is three semitones up and ends after 2 s / 0.8.
TEST_F(TimePitchVoice, TheDeviceThreadPlaysATimePitchVoiceWithoutCallingTheStretcher) {
    const auto b = shiftedPad();
    const double wantHz = kToneHz * std::exp2(3.0 / 12.0);
    rig.engine->prefetch({tonePath}); // decoded, but nothing rendered ahead: the fire asks for it
    ASSERT_TRUE(settleCache());
    for (const bool renderedAhead : {false, true}) {
        SCOPED_TRACE(renderedAhead ? "rendered ahead" : "shifted as it plays");
        EXPECT_EQ(rig.engine->decodedAudioCache().shifted(tonePath, engine::shiftFor(b.effects)) != nullptr,
                  renderedAhead);
        const auto callsBefore = audio::TimePitch::renderThreadCalls();
        rig.pumpFrames(kBlock / 2 + 7); // fired inside a block
        rig.hardware->clearCapture();
        bool ended = false;
        rig.engine->play(b, false, std::nullopt, std::nullopt, [&](const Uuid&) { ended = true; });
        ASSERT_TRUE(rig.engine->isButtonPlaying(b.id)) << "started within the call, from the cache";
        rig.advance(2.4);
        EXPECT_FALSE(ended) << "2 s at 0.8 lasts 2.5 s";
        rig.advance(0.2);
        EXPECT_TRUE(ended);
        EXPECT_FALSE(rig.engine->isButtonPlaying(b.id));
        const auto out = rig.channel(0);
        const long first = firstAbove(out);
        ASSERT_GE(first, 0);
        EXPECT_LT(first, kBlock) << "the first sample is in the next block";
        EXPECT_NEAR(toneHz(out, kRate / 2, 2 * kRate), wantHz, wantHz * 0.002);
        EXPECT_NEAR(rmsOf(out, kRate / 2, 2 * kRate), 0.5 / std::sqrt(2.0), 0.03);
        const long last = [&] {
            for (long i = long(out.size()) - 1; i >= 0; --i)
                if (std::fabs(out[std::size_t(i)]) > 1e-3f) return i;
            return -1L;
        }();
        // The length the rate gives, and the short decay of the tone's abrupt end after it.
        EXPECT_GE(double(last - first), 2.49 * kRate) << "the length the rate gives";
        EXPECT_LE(double(last - first), (2.5 + audio::OfflineStretch::kTailSeconds) * kRate);
        EXPECT_EQ(audio::TimePitch::renderThreadCalls(), callsBefore) << "the stretcher ran on the device thread";
        if (!renderedAhead) {
            ASSERT_TRUE(settleCache()); // the fire queued its rendering ahead
        }
    }
}

// A pad whose rate and pitch are switched on but left at 1 and no shift, played once or looping, runs no
// stretcher anywhere: it plays its audio as it is.
TEST_F(TimePitchVoice, ANeutralRateAndPitchRunNoStretcher) {
    for (const bool loops : {false, true}) {
        SCOPED_TRACE(loops ? "loop" : "once");
        auto b = shiftedPad();
        b.effects.tempo = 1.0f;
        b.effects.pitchSemitones = 0;
        b.loop = loops;
        rig.engine->prefetchPads({&b});
        ASSERT_TRUE(settleCache());
        const auto starts = audio::TimePitch::stretcherStarts();
        rig.hardware->clearCapture();
        rig.engine->play(b, false);
        ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(b.id); }));
        rig.advance(1.0);
        const auto out = rig.channel(0);
        EXPECT_NEAR(toneHz(out, kRate / 4, kRate), kToneHz, kToneHz * 0.002);
        EXPECT_EQ(audio::TimePitch::stretcherStarts(), starts);
        rig.engine->stopAllVoices();
        rig.advance(0.2);
    }
}

// A show's prefetch renders ahead every pad that shifts its rate or pitch, so its first fire is a plain
// voice too.
TEST_F(TimePitchVoice, APrefetchOfThePadsRendersTheirShiftsAhead) {
    const auto b = shiftedPad();
    auto plain = pad(tonePath);
    rig.engine->prefetchPads({&plain, &b});
    ASSERT_TRUE(settleCache());
    const auto shifted = rig.engine->decodedAudioCache().shifted(tonePath, engine::shiftFor(b.effects));
    ASSERT_TRUE(shifted);
    EXPECT_GE(shifted->frameLength(), std::uint32_t(std::llround(2 * kRate / 0.8)));
    EXPECT_LE(shifted->frameLength(),
              std::uint32_t(std::llround((2 + audio::OfflineStretch::kTailSeconds) * kRate / 0.8)));
    rig.engine->play(b, false);
    EXPECT_EQ(rig.engine->bSlots()[0]->source.buffer, rig.engine->bufferIfCached(tonePath)->buffer)
        << "a change later goes on from the cached audio";
}

// Changes of rate and pitch on a sounding voice, whatever it plays now (unshifted audio, audio rendered
// ahead, a stream shifted as it plays, a streamed file): the new pitch has taken over within 50 ms of
// the change, counted from the last frame the device had rendered, and the stretcher never runs there.
TEST_F(TimePitchVoice, ALiveChangeOfRateOrPitchIsHeardWithin50Milliseconds) {
    const auto longPath = fixture(dir, "long.wav");
    writeWav(longPath, sineWave(kToneHz, std::size_t((AudioEngine::kStreamThresholdSeconds + 1) * 8000), 8000, 0.5f, 1),
             8000, 16, false);
    struct Step {
        float tempo;
        float semitones;
    };
    struct Case {
        std::string name;
        std::string path;
        Step start;
        bool renderedAhead;
        std::vector<Step> changes;
    };
    const std::vector<Case> cases{
        {"unshifted, pitched up, back", tonePath, {1, 0}, false, {{1, 12}, {1, 0}}},
        {"rendered ahead, other pitches", tonePath, {0.8f, 3}, true, {{0.8f, -5}, {1.25f, 7}, {1, 0}}},
        {"shifted as it plays", tonePath, {1.5f, -12}, false, {{0.6f, 4}}},
        {"streamed file", longPath, {1, 0}, false, {{0.9f, 5}, {1.1f, -3}, {1, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = pad(c.path);
        b.loop = !c.renderedAhead; // not prefetched: shifted as it plays (a tone has no silence to move over in)
        auto set = [&](Step s) {
            b.effects.tempoOn = b.effects.pitchOn = true;
            b.effects.tempo = s.tempo;
            b.effects.pitchSemitones = s.semitones;
        };
        set(c.start);
        if (c.renderedAhead) rig.engine->prefetchPads({&b});
        ASSERT_TRUE(settleCache());
        const auto callsBefore = audio::TimePitch::renderThreadCalls();
        rig.engine->play(b, false);
        ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(b.id); }));
        rig.advance(0.3);
        for (const Step& s : c.changes) {
            SCOPED_TRACE(testing::Message() << "to rate " << s.tempo << ", " << s.semitones << " semitones");
            rig.hardware->clearCapture();
            set(s);
            rig.engine->updateEffects(b.id, b.effects);
            rig.advance(0.3);
            const double hz = kToneHz * std::exp2(s.semitones / 12.0);
            const long heard = pitchReached(rig.channel(0), hz, 0);
            ASSERT_GE(heard, 0) << "never at the new pitch";
            EXPECT_LE(heard, long(0.05 * kRate)) << heard << " frames after the change";
            EXPECT_GT(rmsOf(rig.channel(0), 0, 0.3 * kRate), 0.3) << "no gap";
        }
        EXPECT_EQ(audio::TimePitch::renderThreadCalls(), callsBefore);
        rig.engine->hardStopPool(false);
    }
}

// A loop at a rate and pitch plays its range rendered ahead and made to repeat, with no stretcher running:
// its passes follow on one another without the click and the dip of a rendered pass merely repeated (a
// pass holds no whole number of the shifted tone's cycles).
TEST_F(TimePitchVoice, AShiftedLoopRunsOnAcrossItsSeams) {
    const auto loopPath = fixture(dir, "loop.wav");
    writeWav(loopPath, sineWave(kToneHz, kRate / 4, kRate, 0.5f), kRate); // whole cycles: a seamless loop
    auto b = pad(loopPath);
    b.loop = true;
    b.effects.tempoOn = b.effects.pitchOn = true;
    b.effects.tempo = 0.8f;
    b.effects.pitchSemitones = 3;
    rig.engine->prefetchPads({&b});
    ASSERT_TRUE(settleCache());
    const auto callsBefore = audio::TimePitch::renderThreadCalls();
    const auto starts = audio::TimePitch::stretcherStarts();
    rig.engine->play(b, false);
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(b.id); }));
    EXPECT_TRUE(rig.engine->bSlots()[0]->rendered);
    rig.advance(0.1);
    rig.hardware->clearCapture();
    rig.advance(1.0); // three seams, a pass lasting 0.3125 s
    EXPECT_EQ(audio::TimePitch::stretcherStarts(), starts) << "a stretcher ran for a loop rendered ahead";
    const auto out = rig.channel(0);
    const double hz = kToneHz * std::exp2(3.0 / 12.0), steady = 0.5 / std::sqrt(2.0);
    const double smooth = 0.5 * std::pow(2 * M_PI * hz / kRate, 2); // a clean sine's largest second difference
    double worstStep = 0, quietest = 1;
    for (std::size_t n = 1; n + 1 < out.size(); ++n)
        worstStep = std::max(worstStep, std::fabs(double(out[n + 1]) - 2 * out[n] + out[n - 1]));
    for (std::size_t n = 0; n + 240 <= out.size(); n += 60)
        quietest = std::min(quietest, rmsOf(out, n, n + 240));
    EXPECT_LT(worstStep, 3 * smooth) << "a click";
    EXPECT_GT(quietest, 0.9 * steady) << "a dip";
    EXPECT_NEAR(toneHz(out, 0, out.size()), hz, hz * 0.002);
    EXPECT_EQ(audio::TimePitch::renderThreadCalls(), callsBefore);
}

/// The output frame from `from` on where the tone first holds `hz` (within 2 %) for 10 ms; -1 for never.
long toneFrom(const std::vector<float>& v, double hz, std::size_t from) {
    for (std::size_t n = from; n + 480 <= v.size(); n += 24)
        if (std::fabs(toneHz(v, n, n + 480) / hz - 1) < 0.02) return long(n);
    return -1;
}

// A rate changed half-way through keeps the voice's place in its file: the file's change of tone at 1 s is
// heard where the file's seconds played at the first rate and then at the second put it, whether the voice
// played audio rendered ahead or a stream shifted as it played.
TEST_F(TimePitchVoice, ALiveRateChangeKeepsItsPlace) {
    const auto twoTones = fixture(dir, "two-tones.wav");
    auto planes = sineWave(kToneHz, kRate, kRate, 0.5f);
    const auto high = sineWave(800, kRate, kRate, 0.5f);
    for (int c = 0; c < 2; ++c)
        planes[std::size_t(c)].insert(planes[std::size_t(c)].end(), high[std::size_t(c)].begin(),
                                      high[std::size_t(c)].end());
    writeWav(twoTones, planes, kRate);
    for (const bool renderedAhead : {true, false}) {
        SCOPED_TRACE(renderedAhead ? "rendered ahead" : "shifted as it plays");
        auto b = pad(twoTones);
        b.effects.tempoOn = true;
        b.effects.tempo = renderedAhead ? 0.8f : 0.75f; // a rate not rendered yet is shifted as it plays
        if (renderedAhead)
            rig.engine->prefetchPads({&b});
        else
            rig.engine->prefetch({twoTones});
        ASSERT_TRUE(settleCache());
        rig.hardware->clearCapture();
        rig.engine->play(b, false);
        ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(b.id); }));
        EXPECT_EQ(rig.engine->bSlots()[0]->rendered, renderedAhead);
        rig.advance(0.5);
        const double changedAt = double(rig.channel(0).size()) / kRate;
        const double before = b.effects.tempo;
        b.effects.tempo = 1.25f;
        rig.engine->updateEffects(b.id, b.effects);
        rig.advance(1.0);
        // The change takes over kLiveShiftSeconds after it is made, from where the voice is by then.
        const double takeOver = changedAt + AudioEngine::kLiveShiftSeconds;
        const double expected = takeOver + (1.0 - takeOver * before) / 1.25;
        const long heard = toneFrom(rig.channel(0), 800, std::size_t(changedAt * kRate));
        ASSERT_GE(heard, 0);
        EXPECT_NEAR(double(heard) / kRate, expected, 0.015);
        rig.engine->hardStopPool(false);
        rig.advance(0.1);
    }
}

// A live change plays a stream the reader shifts; once it has settled the voice's audio is rendered at the
// new rate and pitch and the voice moves over to it, keeping its place (a file's change of tone at 2 s is
// heard where the rates put it) and its level, with no stretcher running from then on, whether it plays once
// or loops (a loop of whole cycles, made to repeat at the new shift). A drag asks for nothing until it stops.
TEST_F(TimePitchVoice, AfterALiveChangeSettlesTheVoiceMovesToAFreshRenderingKeepingItsPlace) {
    const auto twoTones = fixture(dir, "two-tones-long.wav");
    auto planes = sineWave(kToneHz, 2 * kRate, kRate, 0.5f);
    const auto high = sineWave(800, kRate, kRate, 0.5f);
    for (int c = 0; c < 2; ++c)
        planes[std::size_t(c)].insert(planes[std::size_t(c)].end(), high[std::size_t(c)].begin(),
                                      high[std::size_t(c)].end());
    writeWav(twoTones, planes, kRate);
    const auto loopPath = fixture(dir, "cycles.wav");
    writeWav(loopPath, sineWave(kToneHz, kRate / 4, kRate, 0.5f), kRate); // whole cycles
    struct Case {
        const char* name;
        std::string path;
        bool loops;
    };
    for (const Case& c : {Case{"once", twoTones, false}, Case{"a loop", loopPath, true}}) {
        SCOPED_TRACE(c.name);
        auto b = pad(c.path);
        b.loop = c.loops;
        b.effects.tempoOn = b.effects.pitchOn = true;
        b.effects.tempo = 0.8f;
        b.effects.pitchSemitones = 3;
        rig.engine->prefetchPads({&b});
        ASSERT_TRUE(settleCache());
        rig.hardware->clearCapture();
        rig.engine->play(b, false);
        ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(b.id); }));
        const auto& slot = *rig.engine->bSlots()[0];
        EXPECT_TRUE(slot.rendered);
        rig.advance(0.3);
        const double changedAt = double(rig.channel(0).size()) / kRate;
        // A drag through a few settings, one a block, ends at rate 1.25 and 5 semitones down.
        for (int step = 1; step <= 8; ++step) {
            b.effects.tempo = 0.8f + 0.45f * float(step) / 8;
            b.effects.pitchSemitones = 3 - float(step);
            rig.engine->updateEffects(b.id, b.effects);
            rig.pumpFrames(kBlock);
        }
        EXPECT_FALSE(slot.rendered) << "shifted as it plays after the change";
        rig.advance(AudioEngine::kShiftSettleSeconds / 2);
        EXPECT_EQ(rig.engine->decodedAudioCache().pendingWork(), 0) << "asked for a rendering before it settled";
        rig.advance(AudioEngine::kShiftSettleSeconds);
        ASSERT_TRUE(settleCache());
        EXPECT_TRUE(slot.rendered) << "still shifted as it plays";
        const auto starts = audio::TimePitch::stretcherStarts();
        rig.advance(1.2);
        EXPECT_EQ(audio::TimePitch::stretcherStarts(), starts) << "a stretcher ran after the move";
        const auto out = rig.channel(0);
        const auto moved = std::size_t(slot.renderedFrom);
        double quietest = 1;
        for (std::size_t n = moved - 2400; n < moved + 2400; n += 24)
            quietest = std::min(quietest, rmsOf(out, n, n + 240));
        EXPECT_GT(quietest, 0.9 * 0.5 / std::sqrt(2.0)) << "a dip where it moved";
        const double low = kToneHz * std::exp2(-5.0 / 12.0);
        EXPECT_NEAR(toneHz(out, moved + 2400, moved + 9600), low, low * 0.002);
        if (!c.loops) {
            // The last change took over a live change's lead after it was sent, from where the voice was.
            const double lastChange = changedAt + 7.0 * kBlock / kRate + AudioEngine::kLiveShiftSeconds;
            const double input = engine::inputFrameAt(slot.timeline, std::llround(lastChange * kRate)) / kRate;
            const double expected = lastChange + (2.0 - input) / 1.25;
            const long heard = toneFrom(out, 800 * std::exp2(-5.0 / 12.0), std::size_t(lastChange * kRate));
            ASSERT_GE(heard, 0);
            EXPECT_NEAR(double(heard) / kRate, expected, 0.015) << "the place was lost";
        }
        rig.engine->hardStopPool(false);
        rig.advance(0.1);
    }
}

// A fire that comes before its rendering ahead is there sounds at once, shifted as it plays; once the
// rendering is there the voice moves over to it: where its audio is silent when that comes soon (no click,
// no jump: the second tone is where the rate puts it, at its pitch), else with a crossfade that matches
// the rendering to what plays (no dip, no click, at whatever rate and pitch the two stretchers' phases part).
TEST_F(TimePitchVoice, AFireBeforeItsRenderingSoundsAtOnceAndMovesOverInASilenceOrAMatchedCrossfade) {
    const auto gapped = fixture(dir, "gapped.wav");
    auto planes = sineWave(kToneHz, std::size_t(0.6 * kRate), kRate, 0.5f);
    for (auto& p : planes) {
        const std::vector<float> tone = p;
        p.resize(std::size_t(1.1 * kRate), 0.0f); // silence from 0.6 s to 1.1 s, then the tone again
        p.insert(p.end(), tone.begin(), tone.end());
    }
    writeWav(gapped, planes, kRate);
    struct Case {
        const char* name;
        std::string path;
        float tempo, semitones;
        bool inSilence;
    };
    const Case cases[] = {
        {"a silence in it", gapped, 0.8f, 3, true},
        {"sounding throughout", tonePath, 0.8f, 3, false},
        {"sounding throughout, faster and lower", tonePath, 1.25f, -5, false},
        {"sounding throughout, a little faster, lower", tonePath, 1.1f, -2, false},
        {"sounding throughout, slower, higher", tonePath, 0.9f, 7, false},
        {"sounding throughout, much faster and lower", tonePath, 1.5f, -7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto b = pad(c.path);
        b.effects = shiftedPad().effects;
        b.effects.tempo = c.tempo;
        b.effects.pitchSemitones = c.semitones;
        rig.engine->prefetch({c.path}); // decoded, not rendered
        ASSERT_TRUE(settleCache());
        rig.pumpFrames(kBlock / 2 + 3);
        rig.hardware->clearCapture();
        rig.engine->play(b, false);
        ASSERT_TRUE(rig.engine->isButtonPlaying(b.id));
        rig.advance(0.1);
        EXPECT_LT(firstAbove(rig.channel(0)), kBlock) << "sounds from the next block";
        const auto starts = audio::TimePitch::stretcherStarts();
        const double storedAt = double(rig.channel(0).size()) / kRate;
        ASSERT_TRUE(settleCache()); // the fire asked for the rendering
        const auto& slot = *rig.engine->bSlots()[0];
        EXPECT_TRUE(slot.rendered);
        const double length = 2.0 / c.tempo;
        rig.advance(length + 0.1);
        EXPECT_FALSE(rig.engine->isButtonPlaying(b.id));
        EXPECT_EQ(audio::TimePitch::stretcherStarts(), starts);
        const auto out = rig.channel(0);
        const double wantHz = kToneHz * std::exp2(c.semitones / 12.0), steady = 0.5 / std::sqrt(2.0);
        const auto moved = std::size_t(slot.renderedFrom);
        if (c.inSilence) {
            // At 0.8 the silence lies from 0.75 s to 1.375 s and the second tone lasts to 2.125 s.
            EXPECT_GT(double(slot.renderedFrom) / kRate, 0.75);
            EXPECT_LT(double(slot.renderedFrom) / kRate, 1.375);
            float loudest = 0;
            for (std::size_t n = std::size_t(0.9 * kRate); n < std::size_t(1.3 * kRate); ++n)
                loudest = std::max(loudest, std::fabs(out[n]));
            EXPECT_LT(loudest, 2e-3f) << "heard in the silence";
            const long second = firstAbove(out, 0.05f, std::size_t(1.3 * kRate));
            EXPECT_NEAR(double(second) / kRate, 1.375, 0.01) << "the second tone moved";
            EXPECT_NEAR(toneHz(out, std::size_t(1.5 * kRate), std::size_t(2.0 * kRate)), wantHz, wantHz * 0.002);
            EXPECT_NEAR(rmsOf(out, std::size_t(1.5 * kRate), std::size_t(2.0 * kRate)), steady, 0.03);
            continue;
        }
        // Moved as soon as it could be, a live change's lead after the rendering came.
        EXPECT_NEAR(double(slot.renderedFrom) / kRate, storedAt + AudioEngine::kLiveShiftSeconds, 0.01);
        const double smooth = 0.5 * std::pow(2 * M_PI * wantHz / kRate, 2); // a clean sine's largest second difference
        double quietest = 1, worstStep = 0;
        for (std::size_t n = moved - 2400; n < moved + 2400; n += 24)
            quietest = std::min(quietest, rmsOf(out, n, n + 240));
        for (std::size_t n = moved - 2400; n < moved + 2400; ++n)
            worstStep = std::max(worstStep, std::fabs(double(out[n + 1]) - 2 * out[n] + out[n - 1]));
        EXPECT_GT(quietest, 0.9 * steady) << "a dip";
        EXPECT_LT(worstStep, 1.5 * smooth) << "a click";
        EXPECT_NEAR(toneHz(out, moved + 2400, moved + 12000), wantHz, wantHz * 0.002);
    }
}

// A file longer than the streaming threshold at a rate and pitch, played once: it sounds at once on a stream
// the reader shifts, and its range is rendered ahead in segments by the same stretcher, which its voices
// then play as plain buffers. Two voices of the pad share one rendering; what they play is the stream's
// output frame for frame, through the move and every seam between segments, to its end; the device
// thread never runs the stretcher. A live change leaves the segments and, once it has settled, the voice
// plays segments at its new shift.
TEST_F(TimePitchVoice, ALongFilesVoicesPlayItsSegmentsRenderedAheadAsTheStreamWouldHaveThem) {
    const auto longPath = fixture(dir, "long-tone.wav");
    const double seconds = AudioEngine::kStreamThresholdSeconds + 1;
    writeWav(longPath, sineWave(kToneHz, std::size_t(seconds * 8000), 8000, 0.5f, 1), 8000, 16, false);
    auto b = pad(longPath);
    b.effects.tempoOn = b.effects.pitchOn = true;
    b.effects.tempo = 1.25f;
    b.effects.pitchSemitones = 3;
    // The reference: the stream a voice of the pad starts with, read out whole.
    std::vector<float> reference;
    {
        auto file = audio::AudioFile::openForReading(longPath);
        ASSERT_TRUE(file);
        auto stream = audio::TimePitchStream::make({nullptr, file, 0, file->length(), false, 0}, 1.25f, 300, kRate);
        ASSERT_TRUE(stream);
        for (int idle = 0; !stream->drained() && idle < 1000;) {
            stream->fill();
            const std::int64_t n = stream->readable();
            idle = n > 0 ? 0 : idle + 1;
            for (std::int64_t i = 0; i < n; ++i)
                reference.push_back(stream->plane(0)[(stream->readPosition() + i) & stream->mask()]);
            stream->consume(n);
        }
    }
    ASSERT_GT(reference.size(), std::size_t(seconds / 1.25 * kRate) - 1);
    const auto callsBefore = audio::TimePitch::renderThreadCalls();
    rig.hardware->clearCapture();
    rig.engine->play(b, true);
    rig.engine->play(b, true);
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->voices().size() == 2; }));
    ASSERT_TRUE(settleCache());
    rig.advance(0.1);
    ASSERT_TRUE(settleCache());
    EXPECT_EQ(voicesRenderedAhead(), 2) << "still shifted as they play";
    // The rendering keeps ahead of them a step at a time; the voices end with the stream.
    EXPECT_TRUE(playToTheEnd());
    EXPECT_EQ(audio::TimePitch::renderThreadCalls(), callsBefore) << "the stretcher ran on the device thread";
    const auto out = rig.channel(0);
    const long start = firstAbove(out, 1e-6f);
    ASSERT_GE(start, 0);
    ASSERT_GE(out.size(), std::size_t(start) + reference.size());
    for (std::size_t i = 0; i < reference.size(); ++i)
        ASSERT_NEAR(out[std::size_t(start) + i], 2 * reference[i], 1e-4f) << "frame " << i << " of the voices";
    for (std::size_t i = std::size_t(start) + reference.size(); i < out.size(); ++i)
        ASSERT_EQ(out[i], 0.0f) << "after the end";

    // A live change: a stream at the new shift, then, once settled, that shift's segments.
    rig.engine->play(b, false);
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->voices().size() == 1; }));
    ASSERT_TRUE(settleCache());
    rig.advance(0.2);
    ASSERT_TRUE(settleCache());
    const auto& first = **std::find_if(rig.engine->bSlots().begin(), rig.engine->bSlots().end(),
                                       [](const auto& slot) { return slot->busy; });
    ASSERT_TRUE(first.rendered);
    b.effects.tempo = 0.9f;
    rig.engine->updateEffects(b.id, b.effects);
    rig.advance(0.1);
    EXPECT_FALSE(first.rendered);
    rig.advance(AudioEngine::kShiftSettleSeconds);
    ASSERT_TRUE(settleCache());
    rig.advance(0.1);
    ASSERT_TRUE(settleCache());
    EXPECT_TRUE(first.rendered) << "no segments at the new shift";
    EXPECT_EQ(first.playingShift.rate, 0.9f);
    rig.hardware->clearCapture();
    rig.advance(1.0);
    const double hz = kToneHz * std::exp2(3.0 / 12.0);
    EXPECT_NEAR(toneHz(rig.channel(0), 0, std::size_t(kRate)), hz, hz * 0.002);
    rig.engine->hardStopPool(false);
    rig.advance(0.1);
}

// A voice of a long file fired once the voices before it have played past its first segments (rendered
// and let go of): it cannot take those voices' segments, and it plays segments of its own rendering at
// once instead of staying on its stream; both go on to their ends.
TEST_F(TimePitchVoice, ALongFilesVoiceFiredLaterThanTheOthersPlaysSegmentsOfItsOwn) {
    const auto longPath = fixture(dir, "long-tone.wav");
    writeWav(longPath, sineWave(kToneHz, std::size_t((AudioEngine::kStreamThresholdSeconds + 1) * 8000), 8000, 0.5f, 1),
             8000, 16, false);
    auto b = pad(longPath);
    b.effects.tempoOn = b.effects.pitchOn = true;
    b.effects.tempo = 1.25f;
    b.effects.pitchSemitones = 3;
    const auto callsBefore = audio::TimePitch::renderThreadCalls();
    rig.engine->play(b, true);
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->voices().size() == 1; }));
    for (int step = 0; step < 10; ++step) {
        rig.advance(1.0);
        ASSERT_TRUE(settleCache());
    }
    ASSERT_EQ(voicesRenderedAhead(), 1);
    rig.engine->play(b, true);
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->voices().size() == 2; }));
    for (int step = 0; step < 3; ++step) {
        ASSERT_TRUE(settleCache());
        rig.advance(0.1);
    }
    ASSERT_TRUE(settleCache());
    EXPECT_EQ(voicesRenderedAhead(), 2) << "the later voice stayed on its stream";
    rig.hardware->clearCapture();
    rig.advance(1.0);
    const double hz = kToneHz * std::exp2(3.0 / 12.0);
    EXPECT_NEAR(toneHz(rig.channel(0), 0, std::size_t(kRate)), hz, hz * 0.002);
    EXPECT_TRUE(playToTheEnd());
    EXPECT_EQ(audio::TimePitch::renderThreadCalls(), callsBefore) << "the stretcher ran on the device thread";
}

// A fader dragged through the pitches sends a change every block: the voice follows as the drag goes
// (not only once it stops), and the last setting is heard within 50 ms of the last change.
TEST_F(TimePitchVoice, AFaderDragIsHeardAsItGoesAndEndsOnItsLastSetting) {
    auto b = pad(tonePath);
    b.loop = true;
    b.effects.pitchOn = true;
    rig.engine->play(b, false);
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(b.id); }));
    rig.advance(0.2);
    rig.hardware->clearCapture();
    constexpr int kSteps = 80; // 0 to +12 semitones, a change every block
    for (int step = 1; step <= kSteps; ++step) {
        b.effects.pitchSemitones = 12.0f * float(step) / kSteps;
        rig.engine->updateEffects(b.id, b.effects);
        rig.pumpFrames(kBlock);
    }
    const std::size_t dragEnd = std::size_t(kSteps) * kBlock;
    rig.advance(0.2);
    const auto out = rig.channel(0);
    const std::size_t mid = dragEnd / 2, win = 480;
    EXPECT_GT(toneHz(out, mid, mid + win), kToneHz * std::exp2(3.0 / 12.0)) << "stuck at the start of the drag";
    const long heard = pitchReached(out, 2 * kToneHz, dragEnd - kBlock);
    ASSERT_GE(heard, 0);
    EXPECT_LE(heard - long(dragEnd - kBlock), long(0.05 * kRate));
}

// Elapsed time and the playhead follow the file, not the player's clock: a voice at 0.8 has gone through
// 0.8 s of its file after a second.
TEST_F(TimePitchVoice, ReadoutsCountTheFilesSeconds) {
    const auto b = shiftedPad();
    rig.engine->play(b, false);
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(b.id); }));
    rig.advance(1.0);
    EXPECT_NEAR(rig.engine->elapsed(b.id), 0.8, 0.02);
    EXPECT_NEAR(rig.engine->playheadProgress(b.id), 0.4, 0.01);
}

} // namespace
} // namespace qv::test
