// The graph rendered directly on the test thread: sample-accurate starts, seamless loops, volume and
// pan, mixers, taps, completions, effect hosting and graph rules.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "AudioTestSupport.h"
#include "platform/audio/EffectNode.h"
#include "platform/audio/MixerNode.h"
#include "platform/audio/ParametricEQ.h"
#include "platform/audio/VariableRateNode.h"

namespace qv::audio::test {
namespace {

TEST(GraphStart, FirstSampleSoundsExactlyAtTheScheduledSampleTime) {
    struct Case {
        std::int64_t start;
        int block;
    };
    for (const Case c : {Case{0, 256}, Case{1, 256}, Case{255, 256}, Case{256, 256}, Case{1000, 256}, Case{777, 100},
                         Case{5000, 512}, Case{4097, 4096}}) {
        SCOPED_TRACE("start " + std::to_string(c.start) + " block " + std::to_string(c.block));
        Harness h(c.block);
        auto player = h.player();
        ASSERT_TRUE(player->scheduleBuffer(constantBuffer(0.5f, 8192)));
        player->playAt(AudioTime::atSampleTime(c.start, 48000));
        h.render(int(c.start / c.block) + 3);
        EXPECT_EQ(h.firstNonZero(0), c.start);
        EXPECT_EQ(h.firstNonZero(1), c.start);
        EXPECT_FLOAT_EQ(h.output[0][std::size_t(c.start)], 0.5f);
    }
}

TEST(GraphStart, PlayStartsAtTheNextBlockAndAPastTimeStartsAtOnceFromTheFirstFrame) {
    Harness h(256);
    auto now = h.player();
    now->scheduleBuffer(constantBuffer(0.25f, 1000, 1));
    h.render(3);
    now->play();
    h.render(1);
    EXPECT_EQ(h.firstNonZero(), 3 * 256);

    Harness late(256);
    auto player = late.player();
    auto ramp = std::vector<float>(1000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i + 1) / 1000.0f;
    player->scheduleBuffer(makeBuffer({ramp}));
    late.render(4);
    player->playAt(AudioTime::atSampleTime(300, 48000)); // already rendered past 300
    late.render(1);
    EXPECT_EQ(late.firstNonZero(), 4 * 256);
    EXPECT_FLOAT_EQ(late.output[0][4 * 256], ramp[0]);

    Harness other(256);
    auto at96k = other.player();
    at96k->scheduleBuffer(constantBuffer(0.5f, 100));
    at96k->playAt(AudioTime::atSampleTime(2000, 96000)); // the same moment as 1000 at 48 kHz
    other.render(5);
    EXPECT_EQ(other.firstNonZero(), 1000);
}

TEST(GraphLoop, ALoopingBufferRepeatsWithoutGapOrSeam) {
    // 300 frames do not divide the 256-frame block, so seams fall inside blocks.
    constexpr std::size_t kLength = 300;
    std::vector<float> left(kLength), right(kLength);
    for (std::size_t i = 0; i < kLength; ++i) {
        left[i] = float(std::sin(2 * M_PI * 3 * double(i) / kLength)); // three whole periods: a smooth seam
        right[i] = float(i) / kLength;
    }
    Harness h(256);
    auto player = h.player();
    bool completed = false;
    player->scheduleBuffer(makeBuffer({left, right}), std::nullopt, ScheduleOptions{true},
                           [&](PlayerNode::Completion) { completed = true; });
    player->play();
    h.render(40);
    for (std::size_t k = 0; k < h.output[0].size(); ++k) {
        ASSERT_EQ(h.output[0][k], left[k % kLength]) << "frame " << k;
        ASSERT_EQ(h.output[1][k], right[k % kLength]) << "frame " << k;
    }
    float largestStep = 0;
    for (std::size_t k = 1; k < h.output[0].size(); ++k)
        largestStep = std::max(largestStep, std::fabs(h.output[0][k] - h.output[0][k - 1]));
    EXPECT_LT(largestStep, 0.07f); // no click anywhere, seams included (a 3-period sine steps 0.063 at most)

    h.engine->drainNotifications();
    EXPECT_FALSE(completed); // a loop never completes by itself
    player->stop();
    h.engine->drainNotifications();
    EXPECT_TRUE(completed);
}

// A switch to audio that is what plays made another way (the same tone a few frames out of step, or
// another noise of the same level): aligned, the incoming buffer is moved to where it matches what plays
// and the crossfade keeps the level the two share, so the tone runs on without a dip or a click and goes
// on in step; a plain crossfade between the tone's two phases cancels halfway, and between two noises sinks
// by the power they do not share.
TEST(GraphPlayer, AnAlignedSwitchMatchesTheIncomingAudioToWhatPlays) {
    constexpr double kRate = 48000, kHz = 440;
    constexpr std::int64_t kAt = 4000;
    constexpr int kFade = 512;
    const std::size_t frames = 24000;
    // 59 frames is about 195 degrees of the tone: near opposite.
    const auto tone = sine(kHz, kRate, frames, 0.5f),
               late = sine(kHz, kRate, frames, 0.5f, -2 * M_PI * kHz * 59 / kRate);
    std::vector<float> noiseA(frames), noiseB(frames);
    std::uint32_t seed = 7;
    for (std::size_t i = 0; i < frames; ++i) {
        seed = seed * 1664525u + 1013904223u;
        noiseA[i] = (float(seed >> 8) / float(1u << 24) - 0.5f);
        seed = seed * 1664525u + 1013904223u;
        noiseB[i] = (float(seed >> 8) / float(1u << 24) - 0.5f);
    }
    struct Case {
        const char* name;
        const std::vector<float>& from;
        const std::vector<float>& to;
        int align;
        bool dips;
    };
    const Case cases[] = {
        {"the tone, aligned", tone, late, PlayerNode::kMaxAlignFrames, false},
        {"the tone, plainly", tone, late, 0, true},
        {"two noises, aligned", noiseA, noiseB, PlayerNode::kMaxAlignFrames, false},
        {"two noises, plainly", noiseA, noiseB, 0, true},
    };
    const auto rms = [](const std::vector<float>& v, std::size_t from, std::size_t to) {
        double sum = 0;
        for (std::size_t i = from; i < to; ++i)
            sum += double(v[i]) * v[i];
        return std::sqrt(sum / double(to - from));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(256, 1);
        auto player = h.player(AudioFormat::standard(kRate, 1));
        player->scheduleBuffer(makeBuffer({c.from}));
        player->play();
        h.render(4);
        ASSERT_TRUE(player->switchToBuffer(makeBuffer({c.to}), ScheduleOptions{false, 0, 0, std::uint32_t(kAt)}, kAt,
                                           kFade, {}, c.align));
        h.render(60);
        const auto& out = h.output[0];
        const double steady = rms(c.from, 0, 4000);
        double quietest = 1;
        for (std::size_t n = std::size_t(kAt); n + 64 <= std::size_t(kAt) + kFade; n += 16)
            quietest = std::min(quietest, rms(out, n, n + 64));
        if (c.dips) {
            EXPECT_LT(quietest, 0.8 * steady);
            continue;
        }
        if (&c.from != &tone) {
            EXPECT_GT(quietest, 0.75 * steady) << "a dip";
            continue;
        }
        // Through the crossfade and after it the incoming tone plays in step with the one before (a
        // fraction of a frame apart at most): as if nothing had been switched.
        for (std::size_t n = std::size_t(kAt) - 256; n < std::size_t(kAt) + kFade + 4800; ++n)
            ASSERT_NEAR(out[n], tone[n], 5e-3f) << "frame " << n;
        double worstStep = 0;
        for (std::size_t n = std::size_t(kAt) - 256; n < std::size_t(kAt) + kFade + 256; ++n)
            worstStep = std::max(worstStep, std::fabs(double(out[n + 1]) - 2 * out[n] + out[n - 1]));
        EXPECT_LT(worstStep, 1.2 * 0.5 * std::pow(2 * M_PI * kHz / kRate, 2)) << "a click";
    }
}

// What is scheduled after a switch (a long file's next segment behind the one it switches to) follows the
// switch's buffer once it has taken over, frame after frame; what was scheduled before it is dropped.
TEST(GraphPlayer, WhatIsScheduledAfterASwitchFollowsItsBuffer) {
    Harness h(256, 1);
    auto player = h.player(AudioFormat::standard(48000, 1));
    int droppedBefore = 0, playedAfter = 0;
    player->scheduleBuffer(constantBuffer(0.1f, 1000, 1));
    player->scheduleBuffer(constantBuffer(0.2f, 1000, 1), std::nullopt, {}, [&](PlayerNode::Completion how) {
        droppedBefore += how == PlayerNode::Completion::dropped;
    });
    player->play();
    h.render(1);
    ASSERT_TRUE(player->switchToBuffer(constantBuffer(0.5f, 700, 1), {}, 500, 64));
    player->scheduleBuffer(constantBuffer(0.7f, 300, 1), std::nullopt, {},
                           [&](PlayerNode::Completion how) { playedAfter += how == PlayerNode::Completion::played; });
    h.render(8);
    h.engine->drainNotifications();
    const auto& out = h.output[0];
    EXPECT_FLOAT_EQ(out[499], 0.1f);
    for (std::size_t n = 564; n < 1200; ++n)
        ASSERT_FLOAT_EQ(out[n], 0.5f) << "frame " << n;
    for (std::size_t n = 1200; n < 1500; ++n)
        ASSERT_FLOAT_EQ(out[n], 0.7f) << "frame " << n;
    EXPECT_FLOAT_EQ(out[1500], 0.0f);
    EXPECT_EQ(droppedBefore, 1);
    EXPECT_EQ(playedAfter, 1);
}

TEST(GraphMixer, OutputVolumeScalesTheMixAndRampsOverOneBlock) {
    Harness h(256);
    auto bus = std::make_shared<MixerNode>();
    h.engine->attach(bus);
    h.engine->connect(bus, h.engine->mainMixerNode());
    for (float level : {0.25f, 0.5f}) {
        auto p = std::make_shared<PlayerNode>();
        h.engine->attach(p);
        h.engine->connect(p, bus, AudioFormat::standard(48000, 2));
        p->scheduleBuffer(constantBuffer(level, 48000));
        p->play();
    }
    h.render(2);
    EXPECT_FLOAT_EQ(h.output[0].back(), 0.75f);

    bus->setOutputVolume(0.5f);
    h.engine->mainMixerNode()->setOutputVolume(0.5f);
    h.render(2);
    const auto& out = h.output[0];
    // The block after the change is a smooth ramp (product of two linear ramps), the next is flat.
    for (std::size_t i = 2 * 256 + 1; i < 3 * 256; ++i)
        ASSERT_LT(out[i], out[i - 1]);
    EXPECT_GT(out[2 * 256], 0.74f);
    EXPECT_FLOAT_EQ(out[3 * 256 - 1], 0.1875f);
    for (std::size_t i = 3 * 256; i < 4 * 256; ++i)
        ASSERT_FLOAT_EQ(out[i], 0.1875f);
}

TEST(GraphPlayer, PanFollowsTheEqualPowerBalanceLawAndVolumeRampsPerBlock) {
    struct Case {
        float pan, left, right;
    };
    for (const Case c :
         {Case{-1, 1, 0}, Case{-0.5f, 1, 0.5411961f}, Case{0, 1, 1}, Case{0.5f, 0.5411961f, 1}, Case{1, 0, 1}}) {
        for (int sourceChannels : {1, 2}) {
            SCOPED_TRACE("pan " + std::to_string(c.pan) + " source channels " + std::to_string(sourceChannels));
            Harness h(128);
            auto player = h.player(AudioFormat::standard(48000, 2));
            player->setPan(c.pan);
            player->setVolume(0.5f);
            player->scheduleBuffer(constantBuffer(1.0f, 1000, sourceChannels));
            player->play();
            h.render(2);
            EXPECT_NEAR(h.output[0][200], 0.5f * c.left, 1e-6);
            EXPECT_NEAR(h.output[1][200], 0.5f * c.right, 1e-6);
        }
    }

    Harness h(256);
    auto player = h.player();
    player->scheduleBuffer(constantBuffer(1.0f, 4096));
    player->play();
    h.render(1);
    player->setVolume(0.0f);
    h.render(2);
    for (int i = 0; i < 256; ++i)
        ASSERT_NEAR(h.output[0][std::size_t(256 + i)], 1.0f - float(i + 1) / 256.0f, 1e-5);
    EXPECT_EQ(h.output[0][512], 0.0f);
}

TEST(GraphTap, TheTapReceivesEveryRenderedFrameInBuffersOfTheAskedSize) {
    for (int block : {256, 300}) {
        SCOPED_TRACE("block " + std::to_string(block));
        Harness h(block);
        std::vector<float> tapped;
        std::vector<std::int64_t> times;
        std::vector<std::uint32_t> lengths;
        h.engine->mainMixerNode()->installTap(1024, [&](const PcmBuffer& b, const AudioTime& when) {
            tapped.insert(tapped.end(), b.floatChannelData()[0], b.floatChannelData()[0] + b.frameLength());
            times.push_back(when.sampleTime);
            lengths.push_back(b.frameLength());
        });
        auto player = h.player();
        player->scheduleBuffer(makeBuffer({sine(440, 48000, 48000, 0.5f), sine(660, 48000, 48000, 0.5f)}));
        player->play();
        h.render(41);
        h.engine->drainNotifications();
        const std::size_t rendered = h.output[0].size();
        ASSERT_EQ(times.size(), rendered / 1024);
        for (std::size_t i = 0; i < times.size(); ++i) {
            EXPECT_EQ(times[i], std::int64_t(i * 1024));
            EXPECT_EQ(lengths[i], 1024u);
        }
        for (std::size_t i = 0; i < tapped.size(); ++i)
            ASSERT_EQ(tapped[i], h.output[0][i]) << "frame " << i;
    }

    Harness h(128);
    int buffers = 0;
    h.engine->mainMixerNode()->installTap(0, [&](const PcmBuffer& b, const AudioTime&) {
        EXPECT_EQ(b.frameLength(), 128u);
        ++buffers;
    });
    h.render(7);
    h.engine->drainNotifications();
    EXPECT_EQ(buffers, 7);
}

TEST(GraphCompletion, CompletionsRunOffTheRenderThreadOnceTheLastFrameHasRendered) {
    {
        Harness h(256, 2, 48000, /*notifierThread=*/true);
        std::promise<std::thread::id> ran;
        auto player = h.player();
        player->scheduleBuffer(constantBuffer(0.5f, 300), std::nullopt, {},
                               [&](PlayerNode::Completion) { ran.set_value(std::this_thread::get_id()); });
        player->play();
        h.render(3); // this thread is the render thread
        EXPECT_NE(ran.get_future().get(), std::this_thread::get_id());
    }

    Harness h(256);
    int calls = 0;
    auto player = h.player();
    player->scheduleBuffer(constantBuffer(0.5f, 512), std::nullopt, {}, [&](PlayerNode::Completion how) {
        EXPECT_EQ(how, PlayerNode::Completion::played);
        ++calls;
    });
    player->play();
    h.render(1);
    h.engine->drainNotifications();
    EXPECT_EQ(calls, 0); // half played
    h.render(1);
    h.engine->drainNotifications();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(player->isPlaying()); // out of audio, still playing, as a player that waits for more
}

TEST(GraphPlayer, AStalledNotifierLosesNoCompletionAndEveryPlayerSchedulesAgainOnceItCatchesUp) {
    // Without a notifier thread nothing is handed on until drainNotifications: a notifier that has
    // stalled. More items finish than the hand-back queue holds (it holds fewer than twice its stated
    // capacity), so the players must keep the rest themselves.
    Harness h(256);
    constexpr int kPlayers = 2 * AudioGraphEngine::kRetireCapacity / PlayerNode::kMaxScheduled + 2;
    std::vector<std::shared_ptr<PlayerNode>> players;
    std::vector<std::vector<int>> completed(kPlayers);
    for (int p = 0; p < kPlayers; ++p) {
        players.push_back(h.player());
        for (int i = 0; i < PlayerNode::kMaxScheduled; ++i)
            ASSERT_TRUE(players.back()->scheduleBuffer(constantBuffer(0.001f, 1), std::nullopt, {},
                                                       [&, p, i](PlayerNode::Completion how) {
                                                           EXPECT_EQ(how, PlayerNode::Completion::played);
                                                           completed[std::size_t(p)].push_back(i);
                                                       }));
        players.back()->play();
    }
    h.render(3); // every item plays in the first block and finishes
    for (const auto& player : players)
        EXPECT_FALSE(player->scheduleBuffer(constantBuffer(0.001f, 1))); // all still held: bounded

    h.engine->drainNotifications(); // the notifier catches up: what the queue held
    h.render(1);                    // the players hand on what they kept
    h.engine->drainNotifications();
    for (int p = 0; p < kPlayers; ++p) {
        ASSERT_EQ(completed[std::size_t(p)].size(), std::size_t(PlayerNode::kMaxScheduled)) << "player " << p;
        for (int i = 0; i < PlayerNode::kMaxScheduled; ++i)
            ASSERT_EQ(completed[std::size_t(p)][std::size_t(i)], i) << "player " << p << " out of order";
    }
    for (const auto& player : players)
        ASSERT_TRUE(player->scheduleBuffer(constantBuffer(0.001f, 1)));
    const std::size_t at = h.output[0].size();
    h.render(1);
    EXPECT_NEAR(h.output[0][at], 0.001f * kPlayers, 1e-5);
}

TEST(GraphPlayer, StopDropsWhatIsScheduledAndRunsItsCompletions) {
    Harness h(256);
    int completions = 0;
    auto player = h.player();
    const auto dropped = [&](PlayerNode::Completion how) {
        EXPECT_EQ(how, PlayerNode::Completion::dropped);
        ++completions;
    };
    player->scheduleBuffer(constantBuffer(0.5f, 1000), std::nullopt, {}, dropped);
    player->scheduleBuffer(constantBuffer(0.5f, 1000), std::nullopt, {}, dropped);
    player->play();
    h.render(1);
    player->stop();
    EXPECT_FALSE(player->isPlaying());
    h.render(2);
    h.engine->drainNotifications();
    EXPECT_EQ(completions, 2);
    for (std::size_t i = 256; i < 768; ++i)
        ASSERT_EQ(h.output[0][i], 0.0f);

    player->scheduleBuffer(constantBuffer(0.75f, 100));
    player->play();
    h.render(1);
    EXPECT_FLOAT_EQ(h.output[0][768], 0.75f);
}

TEST(GraphPlayer, PauseHoldsThePositionAndThePlayerTime) {
    Harness h(256);
    std::vector<float> ramp(4000);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i + 1) / 4000.0f;
    auto player = h.player();
    player->scheduleBuffer(makeBuffer({ramp}));
    player->playAt(AudioTime::atSampleTime(1000, 48000));

    h.render(1);
    auto t = player->playerTimeForNodeTime(*h.engine->lastRenderTime());
    ASSERT_TRUE(t);
    EXPECT_EQ(t->sampleTime, -1000); // before the start the player's time is negative

    h.render(5); // blocks 1..5; start at 1000 in block 3
    t = player->playerTimeForNodeTime(*h.engine->lastRenderTime());
    EXPECT_EQ(t->sampleTime, 5 * 256 - 1000);

    player->pause();
    h.render(2);
    EXPECT_FALSE(player->isPlaying());
    EXPECT_EQ(player->playerTimeForNodeTime(*h.engine->lastRenderTime())->sampleTime, 6 * 256 - 1000);
    player->play();
    h.render(1);
    const std::size_t resumed = 8 * 256;
    EXPECT_FLOAT_EQ(h.output[0][resumed], ramp[std::size_t(6 * 256 - 1000)]);
    for (std::size_t i = 6 * 256; i < resumed; ++i)
        ASSERT_EQ(h.output[0][i], 0.0f);

    player->stop();
    h.render(1);
    EXPECT_FALSE(player->playerTimeForNodeTime(*h.engine->lastRenderTime()));
}

TEST(GraphPlayer, ABufferWithAPlayerTimeWaitsForIt) {
    Harness h(128);
    auto player = h.player();
    player->scheduleBuffer(constantBuffer(0.5f, 100));
    player->scheduleBuffer(constantBuffer(0.25f, 100), AudioTime::atSampleTime(500, 48000));
    player->play();
    h.render(6);
    EXPECT_FLOAT_EQ(h.output[0][99], 0.5f);
    for (std::size_t i = 100; i < 500; ++i)
        ASSERT_EQ(h.output[0][i], 0.0f);
    EXPECT_FLOAT_EQ(h.output[0][500], 0.25f);
    EXPECT_FLOAT_EQ(h.output[0][599], 0.25f);
    EXPECT_EQ(h.output[0][600], 0.0f);
}

// Players play ranges of one shared buffer side by side: each hears exactly its frames, a loop repeats
// its own range with the seam inside a block, and a range past the end is clipped or refused.
TEST(GraphPlayer, PlayersShareOneBufferEachPlayingItsOwnRange) {
    constexpr std::uint32_t kLength = 1000;
    std::vector<float> ramp(kLength);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i + 1) / float(kLength);
    const std::shared_ptr<const PcmBuffer> shared = makeBuffer({ramp});
    struct Case {
        const char* name;
        ScheduleOptions options;
        std::uint32_t expectedFirst, expectedCount;
    };
    const std::vector<Case> cases{
        {"a range inside the buffer", {false, 300, 200}, 300, 200},
        {"a count of 0 reaches the end", {false, 900, 0}, 900, 100},
        {"a count past the end is clipped", {false, 950, 500}, 950, 50},
        {"a loop repeats its range", {true, 100, 130}, 100, 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h(256, 1);
        auto whole = h.player(AudioFormat::standard(48000, 1));
        auto part = h.player(AudioFormat::standard(48000, 1));
        // The whole buffer plays at a tenth of its level beside the range, from the same buffer.
        whole->setVolume(0.1f);
        int completions = 0;
        ASSERT_TRUE(whole->scheduleBuffer(shared));
        ASSERT_TRUE(part->scheduleBuffer(shared, std::nullopt, c.options, [&](PlayerNode::Completion how) {
            EXPECT_EQ(how, PlayerNode::Completion::played);
            ++completions;
        }));
        whole->play();
        part->play();
        h.render(8);
        h.engine->drainNotifications();
        for (std::size_t k = 0; k < h.output[0].size(); ++k) {
            const float background = k < kLength ? 0.1f * ramp[k] : 0.0f;
            float expected = 0;
            if (c.options.loops)
                expected = ramp[c.expectedFirst + k % c.expectedCount];
            else if (k < c.expectedCount)
                expected = ramp[c.expectedFirst + k];
            ASSERT_NEAR(h.output[0][k], background + expected, 1e-6f) << "frame " << k;
        }
        EXPECT_EQ(completions, c.options.loops ? 0 : 1);
    }
    Harness h(256, 1);
    auto player = h.player();
    EXPECT_FALSE(player->scheduleBuffer(shared, std::nullopt, {false, kLength, 10})); // nothing left to play
}

TEST(GraphEffects, AnEffectNodeRunsItsStageWithTheConnectionFormatAndBypassSwitchesIt) {
    Harness h(256);
    auto stage = std::make_shared<GainStage>(2.0f);
    auto effect = std::make_shared<EffectNode>(stage);
    auto player = std::make_shared<PlayerNode>();
    h.engine->attach(player);
    h.engine->attach(effect);
    h.engine->connect(player, effect, AudioFormat::standard(48000, 1));
    h.engine->connect(effect, h.engine->mainMixerNode(), AudioFormat::standard(48000, 1));
    EXPECT_EQ(stage->preparedChannels, 1);
    EXPECT_EQ(stage->preparedFrames, 256);
    player->scheduleBuffer(constantBuffer(0.25f, 48000, 1));
    player->play();
    h.render(1);
    effect->setBypass(true);
    h.render(1);
    effect->setBypass(false);
    h.render(1);
    EXPECT_FLOAT_EQ(h.output[0][100], 0.5f);
    EXPECT_FLOAT_EQ(h.output[0][356], 0.25f);
    EXPECT_FLOAT_EQ(h.output[0][612], 0.5f);
}

TEST(GraphEffects, AHostedEqualiserShapesTheSignalAndItsBypassIsExact) {
    Harness h(256);
    auto eq = std::make_shared<ParametricEQ>(1);
    eq->band(0).setFrequency(1000);
    eq->band(0).setBandwidth(1);
    eq->band(0).setGain(12);
    auto effect = std::make_shared<EffectNode>(eq);
    auto player = std::make_shared<PlayerNode>();
    h.engine->attach(player);
    h.engine->attach(effect);
    h.engine->connect(player, effect);
    h.engine->connect(effect, h.engine->mainMixerNode());
    const auto tone = sine(1000, 48000, 48000, 0.1f);
    player->scheduleBuffer(makeBuffer({tone}));
    player->play();
    h.render(40);
    auto peak = [&](std::size_t from, std::size_t to) {
        float p = 0;
        for (std::size_t i = from; i < to; ++i)
            p = std::max(p, std::fabs(h.output[0][i]));
        return p;
    };
    EXPECT_NEAR(peak(8000, 10240), 0.1f * std::pow(10.0f, 12.0f / 20.0f), 0.01f); // +12 dB at the centre
    effect->setBypass(true);
    h.render(4);
    for (std::size_t i = 10240 + 256; i < 10240 + 1024; ++i)
        ASSERT_EQ(h.output[0][i], tone[i]) << i;
}

/// Plays its input at twice the speed by dropping every other frame: pulls 2 x frames per call.
class DoubleSpeed final : public VariableRateProcessor {
public:
    RetiredState prepare(double, int maxFrames, int channels) override {
        scratch.assign(std::size_t(channels), std::vector<float>(std::size_t(maxFrames) * 2));
        return {};
    }
    void render(float* const* out, int channelCount, int frames, PullSource& input) noexcept override {
        std::vector<float*> p;
        for (int c = 0; c < channelCount; ++c)
            p.push_back(scratch[std::size_t(c)].data());
        input.pull(p.data(), channelCount, frames * 2);
        for (int c = 0; c < channelCount; ++c)
            for (int i = 0; i < frames; ++i)
                out[c][i] = p[std::size_t(c)][2 * i];
    }
    void reset() override {}
    std::vector<std::vector<float>> scratch;
};

TEST(GraphEffects, AVariableRateNodePullsItsInputInPiecesOfAtMostOneBlock) {
    Harness h(256);
    auto node = std::make_shared<VariableRateNode>(std::make_shared<DoubleSpeed>());
    auto player = std::make_shared<PlayerNode>();
    h.engine->attach(player);
    h.engine->attach(node);
    h.engine->connect(player, node);
    h.engine->connect(node, h.engine->mainMixerNode());
    std::vector<float> ramp(4096);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i + 1) / 4096.0f;
    player->scheduleBuffer(makeBuffer({ramp}));
    player->play();
    h.render(4);
    for (std::size_t i = 0; i < 1024; ++i)
        ASSERT_FLOAT_EQ(h.output[0][i], ramp[2 * i]) << i;

    node->setBypass(true);
    h.render(1);
    EXPECT_FLOAT_EQ(h.output[0][1024], ramp[2048]);
    EXPECT_FLOAT_EQ(h.output[0][1025], ramp[2049]);
}

TEST(GraphChannels, ChannelsAreAdaptedAtEveryConnection) {
    {
        Harness mono(128, 1); // a one-channel engine folds stereo to its average
        auto player = mono.player(AudioFormat::standard(48000, 2));
        player->scheduleBuffer(makeBuffer({std::vector<float>(200, 0.2f), std::vector<float>(200, 0.6f)}));
        player->play();
        mono.render(1);
        EXPECT_FLOAT_EQ(mono.output[0][10], 0.4f);
    }
    Harness quad(128, 4); // stereo lands on the first two of four channels
    auto player = quad.player(AudioFormat::standard(48000, 2));
    player->scheduleBuffer(makeBuffer({std::vector<float>(200, 0.2f), std::vector<float>(200, 0.6f)}));
    auto monoPlayer = quad.player(AudioFormat::standard(48000, 4));
    monoPlayer->scheduleBuffer(constantBuffer(0.1f, 200, 1)); // mono onto both front channels
    player->play();
    monoPlayer->play();
    quad.render(1);
    EXPECT_FLOAT_EQ(quad.output[0][10], 0.3f);
    EXPECT_FLOAT_EQ(quad.output[1][10], 0.7f);
    EXPECT_EQ(quad.output[2][10], 0.0f);
    EXPECT_EQ(quad.output[3][10], 0.0f);
}

TEST(GraphRules, ConnectionsRefuseLoopsAndDetachLetsGoOfTheNode) {
    AudioGraphEngine engine(AudioGraphEngine::Options{.notifierThread = false});
    auto a = std::make_shared<MixerNode>();
    auto b = std::make_shared<MixerNode>();
    auto player = std::make_shared<PlayerNode>();
    auto stranger = std::make_shared<PlayerNode>();
    ASSERT_TRUE(engine.attach(a) && engine.attach(b) && engine.attach(player));
    EXPECT_FALSE(engine.attach(player));
    EXPECT_TRUE(engine.connect(a, b));
    EXPECT_FALSE(engine.connect(b, a));        // a loop
    EXPECT_FALSE(engine.connect(a, player));   // a player takes no input
    EXPECT_FALSE(engine.connect(stranger, a)); // not attached
    EXPECT_FALSE(stranger->scheduleBuffer(constantBuffer(1, 10)));
    EXPECT_FALSE(engine.detach(engine.mainMixerNode()));
    EXPECT_TRUE(engine.connect(player, a, AudioFormat::standard(48000, 1)));
    EXPECT_EQ(player->outputFormat()->channelCount(), 1);
    EXPECT_FALSE(b->outputFormat()); // b feeds nothing yet
    EXPECT_EQ(engine.outputFormat(*engine.mainMixerNode())->channelCount(), 2);

    Harness h(256);
    int completed = 0;
    auto playing = h.player();
    playing->scheduleBuffer(constantBuffer(0.5f, 48000), std::nullopt, {},
                            [&](PlayerNode::Completion) { ++completed; });
    playing->play();
    h.render(1);
    ASSERT_TRUE(h.engine->detach(playing));
    EXPECT_EQ(playing->engine(), nullptr);
    EXPECT_FALSE(playing->isPlaying());
    h.render(1);
    h.engine->drainNotifications();
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(h.output[0][300], 0.0f);
}

TEST(GraphRules, AnUpdateBatchRewiresWithoutAHalfWiredBlock) {
    Harness h(256);
    auto player = h.player();
    auto effect = std::make_shared<EffectNode>(std::make_shared<GainStage>(1.0f));
    h.engine->attach(effect);
    player->scheduleBuffer(constantBuffer(0.5f, 48000));
    player->play();
    h.render(1);
    {
        AudioGraphEngine::UpdateBatch batch(*h.engine);
        h.engine->disconnectNodeOutput(player);
        h.render(1); // a block in the middle of the rewiring still renders the old wiring
        h.engine->connect(player, effect);
        h.engine->connect(effect, h.engine->mainMixerNode());
    }
    h.render(1);
    for (std::size_t i = 0; i < h.output[0].size(); ++i)
        ASSERT_FLOAT_EQ(h.output[0][i], 0.5f) << i;
}

} // namespace
} // namespace qv::audio::test
