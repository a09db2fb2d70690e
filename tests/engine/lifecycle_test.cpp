// Construction, master volume, housekeeping restarts and tear-down of the engine.
#include "EngineRig.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/OutputNode.h"

namespace qv::test {
namespace {

// Stands in for the GUI application: the same activation signal.
class StandInApplication : public QObject {
    Q_OBJECT
signals:
    void applicationStateChanged(Qt::ApplicationState state);
};

TEST(EngineLifecycle, ConstructionBuildsTwoIdlePoolsAtTheDefaultMasterOnRunningGraphs) {
    EngineRig rig;
    AudioEngine& e = *rig.engine;
    ASSERT_EQ(e.bSlots().size(), 12u);
    ASSERT_EQ(e.mSlots().size(), 12u);
    for (const auto* pool : {&e.bSlots(), &e.mSlots()})
        for (const auto& slot : *pool) {
            EXPECT_FALSE(slot->busy);
            EXPECT_EQ(slot->chain, CueEffectChain{});
            EXPECT_TRUE(slot->dynamics != nullptr); // the dynamics unit could be made
        }
    EXPECT_TRUE(e.voices().empty());
    EXPECT_FLOAT_EQ(e.masterVolume(), 0.87f);
    EXPECT_FLOAT_EQ(e.bBus()->outputVolume(), 0.87f);
    EXPECT_FLOAT_EQ(e.mBus()->outputVolume(), 0.87f);
    EXPECT_TRUE(e.broadcast().isRunning());
    EXPECT_TRUE(e.monitor().isRunning());
    EXPECT_EQ(e.stereoFormat().channelCount(), 2);
    EXPECT_DOUBLE_EQ(e.stereoFormat().sampleRate(), 48000);
    EXPECT_EQ(e.houseFormat(), e.stereoFormat());
    EXPECT_EQ(e.houseChannelCount(), 2);

    // Idle pools render silence.
    rig.advance(0.1);
    EXPECT_EQ(peakOf(rig.channel(0)), 0.0f);
}

TEST(EngineLifecycle, MasterVolumeDrivesBothBusMixersAtOnce) {
    EngineRig rig;
    int notified = 0;
    QObject::connect(rig.engine.get(), &AudioEngine::masterVolumeChanged, [&] { ++notified; });
    applyTransport(*rig.engine, [](EngineTransport& t) { t.masterVolume = 0; });
    EXPECT_FLOAT_EQ(rig.engine->bBus()->outputVolume(), 0.0f);
    EXPECT_FLOAT_EQ(rig.engine->mBus()->outputVolume(), 0.0f);
    applyTransport(*rig.engine, [](EngineTransport& t) { t.masterVolume = 0; });
    EXPECT_EQ(notified, 2); // every assignment notifies
    rig.engine->setBusGains({{AudioBusId::broadcast, 0.5f}});
    applyTransport(*rig.engine, [](EngineTransport& t) { t.masterVolume = 0.8f; });
    EXPECT_FLOAT_EQ(rig.engine->bBus()->outputVolume(), 0.4f);
    EXPECT_FLOAT_EQ(rig.engine->mBus()->outputVolume(), 0.8f);
}

TEST(EngineLifecycle, HousekeepingRestartsAStoppedGraphWithinItsPass) {
    EngineRig rig;
    rig.engine->broadcast().stop();
    rig.engine->monitor().stop();
    ASSERT_FALSE(rig.engine->broadcast().isRunning());
    rig.advance(0.21); // six meter ticks: one housekeeping pass
    EXPECT_TRUE(rig.engine->broadcast().isRunning());
    EXPECT_TRUE(rig.engine->monitor().isRunning());

    rig.engine->monitor().stop();
    rig.engine->applicationBecameActive();
    EXPECT_TRUE(rig.engine->monitor().isRunning());
}

TEST(EngineLifecycle, BecomingActiveRestartsStoppedGraphsAndPutsTheHouseBackOnItsChannels) {
    StandInApplication application;
    EngineRig rig({engineTestDevice(4)}, &application);
    AudioEngine& e = *rig.engine;
    unity(e);
    ASSERT_TRUE(e.applyFullRouting(rig.device, 2, rig.device, {{AudioBusId::broadcast, {2, 3}}}, {}));
    // Something else moved the house map and the system stopped both graphs.
    e.broadcast().outputNode()->setChannelMap({0, 1, -1, -1});
    e.broadcast().stop();
    e.monitor().stop();

    emit application.applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_FALSE(e.broadcast().isRunning());
    emit application.applicationStateChanged(Qt::ApplicationActive);
    EXPECT_TRUE(e.broadcast().isRunning());
    EXPECT_TRUE(e.monitor().isRunning());

    TempFolder dir;
    const auto path = fixture(dir, "pad.wav");
    writeWav(path, constant(0.5f, 48000), 48000);
    const auto b = pad(path);
    e.play(b, true);
    ASSERT_TRUE(rig.waitFor([&] { return e.isButtonPlaying(b.id); }));
    rig.advance(0.02);
    rig.hardware->clearCapture();
    rig.advance(0.1);
    EXPECT_EQ(peakOf(rig.channel(0)), 0.0f);
    EXPECT_EQ(peakOf(rig.channel(1)), 0.0f);
    EXPECT_NEAR(peakOf(rig.channel(2)), 0.5f, 1e-4);
    EXPECT_NEAR(peakOf(rig.channel(3)), 0.5f, 1e-4);
}

TEST(EngineLifecycle, WithoutAnyOutputDeviceTheEngineStillBuildsAndNeverCrashes) {
    testing::internal::CaptureStdout();
    EngineRig rig(std::vector<audiohw::DummyDeviceConfig>{});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Quorvales engine start failed: "), std::string::npos);
    EXPECT_EQ(rig.engine->bSlots().size(), 12u);
    EXPECT_FALSE(rig.engine->broadcast().isRunning());
    rig.clock->advance(1.0); // housekeeping keeps retrying quietly
    EXPECT_FALSE(rig.engine->broadcast().isRunning());
}

TEST(EngineLifecycle, HousekeepingReclaimsAVoiceWhoseEndNeverRanButNotWhilePausedSuppressedOrLooping) {
    EngineRig rig;
    TempFolder dir;
    const auto path = fixture(dir, "short.wav");
    writeWav(path, constant(0.5f, 4800), 48000); // 0.1 s
    auto once = pad(path, "Once");
    auto looping = pad(path, "Loop");
    looping.loop = true;
    rig.engine->play(once, true);
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(once.id); }));
    rig.engine->play(looping, true);
    auto& slot = *rig.engine->bSlots()[0];
    // As if the player stopped under the voice (a graph restart): its audio is dropped unplayed, so the
    // voice's end never comes.
    slot.player->stop();

    rig.engine->setSuppressUIPublish(true);
    rig.advance(0.5);
    EXPECT_TRUE(rig.engine->isButtonPlaying(once.id)); // no reclaim while publication is suppressed
    rig.engine->setSuppressUIPublish(false);
    applyTransport(*rig.engine, [](EngineTransport& t) { t.paused = true; });
    EXPECT_FALSE(rig.engine->isPlaying()); // listed, but not playing
    EXPECT_EQ(rig.engine->voices().size(), 2u);
    rig.advance(0.5);
    EXPECT_TRUE(rig.engine->isButtonPlaying(once.id)); // nor while paused
    applyTransport(*rig.engine, [](EngineTransport& t) { t.paused = false; });
    slot.player->stop();
    rig.advance(0.25); // the next pass finds it stopped and long past its end
    EXPECT_FALSE(rig.engine->isButtonPlaying(once.id));
    EXPECT_TRUE(rig.engine->isButtonPlaying(looping.id)); // a loop keeps playing: never reclaimed
    EXPECT_EQ(rig.engine->nowPlaying()->buttonId, looping.id);
}

TEST(EngineLifecycle, PrefetchedPadsFireFromTheCacheAndAStockRefreshEmptiesIt) {
    EngineRig rig;
    TempFolder dir;
    const auto path = fixture(dir, "pad.wav");
    writeWav(path, constant(0.5f, 4800), 48000);
    rig.engine->prefetch({path, path, ""});
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->decodedAudioCache().size() == 1; }));
    const auto b = pad(path);
    rig.engine->play(b, false);
    EXPECT_TRUE(rig.engine->isButtonPlaying(b.id)); // started at once: a cache hit
    rig.engine->stockSoundsRefreshed();
    EXPECT_EQ(rig.engine->decodedAudioCache().size(), 0u);
}

TEST(EngineLifecycle, DestroyingTheEngineWithTimersPendingIsClean) {
    EngineRig rig;
    rig.advance(0.05);
    rig.engine.reset();
    EXPECT_EQ(rig.clock->pendingCount(), 0);
}

// No sound server at start-up: the graphs have nothing to play on. Housekeeping keeps trying without
// telling the same failure again and again; the first device to appear (a server coming up) is played
// at its own rate, which the engine's buffers follow: a pad written at the rate before sounds for its
// length on it.
TEST(EngineLifecycle, AGraphWithoutADeviceStartsOnTheFirstOneToAppearAtThatDevicesRate) {
    TempFolder dir;
    testing::internal::CaptureStdout();
    EngineRig rig(std::vector<audiohw::DummyDeviceConfig>{});
    unity(*rig.engine);
    rig.advance(1.0); // five housekeeping passes
    const std::string told = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(rig.engine->broadcast().isRunning());
    std::size_t lines = 0;
    for (std::size_t at = told.find("engine start failed"); at != std::string::npos;
         at = told.find("engine start failed", at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << told; // once per graph
    const double before = rig.engine->stereoFormat().sampleRate();

    auto config = engineTestDevice();
    config.sampleRate = before == 44100 ? 48000 : 44100; // a device of another rate
    const auto device = rig.hardware->addDevice(config);
    ASSERT_TRUE(device);
    ASSERT_EQ(rig.hardware->setDefaultOutputDevice(*device), audiohw::kOk); // as a server announces its own
    rig.device = *device;
    rig.advance(0.21); // one housekeeping pass
    ASSERT_TRUE(rig.engine->broadcast().isRunning());
    EXPECT_TRUE(rig.engine->monitor().isRunning());
    EXPECT_DOUBLE_EQ(rig.engine->broadcast().sampleRate(), config.sampleRate);
    EXPECT_DOUBLE_EQ(rig.engine->stereoFormat().sampleRate(), config.sampleRate);

    const std::string path = fixture(dir, "tone.wav");
    writeWav(path, constant(0.5f, std::size_t(before) / 10), int(before));
    const auto b = pad(path);
    rig.hardware->clearCapture();
    rig.engine->play(b, false);
    ASSERT_TRUE(rig.waitFor([&] { return rig.engine->isButtonPlaying(b.id); }));
    rig.advance(0.2);
    const auto left = rig.channel(0);
    EXPECT_NEAR(peakOf(left), 0.5f, 0.01f);
    const auto sounding = std::count_if(left.begin(), left.end(), [](float v) { return std::fabs(v) > 0.25f; });
    EXPECT_NEAR(double(sounding), config.sampleRate / 10, config.sampleRate * 0.002);
}

} // namespace
} // namespace qv::test

#include "lifecycle_test.moc"
