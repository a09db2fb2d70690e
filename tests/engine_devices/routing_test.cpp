// Bus routing heard on the device: hardware channel maps of a stereo house, placement on a wide house
// (decoded and streamed voices), the house pool rebuild, map re-assertion after a device switch and the
// bus mixer levels on re-activation.
#include "DeviceRig.h"

namespace qv::test {
namespace {

constexpr float kLeft = 0.4f;
constexpr float kRight = 0.2f;

struct Fixture {
    TempFolder dir;
    std::string shortPath = fixture(dir, "short.wav");
    std::string longPath = fixture(dir, "long.wav");
    Fixture() {
        writeWav(shortPath, {std::vector<float>(48000, kLeft), std::vector<float>(48000, kRight)}, 48000);
        // Longer than the streaming threshold: played from disk.
        const std::size_t frames = std::size_t(AudioEngine::kStreamThresholdSeconds + 1) * 8000;
        writeWav(longPath, {std::vector<float>(frames, kLeft), std::vector<float>(frames, kRight)}, 8000);
    }
};

SoundButton padOn(const std::string& path, CueOutputBus bus, std::vector<BusSend> sends = {}) {
    SoundButton b = pad(path);
    b.effects.outputBus = bus;
    if (!sends.empty()) b.effects.busSends = std::move(sends);
    return b;
}

/// Fires `b` (multi-play), waits for it to sound and returns the peak of each device channel over
/// 0.1 s of steady playback.
std::vector<float> levelsOf(EngineRig& rig, audiohw::DeviceId device, const SoundButton& b) {
    rig.engine->play(b, true);
    EXPECT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(b.id); }));
    rig.advance(0.02);
    rig.hardware->clearCapture();
    rig.advance(0.1);
    std::vector<float> peaks;
    for (const auto& ch : rig.hardware->capture(device))
        peaks.push_back(peakOf(ch));
    return peaks;
}

void expectLevels(const std::vector<float>& got, const std::vector<float>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t d = 0; d < want.size(); ++d)
        EXPECT_NEAR(got[d], want[d], 1e-4) << "device channel " << d;
}

// A stereo house: the engine's left and right reach the broadcast bus's device channels through the
// output's channel map; the monitor engine likewise through the monitor bus's map.
TEST(EngineRouting, AStereoHouseReachesTheBroadcastChannelsThroughTheHardwareMap) {
    struct Case {
        std::vector<int> busMap;
        std::vector<std::int32_t> hardwareMap;
    };
    const Case cases[] = {
        {{2, 3}, {-1, -1, 0, 1, -1, -1, -1, -1}},
        {{7, 9}, {-1, -1, -1, -1, -1, -1, -1, 0}}, // 9 is beyond the device: only the left is heard
        {{4}, {-1, -1, -1, -1, 0, -1, -1, -1}},
        {{3, 3}, {-1, -1, -1, 1, -1, -1, -1, -1}},   // one channel twice: it carries the right
        {{5, 1, 2}, {-1, 1, -1, -1, -1, 0, -1, -1}}, // entries after the second are ignored
    };
    Fixture files;
    EngineRig rig({dummyDevice("wide", "Wide", 8), dummyDevice("mon", "Mon", 2)});
    unity(*rig.engine);
    const auto wide = *idOf(rig, "wide");
    const auto mon = *idOf(rig, "mon");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.busMap));
        ASSERT_TRUE(rig.engine->applyFullRouting(
            wide, 2, mon, {{AudioBusId::broadcast, c.busMap}, {AudioBusId::monitor, {1, 0}}}, {}));
        EXPECT_EQ(rig.engine->houseChannelCount(), 2);
        EXPECT_EQ(rig.engine->broadcast().outputNode()->channelMap(), c.hardwareMap);
        std::vector<float> want(8, 0.0f);
        for (std::size_t d = 0; d < 8; ++d)
            if (c.hardwareMap[d] >= 0) want[d] = c.hardwareMap[d] == 0 ? kLeft : kRight;
        expectLevels(levelsOf(rig, wide, padOn(files.shortPath, CueOutputBus::broadcast)), want);
    }
    // The monitor's [1, 0] swaps its sides.
    EXPECT_EQ(rig.engine->monitor().outputNode()->channelMap(), (std::vector<std::int32_t>{1, 0}));
    expectLevels(levelsOf(rig, mon, padOn(files.shortPath, CueOutputBus::monitor)), {kRight, kLeft});
    EXPECT_FALSE(rig.engine->lastRoutingError());
}

// A wide house passes its channels straight through; each voice is laid on its buses' channels, whether
// it plays from memory or streams from disk.
TEST(EngineRouting, AWideHouseLaysEachVoiceOnItsBusesChannels) {
    Fixture files;
    EngineRig rig({dummyDevice("wide", "Wide", 8)});
    unity(*rig.engine);
    const auto wide = *idOf(rig, "wide");
    const std::map<AudioBusId, std::vector<int>> maps{{AudioBusId::broadcast, {0, 1}},
                                                      {AudioBusId::aux1, {2, 3}},
                                                      {AudioBusId::dsm, {5}},
                                                      {AudioBusId::aux2, {6, 7}}};
    ASSERT_TRUE(rig.engine->applyFullRouting(wide, 8, wide, maps, {{AudioBusId::aux1, 0.5f}}));
    EXPECT_EQ(rig.engine->houseChannelCount(), 8);
    EXPECT_EQ(rig.engine->houseFormat().channelCount(), 8);
    EXPECT_EQ(rig.engine->broadcast().outputNode()->channelMap(), (std::vector<std::int32_t>{0, 1, 2, 3, 4, 5, 6, 7}));

    const float mid = (kLeft + kRight) / 2;
    struct Case {
        const char* what;
        SoundButton pad;
        std::vector<float> want;
    };
    const Case cases[] = {
        // aux 1 at its table gain 0.5, plus a send to broadcast at 0.25.
        {"decoded aux 1 with a broadcast send",
         padOn(files.shortPath, CueOutputBus::aux1, {{AudioBusId::broadcast, 0.25f}}),
         {kLeft * 0.25f, kRight * 0.25f, kLeft * 0.5f, kRight * 0.5f, 0, 0, 0, 0}},
        {"decoded dsm on one channel", padOn(files.shortPath, CueOutputBus::dsm), {0, 0, 0, 0, 0, mid, 0, 0}},
        {"streamed aux 2", padOn(files.longPath, CueOutputBus::aux2), {0, 0, 0, 0, 0, 0, kLeft, kRight}},
        {"streamed dsm", padOn(files.longPath, CueOutputBus::dsm), {0, 0, 0, 0, 0, mid, 0, 0}},
        {"streamed aux 1 with a broadcast send",
         padOn(files.longPath, CueOutputBus::aux1, {{AudioBusId::broadcast, 0.25f}}),
         {kLeft * 0.25f, kRight * 0.25f, kLeft * 0.5f, kRight * 0.5f, 0, 0, 0, 0}},
        {"decoded aux 2 after the streamed voices",
         padOn(files.shortPath, CueOutputBus::aux2),
         {0, 0, 0, 0, 0, 0, kLeft, kRight}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.engine->hardStopPool(false);
        expectLevels(levelsOf(rig, wide, c.pad), c.want);
    }
    EXPECT_FALSE(rig.engine->lastRoutingError());
}

// Any house channel count from 1 to 64 builds a house pool that is heard; changing it stops the house
// voices, re-applying the same count leaves them playing.
TEST(EngineRouting, TheHouseChannelCountIsClampedAndEveryRebuiltPoolIsHeard) {
    EngineRig rig({dummyDevice("main", "Main", 2)});
    AudioEngine& e = *rig.engine;
    const auto main = *idOf(rig, "main");
    struct Case {
        int asked;
        int built;
    };
    int previous = 2;
    for (const Case c : {Case{0, 1}, Case{1, 1}, Case{3, 3}, Case{100, 64}, Case{2, 2}, Case{2, 2}}) {
        SCOPED_TRACE(c.asked);
        e.playTestTone(AudioBusId::broadcast, 30);
        ASSERT_TRUE(e.applyFullRouting(std::nullopt, c.asked, std::nullopt, {}, {}));
        EXPECT_EQ(e.houseChannelCount(), c.built);
        EXPECT_EQ(e.houseFormat().channelCount(), c.built);
        EXPECT_EQ(e.houseFormat().sampleRate(), e.stereoFormat().sampleRate());
        EXPECT_EQ(rig.busyCount(), c.built == previous ? 1 : 0) << "only a changed count stops the house voices";
        previous = c.built;
        EXPECT_EQ(e.bSlots().size(), std::size_t(AudioEngine::poolSize));
        EXPECT_TRUE(e.broadcast().isRunning());

        e.hardStopPool(false);
        rig.hardware->clearCapture();
        e.playTestTone(AudioBusId::broadcast, 0.2);
        rig.advance(0.15);
        EXPECT_GT(peakOf(heard(rig, main, 0)), 0.1f) << "the rebuilt house bus reaches the main mixer";
        e.hardStopPool(false);
    }
    EXPECT_FALSE(e.lastRoutingError());
}

// After the house device vanishes and the engine falls back to a two-channel device, the maps made
// for the wide device are fitted to it: the house narrows to stereo and broadcast [6, 7] becomes [0, 1].
TEST(EngineRouting, AfterASwitchToAStereoDeviceTheWideHouseNarrowsAndItsMapsAreFitted) {
    Fixture files;
    EngineRig rig({dummyDevice("main", "Main", 2), dummyDevice("wide", "Wide", 8)});
    unity(*rig.engine);
    AudioEngine& e = *rig.engine;
    firstEnumeration(rig);
    const auto wide = *idOf(rig, "wide");
    ASSERT_TRUE(
        e.applyFullRouting(wide, 8, wide, {{AudioBusId::broadcast, {6, 7}}, {AudioBusId::monitor, {4, 5}}}, {}));
    e.installDeviceChangeListener([&] { e.scheduleHotplugRefresh([] {}, 1.0); });
    audiohw::test::ListenerProbe probe(*rig.hardware);
    ASSERT_EQ(rig.hardware->removeDevice(wide), audiohw::kOk);
    ASSERT_TRUE(probe.waitUntil([&] { return probe.calls() >= 1; }));
    rig.settle();
    advanceDevices(rig, 1.0);

    const auto main = *idOf(rig, "main");
    EXPECT_EQ(e.broadcastDeviceID(), main);
    EXPECT_EQ(e.houseChannelCount(), 2);
    EXPECT_EQ(e.busPhysicalMaps().at(AudioBusId::broadcast), (std::vector<int>{0, 1}));
    EXPECT_EQ(e.busPhysicalMaps().at(AudioBusId::monitor), (std::vector<int>{0, 1}));
    expectLevels(levelsOf(rig, main, padOn(files.shortPath, CueOutputBus::broadcast)), {kLeft, kRight});

    // A map that fits the device is kept as it is.
    ASSERT_TRUE(e.applyFullRouting(main, 2, main, {{AudioBusId::broadcast, {1, 0}}}, {}));
    e.reassertHardwareOutputMaps();
    EXPECT_EQ(e.busPhysicalMaps().at(AudioBusId::broadcast), (std::vector<int>{1, 0}));
    EXPECT_EQ(e.broadcast().outputNode()->channelMap(), (std::vector<std::int32_t>{1, 0}));
}

// Re-activation puts the bus mixers back at master x bus gain: a mixer something left silent comes
// back, and a master the operator set to 0 stays at 0.
TEST(EngineRouting, ReactivationReappliesTheMasterAsItStands) {
    struct Case {
        float master;
        float broadcastGain;
        float monitorGain;
        float house;
        float monitor;
    };
    for (const Case c : {Case{0.0f, 1.0f, 1.0f, 0.0f, 0.0f}, Case{0.5f, 0.5f, 1.0f, 0.25f, 0.5f},
                         Case{0.87f, 0.0f, 2.0f, 0.0f, 0.87f}}) {
        SCOPED_TRACE(c.master);
        EngineRig rig;
        AudioEngine& e = *rig.engine;
        applyTransport(e, [&c](EngineTransport& t) { t.masterVolume = c.master; });
        e.setBusGains({{AudioBusId::broadcast, c.broadcastGain}, {AudioBusId::monitor, c.monitorGain}});
        e.bBus()->setOutputVolume(0);
        e.mBus()->setOutputVolume(0);
        e.applicationBecameActive();
        EXPECT_FLOAT_EQ(e.bBus()->outputVolume(), c.house);
        EXPECT_FLOAT_EQ(e.mBus()->outputVolume(), c.monitor);
    }
}

} // namespace
} // namespace qv::test
