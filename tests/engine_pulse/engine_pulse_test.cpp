// The engine on the private PulseAudio server of `make test`: a house routed to an 8-channel null sink
// is heard on the channels its patch names (recorded from the sink's monitor), and when the sink is
// unloaded the house is heard on the server's default sink, and the sink is seen when it is loaded
// again. The 8-channel sinks are each test's own (unique names), so other tests on the shared server are
// not disturbed. Without a server every test here fails.
#include "audio_hw/AudioHwTestSupport.h"
#include "engine/EngineRig.h"
#include "platform/audio/OutputNode.h"
#include "platform/audio_hw/backends/pulse/PulseAudioHardware.h"
#include "pulse/MonitorRecorder.h"
#include "pulse/PulseTestSupport.h"
#include "support/EventLoop.h"

#include <algorithm>
#include <chrono>

namespace qv::test {
namespace {

using audiohw::test::kSettle;
using audiohw::test::MonitorRecorder;
using audiohw::test::peakOf;
using audiohw::test::PrivateSink;
using audiohw::test::toneLevel;

constexpr double kLeftHz = 500; // whole cycles in every 480-frame window at 48 kHz
constexpr double kRightHz = 700;
constexpr double kToneHz = 1000;
constexpr float kPadLevel = 0.5f;

class EnginePulse : public testing::Test {
protected:
    void SetUp() override {
        ensureQtApp();
        // Loaded before the hardware connects, so its first device list already holds the sink.
        std::string why;
        ASSERT_TRUE(sink.load(&why)) << why << " (PULSE_SERVER=" << (getenv("PULSE_SERVER") ?: "unset") << ")";
        std::string reason;
        hw = audiohw::PulseAudioHardware::create(&reason);
        ASSERT_TRUE(hw) << "no PulseAudio server: " << reason;
        engine = std::make_unique<AudioEngine>(hw);
        // What the store does: every device-list change asks for a debounced refresh.
        engine->installDeviceChangeListener([this] { engine->scheduleHotplugRefresh([] {}, 0.2); });
        ASSERT_TRUE(settleUntil([&] { return listed(sink.uid()).has_value(); }, std::chrono::seconds(15)))
            << "the engine never listed the sink";
        sinkId = *listed(sink.uid());
        unity(*engine);
        ASSERT_TRUE(engine->setDeviceBufferFrames(1024, sinkId)); // headroom on a busy machine
        writeWav(
            padPath,
            {audio::test::sine(kLeftHz, 48000, 48000, kPadLevel), audio::test::sine(kRightHz, 48000, 48000, kPadLevel)},
            48000);
    }
    void TearDown() override {
        if (engine) engine->hardStopPool(false);
        engine.reset();
    }

    std::optional<std::uint32_t> listed(const std::string& uid) const {
        for (const auto& d : engine->detailedOutputDevices())
            if (d.uid == uid) return d.deviceID();
        return std::nullopt;
    }

    SoundButton loopingPad(CueOutputBus bus) const {
        SoundButton b = pad(padPath);
        b.effects.outputBus = bus;
        b.loop = true;
        return b;
    }

    /// Records `device`'s monitor from now until `channel` has sounded for a while; empty when it never
    /// does. `onset` is the index of its first sound.
    MonitorRecorder::Channels record(audiohw::DeviceId device, const std::function<void()>& start, int channel,
                                     std::size_t* onset) {
        MonitorRecorder recorder;
        std::string error;
        const auto layout = hw->sinkChannelMap(device);
        const auto info = hw->deviceInfo(device);
        if (!layout || !info || !recorder.start(info->uid + ".monitor", *layout, 48000, &error)) {
            ADD_FAILURE() << "cannot record the monitor of device " << device << ": " << error;
            return {};
        }
        start();
        // The main thread keeps running its events meanwhile, as the application's does: a device-list
        // refresh (other tests load and unload sinks) must not find it blocked.
        std::optional<std::size_t> heard;
        settleUntil([&] { return (heard = recorder.soundSoFar(channel)).has_value(); }, std::chrono::seconds(10));
        auto data = recorder.finish();
        if (!heard) {
            ADD_FAILURE() << "nothing on channel " << channel << " of " << info->uid << " ("
                          << audiohw::test::describeRecording(data) << ")";
            return {};
        }
        *onset = *heard;
        return data;
    }

    /// Plays the pad and records `device` until the pad's left channel (device channel `left`) sounds.
    MonitorRecorder::Channels recordPad(audiohw::DeviceId device, const SoundButton& b, int left, std::size_t* onset) {
        const auto play = [&] {
            engine->play(b, true);
            ASSERT_TRUE(settleUntil([&] { return engine->isButtonPlaying(b.id); }, std::chrono::seconds(15)));
        };
        return record(device, play, left, onset);
    }

    /// The pad's left tone on device channel `left` and its right tone on the next, each on its own,
    /// and silence on every other channel.
    static void expectPadOn(const MonitorRecorder::Channels& data, std::size_t onset, int left) {
        const auto l = std::size_t(left), r = l + 1;
        ASSERT_GT(data.size(), r);
        EXPECT_NEAR(amplitude(data[l], onset, kLeftHz), kPadLevel, 0.01);
        EXPECT_NEAR(amplitude(data[r], onset, kRightHz), kPadLevel, 0.01);
        EXPECT_NEAR(amplitude(data[l], onset, kRightHz), 0.0, 0.01);
        for (std::size_t d = 0; d < data.size(); ++d)
            if (d != l && d != r) {
                EXPECT_LT(peak(data[d], onset), 1e-6f) << "channel " << d;
            }
    }

    /// The level of the `hz` component over the measured stretch.
    static double amplitude(const std::vector<float>& ch, std::size_t onset, double hz) {
        return toneLevel(ch, onset + kSettle, hz);
    }
    /// Peak over the measured stretch (what the server still held of earlier sound comes before it).
    static float peak(const std::vector<float>& ch, std::size_t onset) { return peakOf(ch, onset + kSettle); }

    TempFolder dir;
    std::string padPath = fixture(dir, "pad.wav");
    PrivateSink sink{"qv_engine_8ch", 8, "QV-Engine-8ch"};
    std::shared_ptr<audiohw::PulseAudioHardware> hw;
    std::unique_ptr<AudioEngine> engine;
    audiohw::DeviceId sinkId = 0;
};

struct Mode {
    const char* what;
    int houseChannels;
    std::map<AudioBusId, std::vector<int>> maps;
    CueOutputBus padBus;
    int padLeft; // and the next channel for the right
    AudioBusId toneBus;
    int toneLeft, toneRight;
};

TEST_F(EnginePulse, TheHouseOnThe8ChannelSinkPlaysEachBusOnTheChannelsItsPatchNames) {
    const Mode modes[] = {
        {"wide house",
         8,
         {{AudioBusId::broadcast, {0, 1}}, {AudioBusId::aux1, {5, 6}}, {AudioBusId::aux3, {2, 3}}},
         CueOutputBus::aux1,
         5,
         AudioBusId::aux3,
         2,
         3},
        {"stereo house",
         2,
         {{AudioBusId::broadcast, {2, 3}}, {AudioBusId::aux2, {6, 7}}},
         CueOutputBus::broadcast,
         2,
         AudioBusId::aux2,
         6,
         7},
    };
    for (const Mode& m : modes) {
        SCOPED_TRACE(m.what);
        ASSERT_TRUE(engine->applyFullRouting(sinkId, m.houseChannels, std::nullopt, m.maps, {}))
            << engine->lastRoutingError().value_or("");
        EXPECT_EQ(engine->houseChannelCount(), m.houseChannels);

        // A pad of the bus: left and right on the patched pair, nothing elsewhere.
        const SoundButton b = loopingPad(m.padBus);
        std::size_t onset = 0;
        auto data = recordPad(sinkId, b, m.padLeft, &onset);
        ASSERT_EQ(data.size(), 8u);
        expectPadOn(data, onset, m.padLeft);
        engine->hardStopPool(false);

        // The test tone of another bus: a quarter-scale 1 kHz sine on that bus's pair only.
        data = record(
            sinkId, [&] { engine->playTestTone(m.toneBus, 1.0); }, m.toneLeft, &onset);
        ASSERT_EQ(data.size(), 8u);
        EXPECT_NEAR(amplitude(data[std::size_t(m.toneLeft)], onset, kToneHz), 0.25, 0.01);
        EXPECT_NEAR(amplitude(data[std::size_t(m.toneRight)], onset, kToneHz), 0.25, 0.01);
        for (int d = 0; d < 8; ++d)
            if (d != m.toneLeft && d != m.toneRight) {
                EXPECT_LT(peak(data[std::size_t(d)], onset), 1e-6f) << "channel " << d;
            }
        ASSERT_TRUE(settleUntil([&] { return engine->voices().empty(); }, std::chrono::seconds(15)))
            << "the tone's voice never ended";
        if (m.houseChannels == 2) {
            EXPECT_EQ(engine->broadcast().outputNode()->channelMap(),
                      (std::vector<std::int32_t>{-1, -1, 0, 1, -1, -1, -1, -1}));
        }
    }
}

TEST_F(EnginePulse, UnloadingTheHouseSinkWhileAPadPlaysMovesTheHouseToTheDefaultAndReloadingIsSeen) {
    // Nothing else plays on the server's default sink (tests that play load sinks of their own), so what
    // its monitor holds is this test's sound.
    const auto fallback = hw->defaultOutputDevice();
    ASSERT_TRUE(fallback);
    ASSERT_NE(*fallback, sinkId);
    // A pair the default sink does not have: after the move the house has to play on channels it has.
    ASSERT_TRUE(engine->applyFullRouting(sinkId, 2, std::nullopt, {{AudioBusId::broadcast, {6, 7}}}, {}));
    const SoundButton b = loopingPad(CueOutputBus::broadcast);
    std::size_t onset = 0;
    auto data = recordPad(sinkId, b, 6, &onset);
    {
        SCOPED_TRACE("on the house sink");
        expectPadOn(data, onset, 6);
    }

    ASSERT_TRUE(sink.unload());
    ASSERT_TRUE(settleUntil([&] { return engine->broadcastDeviceID() == fallback; }, std::chrono::seconds(15)))
        << "the house engine stayed on the vanished sink";
    EXPECT_FALSE(listed(sink.uid()));
    EXPECT_TRUE(engine->voices().empty()) << "a voice was left on the vanished sink";
    EXPECT_FALSE(engine->isButtonPlaying(b.id));
    EXPECT_TRUE(engine->broadcast().isRunning());
    EXPECT_FALSE(engine->lastRoutingError()) << *engine->lastRoutingError();

    // The house plays on the device it moved to: the pad is heard on the default sink's monitor.
    data = recordPad(*fallback, b, 0, &onset);
    {
        SCOPED_TRACE("on the default sink after the move");
        expectPadOn(data, onset, 0);
    }
    engine->hardStopPool(false);

    ASSERT_TRUE(sink.load());
    EXPECT_TRUE(settleUntil([&] { return listed(sink.uid()).has_value(); }, std::chrono::seconds(15)))
        << "the reloaded sink was never listed";
    EXPECT_FALSE(engine->devicesBusy());
}

} // namespace
} // namespace qv::test
