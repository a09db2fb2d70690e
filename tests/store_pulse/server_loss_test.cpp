// A sound server that dies in the show: the store plays a pad on a null sink of a server of the test's
// own and a take records; the server is killed, then a new one answers on the same socket with its
// sinks under new numbers. Heard from the sink's monitor.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>

#include "engine/AudioEngine.h"
#include "platform/audio_hw/backends/pulse/PulseConnection.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsStore.h"
#include "pulse/MonitorRecorder.h"
#include "pulse/OwnServer.h"
#include "pulse/PulseTestSupport.h"
#include "recorder/RecorderTestSupport.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/playback/TransportModes.h"
#include "store/recorder/SystemAudioRecorder.h"
#include "store/shell/ShellState.h"
#include "support/EventLoop.h"
#include "support/SoundServerStore.h"
#include "support/StoreRig.h"
#include "support/TestFiles.h"

namespace qv::test {
namespace {

using audiohw::test::MonitorRecorder;
using audiohw::test::OwnServer;
using audiohw::test::PrivateSink;
using Clock = std::chrono::steady_clock;
using recorder::SystemAudioRecorder;
using capture::RecordingFormat;
using TakeKind = SystemAudioRecorder::Phase::Kind;

constexpr double kToneHz = 1000;
constexpr auto kGuard = std::chrono::seconds(20); // a hang, not a measure

/// Records the sink's monitor until its first sound after `fire` (true once the pad plays); how long that
/// took, or nothing.
std::optional<Clock::duration> timeToSound(PrivateSink& sink, const pa_channel_map& layout,
                                           const std::function<bool()>& fire) {
    MonitorRecorder recorder;
    std::string error;
    if (!recorder.start(sink.monitor(), layout, 48000, &error)) {
        ADD_FAILURE() << error;
        return std::nullopt;
    }
    const auto from = Clock::now();
    // The voice starts once the file is read, on the main thread's loop.
    if (!settleUntil(fire, kGuard)) {
        ADD_FAILURE() << "the pad never started";
        return std::nullopt;
    }
    const auto onset = recorder.waitForSound(0, kGuard);
    recorder.finish();
    if (!onset) return std::nullopt;
    return Clock::now() - from;
}

TEST(SoundServerLoss, IsSaidPadsAreRefusedTheTakeIsKeptAndHouseReturnsToItsSinkByName) {
    StoreRig rig;
    OwnServer server;
    ASSERT_TRUE(server.start()) << "could not start a sound server of the test's own";
    setenv("PULSE_SERVER", server.address().c_str(), 1);
    PrivateSink sink{"qv_loss", 2, "Loss"};

    const auto serverUp = Clock::now();
    std::unique_ptr<AppStore> store;
    const auto start = startStoreOnSink(rig, sink, store, true);
    ASSERT_TRUE(start);
    AudioEngine& engine = store->engine();
    ASSERT_TRUE(engine.applyFullRouting(start->device, 2, std::nullopt, {}, {}));
    ASSERT_TRUE(engine.setDeviceBufferFrames(1024, start->device)); // headroom on a busy machine
    store->playback().modes().setVolumeNorm(false);
    store->playback().modes().setMasterVolume(1.0f);
    const auto layout = start->hardware->sinkChannelMap(start->device);
    ASSERT_TRUE(layout);

    TempFolder media;
    const auto path = media / "tone.wav";
    std::vector<float> tone(48000 * 4);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * float(std::sin(2 * M_PI * kToneHz * double(i) / 48000));
    writeWav(path, {tone, tone}, 48000, 32, true);
    const SoundButton pad = putSoundPad(*store, path, "Tone", 4, [](SoundButton& b) { b.loop = true; });
    const auto fire = [&] { store->playback().fire(pad, false, {}); };
    const auto fired = [&, once = false]() mutable {
        if (!once) fire();
        once = true;
        return engine.isButtonPlaying(pad.id);
    };
    const auto firstSound = timeToSound(sink, *layout, fired);
    ASSERT_TRUE(firstSound) << "the pad was never heard before the loss: " << store->shell().statusMessage();
    // The machine's own pace: connecting, listing and a first sound, as a return must do them again.
    const auto firstRound = Clock::now() - serverUp;

    Settings settings{makeMemorySettingsStore()};
    settings.set(SystemAudioRecorder::outputFolderKey, (media / "Takes").string());
    settings.set(SystemAudioRecorder::formatKey, std::string(displayText(RecordingFormat::wavPCM)));
    SystemAudioRecorder recorder(settings);
    recorder.start("Through the loss");
    ASSERT_TRUE(settleUntil([&] { return recorder.phase().kind != TakeKind::preparing; }, kGuard));
    ASSERT_EQ(recorder.phase().kind, TakeKind::recording) << recorder.phase().message;
    ASSERT_TRUE(settleUntil([&] { return recorder.elapsed() >= 1.0; }, kGuard));
    const double recordedBeforeLoss = recorder.elapsed();

    server.stop();
    ASSERT_TRUE(settleUntil([&] { return !engine.soundServerUp(); }, kGuard)) << "the loss went unnoticed";
    EXPECT_EQ(store->shell().statusMessage(), "Sound server lost \u2014 reconnecting");
    EXPECT_FALSE(engine.isButtonPlaying(pad.id)) << "a pad was left playing in silence";
    fire();
    EXPECT_EQ(store->shell().statusMessage(), "Couldn’t play “Tone” · Sound server lost \u2014 reconnecting");
    EXPECT_EQ(store->shell().standingWarning(), "Sound server lost \u2014 reconnecting") << "it stands while lost";
    EXPECT_FALSE(engine.isButtonPlaying(pad.id));

    // The take ends with what it has, its file whole: every second recorded before the loss is in it.
    ASSERT_TRUE(settleUntil([&] { return recorder.phase().kind == TakeKind::failed; }, kGuard));
    ASSERT_TRUE(recorder.recordingURL());
    ASSERT_TRUE(settleUntil([&] { return recorder.takes().size() == 1u; }, kGuard)) << "the take was not kept";
    const auto take = readPcm(*recorder.recordingURL());
    EXPECT_GE(double(take.info.frames) / take.info.samplerate, recordedBeforeLoss - 0.25) << recorder.phase().message;
    EXPECT_LE(double(take.info.frames) / take.info.samplerate, recorder.elapsed() + 0.25);

    // The new server numbers its sinks afresh: another comes first, so the old number names another sink.
    ASSERT_TRUE(server.start());
    const auto back = Clock::now();
    PrivateSink decoy{"qv_decoy", 2, "Decoy"};
    ASSERT_TRUE(decoy.load());
    sink.unload(); // the old server's module went with it
    ASSERT_TRUE(sink.load());
    const auto again = [&] { return deviceWithUid(engine.detailedOutputDevices(), sink.uid()); };
    ASSERT_TRUE(settleUntil([&] { return engine.soundServerUp() && engine.broadcastDeviceID() == again(); }, kGuard))
        << "House is not on its sink again";
    EXPECT_NE(again(), start->device) << "the new server kept the number: the name was not what found it";
    EXPECT_EQ(store->shell().statusMessage(), "Sound server back");
    EXPECT_EQ(store->shell().standingWarning(), "");
    const auto soundAgain = timeToSound(sink, *layout, [&, once = false]() mutable {
        if (!once) fire();
        once = true;
        return engine.isButtonPlaying(pad.id);
    });
    ASSERT_TRUE(soundAgain) << "the pad was not heard after the server came back";
    const auto returned = Clock::now() - back;
    // One reconnect interval, then what the first start took on this machine.
    EXPECT_LE(returned, audiohw::PulseConnection::kReconnectInterval + 2 * firstRound)
        << "the pad sounded again " << std::chrono::duration<double>(returned).count() << " s after the server";
    closeSoundServerStore(store);
}

} // namespace
} // namespace qv::test
