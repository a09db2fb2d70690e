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
#include "store/command/ShowCommand.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/playback/TransportModes.h"
#include "store/recorder/SystemAudioRecorder.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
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
using capture::RecordingFormat;
using recorder::SystemAudioRecorder;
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

/// `store` on `sink` (loaded here) of the server PULSE_SERVER names, House routed to it, at unity gain: its
/// start and the sink's channel layout, or nothing (the test failed).
std::optional<std::pair<SoundServerStart, pa_channel_map>> startAtUnity(const StoreRig& rig, PrivateSink& sink,
                                                                        std::unique_ptr<AppStore>& store) {
    auto start = startStoreOnSink(rig, sink, store, true);
    if (!start) return std::nullopt;
    AudioEngine& engine = store->engine();
    const bool routed = engine.applyFullRouting(start->device, 2, std::nullopt, {}, {}) &&
                        engine.setDeviceBufferFrames(1024, start->device); // headroom on a busy machine
    const auto layout = start->hardware->sinkChannelMap(start->device);
    if (!routed || !layout) {
        ADD_FAILURE() << "House could not be routed to " << sink.uid();
        return std::nullopt;
    }
    store->playback().modes().setVolumeNorm(false);
    store->playback().modes().setMasterVolume(1.0f);
    return std::pair{std::move(*start), *layout};
}

/// A stereo file of the tone at half scale.
void writeTone(const std::filesystem::path& path, double seconds) {
    std::vector<float> tone(std::size_t(48000 * seconds));
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * float(std::sin(2 * M_PI * kToneHz * double(i) / 48000));
    writeWav(path, {tone, tone}, 48000, 32, true);
}

class SoundServerLoss : public testing::Test {
protected:
    /// A sound server of the test's own, and the store on a sink `name` of it (House there, at unity); a
    /// file of the tone for `seconds` at `path`.
    void startOn(const std::string& name, double seconds) {
        ASSERT_TRUE(server.start()) << "could not start a sound server of the test's own";
        setenv("PULSE_SERVER", server.address().c_str(), 1);
        sink = std::make_unique<PrivateSink>(name, 2, name);
        serverUp = Clock::now();
        started = startAtUnity(rig, *sink, store);
        ASSERT_TRUE(started);
        writeTone(path, seconds);
    }
    void TearDown() override { closeSoundServerStore(store); }

    StoreRig rig;
    OwnServer server;
    std::unique_ptr<PrivateSink> sink;
    Clock::time_point serverUp;
    std::unique_ptr<AppStore> store;
    std::optional<std::pair<SoundServerStart, pa_channel_map>> started;
    TempFolder media;
    std::filesystem::path path = media / "tone.wav";
};

TEST_F(SoundServerLoss, IsSaidPadsAreRefusedTheTakeIsKeptAndHouseReturnsToItsSinkByName) {
    startOn("qv_loss", 4);
    if (HasFatalFailure()) return;
    const auto& [start, layout] = *started;
    AudioEngine& engine = store->engine();
    PrivateSink& sink = *this->sink;
    const SoundButton pad = putSoundPad(*store, path, "Tone", 4, [](SoundButton& b) { b.loop = true; });
    const auto fire = [&] { store->playback().fire(pad, false, {}); };
    const auto fired = [&, once = false]() mutable {
        if (!once) fire();
        once = true;
        return engine.isButtonPlaying(pad.id);
    };
    const auto firstSound = timeToSound(sink, layout, fired);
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
    EXPECT_GT(engine.levelL(), 0.5f) << "the meters do not show the pad";

    server.stop();
    ASSERT_TRUE(settleUntil([&] { return !engine.soundServerUp(); }, kGuard)) << "the loss went unnoticed";
    EXPECT_TRUE(settleUntil([&] { return engine.levelL() == 0 && engine.levelR() == 0; }, kGuard))
        << "the meters stayed lit at " << engine.levelL();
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
    EXPECT_NE(again(), start.device) << "the new server kept the number: the name was not what found it";
    EXPECT_EQ(store->shell().statusMessage(), "Sound server back");
    EXPECT_EQ(store->shell().standingWarning(), "");
    const auto soundAgain = timeToSound(sink, layout, [&, once = false]() mutable {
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

// A GO while the server is gone plays nothing and says which cue could not play, and the stack keeps its
// place: once the server is back GO plays that cue. A step whose pre-wait outlives the server is refused
// when it falls due, and standby goes back to it.
TEST_F(SoundServerLoss, AGoThatCannotSoundIsRefusedAndTheStackKeepsItsPlace) {
    startOn("qv_loss_go", 1);
    if (HasFatalFailure()) return;
    const auto& layout = started->second;
    AudioEngine& engine = store->engine();
    PrivateSink& sink = *this->sink;
    // Cue 1, Cue 2 (with a pre-wait) and Cue 3 on pads 0 to 2.
    constexpr double kPreWait = 4;
    std::vector<Uuid> pads;
    Quorvale stack;
    store->document().editShow([&](ShowSet& show) {
        auto& page = show.groups[0].pages[0];
        for (std::size_t i = 0; i < 3; ++i) {
            SoundButton& b = page.buttons[i];
            b = SoundButton{b.id};
            b.title = "Cue " + std::to_string(i + 1);
            b.filePath = path.string();
            b.duration = 1;
            b.effects.volume = 1.0f;
            pads.push_back(b.id);
            StackStep step;
            step.buttonId = b.id;
            step.title = b.title;
            step.preWait = i == 1 ? kPreWait : 0;
            stack.steps.push_back(step);
        }
        show.stacks = std::vector<Quorvale>{stack};
    });
    store->stacks().setActiveStackId(stack.id);
    store->stacks().setStackPlayhead(0);
    const auto go = [&] { store->perform(ShowCommand::of(ShowCommand::Kind::stackGo)); };
    const auto nothingPlays = [&] {
        return std::none_of(pads.begin(), pads.end(), [&](const Uuid& p) { return engine.isButtonPlaying(p); });
    };
    const auto lose = [&] {
        server.stop();
        ASSERT_TRUE(settleUntil([&] { return !engine.soundServerUp(); }, kGuard)) << "the loss went unnoticed";
    };
    const auto comeBack = [&] {
        ASSERT_TRUE(server.start());
        sink.unload(); // the old server's module went with it
        ASSERT_TRUE(sink.load());
        ASSERT_TRUE(settleUntil(
            [&] {
                return engine.soundServerUp() &&
                       engine.broadcastDeviceID() == deviceWithUid(engine.detailedOutputDevices(), sink.uid());
            },
            kGuard))
            << "House is not on its sink again";
    };
    /// GO plays the pad `i` (heard at the sink).
    const auto goPlays = [&](std::size_t i) {
        const auto heard = timeToSound(sink, layout, [&, once = false]() mutable {
            if (!once) go();
            once = true;
            return engine.isButtonPlaying(pads[i]);
        });
        EXPECT_TRUE(heard) << "Cue " << i + 1 << " was not heard: " << store->shell().statusMessage();
    };

    lose();
    for (int press = 0; press < 2; ++press) {
        SCOPED_TRACE(testing::Message() << "GO " << press + 1 << " while the server is gone");
        go();
        EXPECT_EQ(store->shell().statusMessage(), "Couldn’t play “Cue 1” · Sound server lost \u2014 reconnecting");
        EXPECT_EQ(store->stacks().stackPlayhead(), 0) << "the refused GO used up a cue";
        EXPECT_FALSE(store->stacks().stackRunning());
        EXPECT_TRUE(nothingPlays());
    }
    comeBack();
    goPlays(0);
    EXPECT_EQ(store->stacks().stackPlayhead(), 1);

    // Cue 2's pre-wait runs; the server goes before it falls due.
    go();
    EXPECT_EQ(store->stacks().stackPlayhead(), 2);
    const auto pressed = Clock::now();
    lose();
    ASSERT_LT(Clock::now() - pressed, std::chrono::duration<double>(kPreWait * 0.75))
        << "the loss was noticed too late to judge the pre-wait";
    ASSERT_TRUE(settleUntil(
        [&] {
            return store->shell().statusMessage() == "Couldn’t play “Cue 2” · Sound server lost \u2014 reconnecting";
        },
        kGuard))
        << store->shell().statusMessage();
    EXPECT_EQ(store->stacks().stackPlayhead(), 1) << "standby did not go back to the cue that could not play";
    EXPECT_EQ(store->stacks().selectedStackStepId(), stack.steps[1].id);
    EXPECT_FALSE(store->stacks().stackRunning());
    EXPECT_TRUE(nothingPlays());
    comeBack();
    // The pre-wait again, then Cue 2, then Cue 3 at once.
    goPlays(1);
    goPlays(2);
    EXPECT_EQ(store->stacks().stackPlayhead(), 3);
    closeSoundServerStore(store);
}

} // namespace
} // namespace qv::test
