// The bus test tone heard on the device: its shape, frequency and level, the channels it reaches, its
// place in the voice list, and the house map put back however the tone ends.
#include "DeviceRig.h"

namespace qv::test {
namespace {

constexpr double kToneGain = 0.25;

// The tone's own sample i of a `frames`-frame tone (before any gain).
double toneSample(std::int64_t i, std::int64_t frames) {
    const std::int64_t ramp = 960;
    double e = 1;
    if (i > frames - ramp)
        e = double(frames - i) / double(ramp);
    else if (i < ramp)
        e = double(i) / double(ramp);
    return std::sin(2 * std::numbers::pi * 1000.0 * double(i) / 48000.0) * kToneGain * e;
}

std::vector<std::int32_t> broadcastPairOn8 = {0, 1, -1, -1, -1, -1, -1, -1};

TEST(EngineTestTone, AOneSecondToneIsA1kHzSineAtAQuarterWith20msRampsThenItsVoiceEnds) {
    EngineRig rig;
    AudioEngine& e = *rig.engine;
    // The player is at master x the bus's table gain and the bus mixer at master x its own gain.
    const double gain = 0.87 * 0.87;
    e.playTestTone(AudioBusId::broadcast, 1.0);
    ASSERT_EQ(e.voices().size(), 1u);
    EXPECT_EQ(e.voices()[0].title, "Test \u00b7 Broadcast");
    EXPECT_EQ(e.voices()[0].path, "");
    EXPECT_FALSE(e.voices()[0].onMonitor);
    rig.advance(1.04);
    EXPECT_EQ(e.voices().size(), 1u);
    rig.advance(0.02); // 1.05 s after the start its voice is stopped
    EXPECT_TRUE(e.voices().empty());
    rig.advance(0.1);

    const auto left = rig.channel(0);
    const auto right = rig.channel(1);
    EXPECT_EQ(left, right);
    const long first = firstAbove(left, 0.0f); // the tone's frame 1 (frame 0 is exactly 0)
    ASSERT_GT(first, 0);
    const std::size_t onset = std::size_t(first - 1);
    long last = -1;
    for (long i = long(left.size()) - 1; i >= 0; --i)
        if (left[std::size_t(i)] != 0.0f) {
            last = i;
            break;
        }
    EXPECT_EQ(last - long(onset), 47999) << "48000 frames";
    // Frame 480 is half-way up the rise, 960 before the end at full level, the last frame at 1/960;
    // each checked a quarter cycle on, where the sine peaks.
    for (std::int64_t i : {492, 720, 24012, 47040, 47052, 47999}) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(left[onset + std::size_t(i)], toneSample(i, 48000) * gain, 2e-6);
    }
    EXPECT_NEAR(amplitudeAt(left, onset + 10000, 4800, 1000), kToneGain * gain, 1e-4);
    EXPECT_LT(amplitudeAt(left, onset + 10000, 4800, 1500), 1e-5);
    EXPECT_LT(amplitudeAt(left, onset + 10000, 4800, 3000), 1e-5);
}

// A stereo house points its hardware map at the tested bus for the tone's length, then puts the
// broadcast bus back.
TEST(EngineTestTone, OnAStereoHouseTheToneIsHeardOnlyOnTheTestedBusChannelsThenBroadcastIsBack) {
    EngineRig rig({dummyDevice("wide", "Wide", 8)});
    AudioEngine& e = *rig.engine;
    const auto wide = *idOf(rig, "wide");
    ASSERT_TRUE(e.applyFullRouting(wide, 2, wide, {{AudioBusId::broadcast, {0, 1}}, {AudioBusId::aux2, {4, 5}}},
                                   {{AudioBusId::aux2, 0.5f}}));
    rig.hardware->clearCapture();
    e.playTestTone(AudioBusId::aux2, 1.0);
    EXPECT_EQ(e.broadcast().outputNode()->channelMap(), (std::vector<std::int32_t>{-1, -1, -1, -1, 0, 1, -1, -1}));
    rig.advance(0.5);
    for (int d = 0; d < 8; ++d) {
        const auto ch = heard(rig, wide, d);
        // Player at master x aux 2's 0.5, house bus mixer at master.
        const double want = d == 4 || d == 5 ? kToneGain * 0.87 * 0.5 * 0.87 : 0.0;
        EXPECT_NEAR(amplitudeAt(ch, 12000, 4800, 1000), want, 1e-4) << "device channel " << d;
    }
    rig.advance(0.54);
    EXPECT_EQ(e.broadcast().outputNode()->channelMap(), (std::vector<std::int32_t>{-1, -1, -1, -1, 0, 1, -1, -1}));
    rig.advance(0.02);
    EXPECT_EQ(e.broadcast().outputNode()->channelMap(), broadcastPairOn8);
    EXPECT_TRUE(e.voices().empty());
}

// However a tone's voice ends early, the house map goes back to the broadcast channels at once, so the
// show's next cue plays from the right speakers.
TEST(EngineTestTone, AToneEndedEarlyInAnyWayPutsTheBroadcastChannelsBack) {
    TempFolder dir;
    const auto path = fixture(dir, "cue.wav");
    writeWav(path, constant(0.3f, 48000), 48000);
    struct Ending {
        const char* what;
        std::function<void(EngineRig&)> end;
    };
    const Ending endings[] = {
        {"stop all", [](EngineRig& r) { r.engine->hardStopPool(false); }},
        {"hard stop of the voice",
         [](EngineRig& r) {
             for (const auto& s : r.engine->bSlots())
                 if (s->busy) r.engine->hardStop(*s, false);
         }},
        {"fade out",
         [](EngineRig& r) {
             r.engine->fadeOut(r.engine->voices().at(0).id, 0.1);
             r.advance(0.2);
         }},
        {"a pad fired without multi-play",
         [&](EngineRig& r) {
             r.engine->play(pad(path), false);
             ASSERT_TRUE(r.waitFor([&] { return r.engine->isPlaying() && r.engine->voices()[0].title == "Pad"; }));
         }},
        {"the house device assigned again",
         [](EngineRig& r) {
             const auto wide = *idOf(r, "wide");
             ASSERT_TRUE(r.engine->applyFullRouting(wide, 2, wide, r.engine->busPhysicalMaps(), {}));
         }},
    };
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.what);
        EngineRig rig({dummyDevice("wide", "Wide", 8)});
        AudioEngine& e = *rig.engine;
        unity(e);
        const auto wide = *idOf(rig, "wide");
        ASSERT_TRUE(
            e.applyFullRouting(wide, 2, wide, {{AudioBusId::broadcast, {2, 3}}, {AudioBusId::scoreboard, {6, 7}}}, {}));
        e.playTestTone(AudioBusId::scoreboard, 1.0);
        rig.advance(0.3);
        ASSERT_EQ(e.broadcast().outputNode()->channelMap()[6], 0);
        ending.end(rig);
        EXPECT_EQ(e.broadcast().outputNode()->channelMap(), (std::vector<std::int32_t>{-1, -1, 0, 1, -1, -1, -1, -1}));

        // The show's next cue is heard on the broadcast channels only.
        e.hardStopPool(false);
        auto cue = pad(path, "Cue");
        e.play(cue, true);
        ASSERT_TRUE(rig.waitFor([&] { return e.isButtonPlaying(cue.id); }));
        rig.advance(0.02);
        rig.hardware->clearCapture();
        rig.advance(0.1);
        for (int d = 0; d < 8; ++d)
            EXPECT_NEAR(peakOf(heard(rig, wide, d)), d == 2 || d == 3 ? 0.3f : 0.0f, 1e-4) << "device channel " << d;
    }
}

TEST(EngineTestTone, OverlappingTonesKeepTheMapOnATestedBusUntilTheLastEnds) {
    EngineRig rig({dummyDevice("wide", "Wide", 8)});
    AudioEngine& e = *rig.engine;
    const auto wide = *idOf(rig, "wide");
    ASSERT_TRUE(e.applyFullRouting(wide, 2, wide, {{AudioBusId::aux1, {2, 3}}, {AudioBusId::aux2, {4, 5}}}, {}));
    e.playTestTone(AudioBusId::aux1, 5.0);
    e.playTestTone(AudioBusId::aux2, 0.5);
    rig.advance(0.6);
    EXPECT_EQ(e.broadcast().outputNode()->channelMap(), (std::vector<std::int32_t>{-1, -1, 0, 1, -1, -1, -1, -1}));
    e.hardStopPool(false);
    EXPECT_EQ(e.broadcast().outputNode()->channelMap(), broadcastPairOn8);
}

TEST(EngineTestTone, TheMonitorToneLeavesTheHouseMapAlone) {
    EngineRig rig({dummyDevice("wide", "Wide", 8), dummyDevice("mon", "Mon", 2)});
    AudioEngine& e = *rig.engine;
    const auto wide = *idOf(rig, "wide");
    const auto mon = *idOf(rig, "mon");
    ASSERT_TRUE(e.applyFullRouting(wide, 2, mon, {{AudioBusId::broadcast, {2, 3}}, {AudioBusId::monitor, {1}}}, {}));
    const auto houseMap = e.broadcast().outputNode()->channelMap();
    rig.hardware->clearCapture();
    e.playTestTone(AudioBusId::monitor, 0.5);
    EXPECT_EQ(e.broadcast().outputNode()->channelMap(), houseMap);
    ASSERT_EQ(e.voices().size(), 1u);
    EXPECT_TRUE(e.voices()[0].onMonitor);
    EXPECT_EQ(e.voices()[0].title, "Test \u00b7 Monitor");
    rig.advance(0.3);
    EXPECT_NEAR(amplitudeAt(heard(rig, mon, 1), 4800, 4800, 1000), kToneGain * 0.87 * 0.87, 1e-4);
    EXPECT_LT(peakOf(heard(rig, mon, 0)), 1e-6f);
    for (int d = 0; d < 8; ++d)
        EXPECT_LT(peakOf(heard(rig, wide, d)), 1e-6f);
    rig.advance(0.3);
    EXPECT_TRUE(e.voices().empty());
    EXPECT_EQ(e.broadcast().outputNode()->channelMap(), houseMap);
}

TEST(EngineTestTone, OnAWideHouseTheToneIsPlacedOnTheBusChannelsAndTheMapStaysThrough) {
    EngineRig rig({dummyDevice("wide", "Wide", 8)});
    AudioEngine& e = *rig.engine;
    const auto wide = *idOf(rig, "wide");
    ASSERT_TRUE(e.applyFullRouting(wide, 8, wide, {{AudioBusId::aux1, {6, 7}}}, {}));
    const auto through = e.broadcast().outputNode()->channelMap();
    rig.hardware->clearCapture();
    e.playTestTone(AudioBusId::aux1, 1.0);
    EXPECT_EQ(e.broadcast().outputNode()->channelMap(), through);
    rig.advance(0.5);
    for (int d = 0; d < 8; ++d) {
        const double want = d >= 6 ? kToneGain * 0.87 * 0.87 : 0.0;
        EXPECT_NEAR(amplitudeAt(heard(rig, wide, d), 12000, 4800, 1000), want, 1e-4) << "device channel " << d;
    }
    rig.advance(0.6);
    EXPECT_TRUE(e.voices().empty());
    EXPECT_EQ(e.broadcast().outputNode()->channelMap(), through);
}

TEST(EngineTestTone, WithEveryHouseSlotBusyTheFirstBusyVoiceMakesWay) {
    EngineRig rig;
    AudioEngine& e = *rig.engine;
    for (int i = 0; i < AudioEngine::poolSize; ++i)
        e.playTestTone(AudioBusId::broadcast, 30);
    e.playTestTone(AudioBusId::monitor, 30);
    ASSERT_EQ(rig.busyCount(), AudioEngine::poolSize);
    const auto firstSlot = e.bSlots()[0];
    const auto before = firstSlot->buttonId;
    e.playTestTone(AudioBusId::scoreboard, 1.0);
    EXPECT_EQ(rig.busyCount(), AudioEngine::poolSize);
    EXPECT_EQ(rig.busyCount(true), 1); // the monitor voice is not the one taken
    EXPECT_NE(firstSlot->buttonId, before);
    EXPECT_EQ(firstSlot->title, "Test \u00b7 Scoreboard");
    EXPECT_EQ(e.voices().size(), std::size_t(AudioEngine::poolSize + 1));
    EXPECT_EQ(e.voices()[0].title, "Test \u00b7 Scoreboard");
    EXPECT_NE(e.voices()[0].buttonId, e.voices()[1].buttonId);
}

} // namespace
} // namespace qv::test
