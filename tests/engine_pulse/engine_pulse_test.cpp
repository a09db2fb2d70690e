// The engine on the private PulseAudio server of `make test`: a house routed to an 8-channel null sink
// is heard on the channels its patch names (recorded from the sink's monitor), and the engine follows
// the sink when it is unloaded and sees it when it is loaded again. The sinks are this test's own
// (unique names), so other tests on the shared server are not disturbed. Without a server every test
// here fails.
#include "audio_hw/AudioHwTestSupport.h"
#include "engine/EngineRig.h"
#include "platform/audio/OutputNode.h"
#include "platform/audio_hw/backends/pulse/PulseAudioHardware.h"
#include "pulse/MonitorRecorder.h"

#include <QAbstractEventDispatcher>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <random>
#include <unistd.h>

namespace qv::test {
namespace {

using audiohw::test::MonitorRecorder;
using audiohw::test::toneAmplitude;

constexpr double kLeftHz = 500; // whole cycles in every 480-frame window at 48 kHz
constexpr double kRightHz = 700;
constexpr double kToneHz = 1000;
constexpr float kPadLevel = 0.5f;

std::optional<std::string> pactl(const QStringList& args) {
    QProcess p;
    p.start("pactl", args);
    if (!p.waitForFinished(10000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
    return p.readAllStandardOutput().trimmed().toStdString();
}

/// A null sink of this test's own: loaded on demand, unloaded when it goes.
class OwnSink {
public:
    OwnSink() {
        std::random_device random;
        uid_ = "qv_engine_8ch_" + std::to_string(getpid()) + "_" + std::to_string(random() % 1000000);
    }
    ~OwnSink() { unload(); }
    const std::string& uid() const { return uid_; }
    bool load() {
        const auto module =
            pactl({"load-module", "module-null-sink", QString::fromStdString("sink_name=" + uid_), "channels=8",
                   "rate=48000", "format=float32le", "sink_properties=device.description=QV-Engine-8ch"});
        if (module) module_ = *module;
        return module.has_value();
    }
    bool unload() {
        if (module_.empty()) return true;
        const bool ok = pactl({"unload-module", QString::fromStdString(module_)}).has_value();
        module_.clear();
        return ok;
    }

private:
    std::string uid_;
    std::string module_;
};

class EnginePulse : public testing::Test {
protected:
    void SetUp() override {
        ensureQtApp();
        // Loaded before the hardware connects, so its first device list already holds the sink.
        ASSERT_TRUE(sink.load()) << "pactl load-module failed (PULSE_SERVER=" << (getenv("PULSE_SERVER") ?: "unset")
                                 << ")";
        std::string reason;
        hw = audiohw::PulseAudioHardware::create(&reason);
        ASSERT_TRUE(hw) << "no PulseAudio server: " << reason;
        engine = std::make_unique<AudioEngine>(hw);
        // What the store does: every device-list change asks for a debounced refresh.
        engine->installDeviceChangeListener([this] { engine->scheduleHotplugRefresh([] {}, 0.2); });
        ASSERT_TRUE(waitFor([&] { return listed(sink.uid()).has_value(); })) << "the engine never listed the sink";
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

    /// Runs the main thread's events until `done` holds; false after `seconds`.
    bool waitFor(const std::function<bool()>& done, double seconds = 15) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(int(seconds * 1000));
        while (!done()) {
            if (std::chrono::steady_clock::now() >= deadline) return false;
            QTimer wake; // the engine's own timers wake the loop too; this bounds each wait
            wake.setSingleShot(true);
            wake.start(20);
            QCoreApplication::eventDispatcher()->processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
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

    /// Records the sink's monitor from now until `channel` has sounded for half a second; empty when
    /// it never does.
    MonitorRecorder::Channels record(const std::function<void()>& start, int channel, std::size_t* onset) {
        MonitorRecorder recorder;
        std::string error;
        const auto layout = hw->sinkChannelMap(sinkId);
        if (!layout || !recorder.start(sink.uid() + ".monitor", *layout, 48000, &error)) {
            ADD_FAILURE() << "cannot record the sink's monitor: " << error;
            return {};
        }
        start();
        const bool heard = recorder.waitUntil(
            [&](const MonitorRecorder::Channels& data) {
                const auto& ch = data[std::size_t(channel)];
                const auto it = std::find_if(ch.begin(), ch.end(), [](float v) { return v != 0.0f; });
                *onset = std::size_t(it - ch.begin());
                return it != ch.end() && ch.size() >= *onset + kSettle + kWindow;
            },
            std::chrono::seconds(15));
        auto data = recorder.finish();
        if (!heard) {
            ADD_FAILURE() << "nothing on device channel " << channel << " of the sink";
            return {};
        }
        return data;
    }

    /// The median over whole-cycle windows, so that a dropout on a loaded machine does not decide it.
    static double amplitude(const std::vector<float>& ch, std::size_t onset, double hz) {
        std::vector<double> windows;
        for (std::size_t w = 0; w + kCycleWindow <= kWindow; w += kCycleWindow)
            windows.push_back(toneAmplitude(ch, onset + kSettle + w, kCycleWindow, hz, 48000));
        std::nth_element(windows.begin(), windows.begin() + long(windows.size() / 2), windows.end());
        return windows[windows.size() / 2];
    }
    /// Peak over the measured stretch (what the server still held of earlier sound comes before it).
    static float peak(const std::vector<float>& ch, std::size_t onset) {
        float p = 0;
        for (std::size_t i = onset + kSettle; i < std::min(ch.size(), onset + kSettle + kWindow); ++i)
            p = std::max(p, std::abs(ch[i]));
        return p;
    }

    static constexpr std::size_t kSettle = 2400; // past the tone's rise
    static constexpr std::size_t kWindow = 14400;
    static constexpr std::size_t kCycleWindow = 480;

    TempFolder dir;
    std::string padPath = fixture(dir, "pad.wav");
    OwnSink sink;
    std::shared_ptr<audiohw::PulseAudioHardware> hw;
    std::unique_ptr<AudioEngine> engine;
    audiohw::DeviceId sinkId = 0;
};

struct Mode {
    const char* what;
    int houseChannels;
    std::map<AudioBusId, std::vector<int>> maps;
    CueOutputBus padBus;
    int padLeft, padRight;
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
         6,
         AudioBusId::aux3,
         2,
         3},
        {"stereo house",
         2,
         {{AudioBusId::broadcast, {2, 3}}, {AudioBusId::aux2, {6, 7}}},
         CueOutputBus::broadcast,
         2,
         3,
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
        auto data = record(
            [&] {
                engine->play(b, true);
                ASSERT_TRUE(waitFor([&] { return engine->isButtonPlaying(b.id); }));
            },
            m.padLeft, &onset);
        ASSERT_EQ(data.size(), 8u);
        EXPECT_NEAR(amplitude(data[std::size_t(m.padLeft)], onset, kLeftHz), kPadLevel, 0.01);
        EXPECT_NEAR(amplitude(data[std::size_t(m.padRight)], onset, kRightHz), kPadLevel, 0.01);
        EXPECT_NEAR(amplitude(data[std::size_t(m.padLeft)], onset, kRightHz), 0.0, 0.01);
        for (int d = 0; d < 8; ++d)
            if (d != m.padLeft && d != m.padRight) {
                EXPECT_LT(peak(data[std::size_t(d)], onset), 1e-6f) << "channel " << d;
            }
        engine->hardStopPool(false);

        // The test tone of another bus: a quarter-scale 1 kHz sine on that bus's pair only.
        data = record([&] { engine->playTestTone(m.toneBus, 1.0); }, m.toneLeft, &onset);
        ASSERT_EQ(data.size(), 8u);
        EXPECT_NEAR(amplitude(data[std::size_t(m.toneLeft)], onset, kToneHz), 0.25, 0.01);
        EXPECT_NEAR(amplitude(data[std::size_t(m.toneRight)], onset, kToneHz), 0.25, 0.01);
        for (int d = 0; d < 8; ++d)
            if (d != m.toneLeft && d != m.toneRight) {
                EXPECT_LT(peak(data[std::size_t(d)], onset), 1e-6f) << "channel " << d;
            }
        ASSERT_TRUE(waitFor([&] { return engine->voices().empty(); })) << "the tone's voice never ended";
        if (m.houseChannels == 2) {
            EXPECT_EQ(engine->broadcast().outputNode()->channelMap(),
                      (std::vector<std::int32_t>{-1, -1, 0, 1, -1, -1, -1, -1}));
        }
    }
}

TEST_F(EnginePulse, UnloadingTheHouseSinkWhileAPadPlaysMovesTheHouseToTheDefaultAndReloadingIsSeen) {
    ASSERT_TRUE(engine->applyFullRouting(sinkId, 2, std::nullopt, {{AudioBusId::broadcast, {0, 1}}}, {}));
    const SoundButton b = loopingPad(CueOutputBus::broadcast);
    engine->play(b, true);
    ASSERT_TRUE(waitFor([&] { return engine->elapsed(b.id) > 0.2; })) << "the pad never played on the sink";
    const auto fallback = hw->defaultOutputDevice();
    ASSERT_TRUE(fallback);
    ASSERT_NE(*fallback, sinkId);

    ASSERT_TRUE(sink.unload());
    ASSERT_TRUE(waitFor([&] { return engine->broadcastDeviceID() == fallback; }))
        << "the house engine stayed on the vanished sink";
    EXPECT_FALSE(listed(sink.uid()));
    EXPECT_TRUE(engine->voices().empty()) << "a voice was left on the vanished sink";
    EXPECT_FALSE(engine->isButtonPlaying(b.id));
    EXPECT_TRUE(engine->broadcast().isRunning());
    EXPECT_FALSE(engine->lastRoutingError()) << *engine->lastRoutingError();

    // The house plays on the device it moved to.
    engine->play(b, true);
    EXPECT_TRUE(waitFor([&] { return engine->elapsed(b.id) > 0.2; })) << "nothing played after the move";
    engine->hardStopPool(false);

    ASSERT_TRUE(sink.load());
    EXPECT_TRUE(waitFor([&] { return listed(sink.uid()).has_value(); })) << "the reloaded sink was never listed";
    EXPECT_FALSE(engine->devicesBusy());
}

} // namespace
} // namespace qv::test
