// Runs against the private PulseAudio server of `make test` (scripts/test-services.sh) and its null
// sinks qv_test_stereo and qv_test_8ch. Without a server every test here fails.
#include "audio_hw/AudioHwTestSupport.h"
#include "platform/audio_hw/backends/pulse/PulseAudioHardware.h"
#include "pulse/MonitorRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

using namespace qv::audiohw;
using namespace qv::audiohw::test;

namespace {

// Runs a pactl command against the test server; its standard output, or nothing when it failed.
std::optional<std::string> pactl(const std::string& args) {
    FILE* p = popen(("pactl " + args + " 2>&1").c_str(), "r");
    if (!p) return std::nullopt;
    std::string out;
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, p))
        out.append(buf, n);
    if (pclose(p) != 0) return std::nullopt;
    return out;
}

// A null sink of the test's own (no other test records it), unloaded when the test ends.
class PrivateSink {
public:
    PrivateSink(const std::string& uid, int channels, const std::string& description) {
        if (auto module = pactl("load-module module-null-sink channels=" + std::to_string(channels) +
                                " sink_name=" + uid + " sink_properties=device.description=" + description))
            module_ = std::to_string(std::stoul(*module));
    }
    ~PrivateSink() { unload(); }
    bool loaded() const { return !module_.empty(); }
    bool unload() {
        const bool ok = loaded() && pactl("unload-module " + module_).has_value();
        module_.clear();
        return ok;
    }

private:
    std::string module_;
};

// A server of the test's own, from the same script as the shared one, that the test may stop and start.
class OwnServer {
public:
    OwnServer() {
        char pattern[] = "/tmp/qv-own-server.XXXXXX"; // short: the socket path must stay the same
        if (mkdtemp(pattern)) dir_ = pattern;
    }
    ~OwnServer() {
        stop();
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    /// The same kind of server as the shared one: PulseAudio, or PipeWire's for the PipeWire run.
    bool start() { return !dir_.empty() && script("_qv_" + kind() + "_start " + dir_) && read(); }
    /// Returns once the server is gone.
    void stop() {
        if (pid_ > 0) script("_qv_" + kind() + "_stop_stale " + dir_);
        pid_ = 0;
    }
    const std::string& address() const { return address_; }

private:
    static std::string kind() {
        const char* which = getenv("QV_TEST_SOUND_SERVER");
        return which && std::string(which) == "pipewire" ? "pipewire" : "pulse";
    }
    static bool script(const std::string& call) {
        const char* path = getenv("QV_TEST_SERVICES_SCRIPT");
        return path && std::system(("bash -c \"source '" + std::string(path) + "' && " + call + "\"").c_str()) == 0;
    }
    bool read() {
        std::ifstream(dir_ + "/server.pid") >> pid_;
        std::ifstream(dir_ + "/server.address") >> address_;
        return pid_ > 0 && !address_.empty();
    }
    std::string dir_, address_;
    pid_t pid_ = 0;
};

class PulseTest : public testing::Test {
protected:
    void SetUp() override {
        std::string reason;
        hw = PulseAudioHardware::create(&reason);
        ASSERT_TRUE(hw) << "no PulseAudio server (PULSE_SERVER=" << (getenv("PULSE_SERVER") ?: "unset")
                        << "): " << reason;
        stereo = findUid(*hw, "qv_test_stereo");
        eight = findUid(*hw, "qv_test_8ch");
        ASSERT_TRUE(stereo && eight) << "the test server's null sinks are missing";
        // The run against PipeWire must really be on PipeWire (and the other one must not).
        const auto info = pactl("info");
        ASSERT_TRUE(info);
        const char* which = getenv("QV_TEST_SOUND_SERVER");
        const bool pipewire = which && std::string(which) == "pipewire";
        EXPECT_EQ(info->find("on PipeWire") != std::string::npos, pipewire) << *info;
    }
    std::shared_ptr<PulseAudioHardware> hw;
    std::optional<DeviceId> stereo, eight;
};

// Remembers, at every device-list notification, which uids the list showed then.
class UidLog {
public:
    explicit UidLog(AudioHardware& hw)
        : probe_(hw, [seen = seen_, raw = &hw] {
              std::set<std::string> uids;
              for (auto id : raw->devices())
                  if (auto info = raw->deviceInfo(id)) uids.insert(info->uid);
              std::lock_guard lock(seen->mutex);
              seen->calls.push_back(std::move(uids));
          }) {}
    ListenerProbe& probe() { return probe_; }
    /// Whether a notification showed the uid listed, and whether a later one showed it gone.
    bool sawAdded(const std::string& uid) { return firstCall(uid, true, 0).has_value(); }
    bool sawAddedThenRemoved(const std::string& uid) {
        const auto added = firstCall(uid, true, 0);
        return added && firstCall(uid, false, *added + 1);
    }

private:
    std::optional<std::size_t> firstCall(const std::string& uid, bool listed, std::size_t from) {
        std::lock_guard lock(seen_->mutex);
        for (std::size_t i = from; i < seen_->calls.size(); ++i)
            if ((seen_->calls[i].count(uid) > 0) == listed) return i;
        return std::nullopt;
    }
    struct Seen {
        std::mutex mutex;
        std::vector<std::set<std::string>> calls;
    };
    std::shared_ptr<Seen> seen_ = std::make_shared<Seen>();
    ListenerProbe probe_;
};

} // namespace

TEST_F(PulseTest, ListsSinksByServerNameIndexAndDescription) {
    const auto s = hw->deviceInfo(*stereo);
    const auto e = hw->deviceInfo(*eight);
    EXPECT_EQ(s->name, "QV-Test-Stereo");
    EXPECT_EQ(s->outputChannels, 2);
    EXPECT_EQ(s->inputChannels, 0);
    EXPECT_EQ(e->name, "QV-Test-8ch");
    EXPECT_EQ(e->outputChannels, 8);
    EXPECT_EQ(e->nominalSampleRate, 48000);
    EXPECT_TRUE(e->alive);
    EXPECT_EQ(hw->defaultOutputDevice(), stereo);
    // Monitors are not input devices; the test server's default source is one.
    EXPECT_FALSE(hw->defaultInputDevice());
    for (auto id : hw->devices())
        EXPECT_EQ(hw->deviceInfo(id)->uid.find(".monitor"), std::string::npos);

    const auto listing = pactl("list short sinks");
    ASSERT_TRUE(listing);
    std::istringstream lines(*listing);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        DeviceId index;
        std::string name;
        fields >> index >> name;
        if (name == "qv_test_8ch") {
            EXPECT_EQ(index, *eight);
        }
    }
}

TEST_F(PulseTest, FactoryChoosesPulseWhenTheServerAnswers) {
    unsetenv("QUORVALES_AUDIO_BACKEND");
    auto chosen = createAudioHardware();
    EXPECT_EQ(chosen->backendName(), "pulse");
}

TEST_F(PulseTest, ToneOnDeviceChannelsFiveAndSixOnlyReachesTheSinkMonitor) {
    const auto layout = hw->sinkChannelMap(*eight);
    ASSERT_TRUE(layout);
    MonitorRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.start("qv_test_8ch.monitor", *layout, 48000, &error)) << error;

    ASSERT_EQ(hw->setBufferFrameSize(*eight, 1024), kOk); // headroom on a busy machine
    ToneSource tone({{1000, 0.5}, {1000, 0.25}});
    auto stream = hw->openOutput(tone, *eight, 2);
    ASSERT_EQ(stream->setChannelMap({-1, -1, -1, -1, -1, 0, 1, -1}), kOk);
    ASSERT_EQ(stream->start(), kOk);
    EXPECT_EQ(stream->deviceChannels(), 8);

    constexpr std::size_t kSettle = 480, kWindow = 4800, kCycleWindow = 480; // 10 ms: 10 whole cycles
    std::size_t onset = 0;
    const bool heard = recorder.waitUntil(
        [&](const MonitorRecorder::Channels& data) {
            const auto& ch = data[5];
            const auto it = std::find_if(ch.begin(), ch.end(), [](float v) { return v != 0.0f; });
            onset = static_cast<std::size_t>(it - ch.begin());
            return it != ch.end() && ch.size() >= onset + kSettle + kWindow;
        },
        std::chrono::seconds(10));
    stream->stop();
    const auto data = recorder.finish();
    ASSERT_TRUE(heard) << "no tone on device channel 5 of the monitor; rendered " << stream->renderedFrames();
    EXPECT_FALSE(tone.oversized);

    // The median over short windows of whole cycles, so that a dropout on a loaded machine does not
    // decide the result.
    const auto amplitude = [&](int channel, double hz) {
        std::vector<double> windows;
        for (std::size_t w = 0; w + kCycleWindow <= kWindow; w += kCycleWindow)
            windows.push_back(toneAmplitude(data[channel], onset + kSettle + w, kCycleWindow, hz, 48000));
        std::nth_element(windows.begin(), windows.begin() + windows.size() / 2, windows.end());
        return windows[windows.size() / 2];
    };
    EXPECT_NEAR(amplitude(5, 1000), 0.5, 0.01);
    EXPECT_NEAR(amplitude(6, 1000), 0.25, 0.01);
    EXPECT_NEAR(amplitude(5, 1500), 0.0, 0.01); // a pure tone
    for (int d : {0, 1, 2, 3, 4, 7}) {
        float peak = 0;
        for (float v : data[d])
            peak = std::max(peak, std::abs(v));
        EXPECT_LT(peak, 1e-6f) << "device channel " << d;
    }
}

TEST_F(PulseTest, LoadedNullSinkAppearsAndUnloadedOneIsReportedGone) {
    UidLog log(*hw);
    ListenerProbe& wait = log.probe();
    const std::string uid = "qv_hotplug_" + std::to_string(getpid());
    PrivateSink sink(uid, 4, "QV-Hotplug");
    ASSERT_TRUE(sink.loaded()) << "pactl load-module failed";

    ASSERT_TRUE(wait.waitUntil([&] { return log.sawAdded(uid); })) << "no change notification listed " << uid;
    const auto id = findUid(*hw, uid);
    ASSERT_TRUE(id);
    EXPECT_EQ(hw->deviceInfo(*id)->outputChannels, 4);
    EXPECT_EQ(hw->deviceInfo(*id)->name, "QV-Hotplug");

    KnownSource source;
    auto stream = hw->openOutput(source, *id, 2);
    ASSERT_EQ(stream->start(), kOk);
    EXPECT_TRUE(wait.waitUntil([&] { return stream->renderedFrames() > 0; }));

    ASSERT_TRUE(sink.unload());
    EXPECT_TRUE(wait.waitUntil([&] { return log.sawAddedThenRemoved(uid); }))
        << "no change notification without " << uid;
    EXPECT_FALSE(findUid(*hw, uid));
    EXPECT_TRUE(wait.waitUntil([&] { return !stream->isRunning(); })) << "the stream outlived its sink";
    EXPECT_EQ(hw->setNominalSampleRate(*id, 48000), kUnknownDevice);
    EXPECT_EQ(hw->setBufferFrameSize(*id, 256), kUnknownDevice);
    EXPECT_EQ(stream->start(), kUnknownDevice);
}

TEST_F(PulseTest, RateAndBufferSizeReopenStreamsAndFailOnBadDevices) {
    KnownSource source;
    auto stream = hw->openOutput(source, *stereo, 2);
    ASSERT_EQ(stream->start(), kOk);
    EXPECT_EQ(stream->sampleRate(), 48000);
    EXPECT_EQ(stream->maxFramesPerBlock(), 512);

    // The sink keeps its rate; this process's streams render at the new one and the server resamples.
    ASSERT_EQ(hw->setNominalSampleRate(*stereo, 44100), kOk);
    EXPECT_EQ(hw->deviceInfo(*stereo)->nominalSampleRate, 44100);
    EXPECT_EQ(stream->sampleRate(), 44100);
    EXPECT_EQ(source.preparedRate, 44100);
    ASSERT_EQ(hw->setBufferFrameSize(*stereo, 256), kOk);
    EXPECT_EQ(hw->deviceInfo(*stereo)->bufferFrameSize, 256u);
    EXPECT_EQ(stream->maxFramesPerBlock(), 256);
    EXPECT_TRUE(stream->isRunning());
    const auto before = stream->renderedFrames();
    ListenerProbe wait(*hw);
    // More than the three blocks that fill the stream at start: the server is taking them.
    EXPECT_TRUE(wait.waitUntil([&] { return stream->renderedFrames() > before + 4 * 256; }));
    EXPECT_FALSE(source.oversized);
    EXPECT_FALSE(source.clockJumps);

    // A second hardware object (another process, in effect) still sees the sink's own rate.
    std::string reason;
    auto other = PulseAudioHardware::create(&reason);
    ASSERT_TRUE(other) << reason;
    EXPECT_EQ(other->deviceInfo(*stereo)->nominalSampleRate, 48000);

    const DeviceId unknown = 0x7ffffff0;
    EXPECT_EQ(hw->setNominalSampleRate(unknown, 48000), kUnknownDevice);
    EXPECT_EQ(hw->setBufferFrameSize(unknown, 256), kUnknownDevice);
    EXPECT_EQ(hw->setNominalSampleRate(*stereo, 1000), kBadArgument);
    EXPECT_EQ(hw->setNominalSampleRate(*stereo, 44100.5), kBadArgument);
    EXPECT_EQ(hw->setBufferFrameSize(*stereo, 0), kBadArgument);
    EXPECT_EQ(hw->deviceInfo(*stereo)->nominalSampleRate, 44100);
}

// Asked to move this process's stream to another sink, a server either refuses (the stream asked not to
// be moved) and the stream plays on where it was put, or moves it anyway and the stream goes quiet and
// reports stopped: it never plays on a device nobody chose.
TEST_F(PulseTest, AStreamTheServerWouldMoveNeverPlaysOnTheOtherDevice) {
    const std::string from = "qv_move_from_" + std::to_string(getpid()), to = "qv_move_to_" + std::to_string(getpid());
    PrivateSink fromSink(from, 2, "QV-Move-From"), toSink(to, 2, "QV-Move-To");
    ASSERT_TRUE(fromSink.loaded() && toSink.loaded()) << "pactl load-module failed";
    ListenerProbe wait(*hw);
    ASSERT_TRUE(wait.waitUntil([&] { return findUid(*hw, from) && findUid(*hw, to); }));
    const DeviceId put = *findUid(*hw, from);
    KnownSource source;
    auto stream = hw->openOutput(source, put, 2);
    ASSERT_EQ(stream->start(), kOk);
    ASSERT_TRUE(wait.waitUntil([&] { return stream->renderedFrames() > 0; }));

    // This process's one sink input, by the process id the client library announces.
    const auto inputs = pactl("list sink-inputs");
    ASSERT_TRUE(inputs);
    std::optional<std::string> ours;
    std::string current;
    std::istringstream lines(*inputs);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Sink Input #", 0) == 0) current = line.substr(12);
        if (line.find("application.process.id = \"" + std::to_string(getpid()) + "\"") != std::string::npos)
            ours = current;
    }
    ASSERT_TRUE(ours) << *inputs;

    const bool moved = pactl("move-sink-input " + *ours + " " + to).has_value();
    if (moved) {
        EXPECT_TRUE(wait.waitUntil([&] { return !stream->isRunning(); })) << "the moved stream still runs";
    } else {
        const auto before = stream->renderedFrames();
        EXPECT_TRUE(wait.waitUntil([&] { return stream->renderedFrames() > before + 4 * 512; }));
        EXPECT_TRUE(stream->isRunning());
        const auto listing = pactl("list short sink-inputs");
        ASSERT_TRUE(listing);
        std::istringstream shortLines(*listing);
        for (std::string line; std::getline(shortLines, line);) {
            std::istringstream fields(line);
            std::string index;
            DeviceId sink = 0;
            fields >> index >> sink;
            if (index == *ours) {
                EXPECT_EQ(sink, put) << "refused, yet moved";
            }
        }
    }
    std::printf("the server %s the move\n", moved ? "made" : "refused");
}

TEST(PulseServerLoss, DevicesGoDeadWithTheServerAndComeBackWithIt) {
    OwnServer server;
    ASSERT_TRUE(server.start()) << "could not start a sound server of the test's own";
    const std::string shared = getenv("PULSE_SERVER") ?: "";
    setenv("PULSE_SERVER", server.address().c_str(), 1);
    std::string reason;
    auto hw = PulseAudioHardware::create(&reason);
    setenv("PULSE_SERVER", shared.c_str(), 1);
    ASSERT_TRUE(hw) << reason;
    const auto before = findUid(*hw, "qv_test_8ch");
    ASSERT_TRUE(before);
    ListenerProbe wait(*hw);

    server.stop();
    EXPECT_TRUE(wait.waitUntil([&] {
        const auto info = hw->deviceInfo(*before);
        return info && !info->alive && wait.calls() > 0;
    })) << "the devices of a stopped server still look alive";
    EXPECT_EQ(hw->setNominalSampleRate(*before, 44100), kDeviceNotAlive);

    ASSERT_TRUE(server.start());
    EXPECT_TRUE(wait.waitUntil([&] {
        const auto ids = hw->devices();
        const bool allAlive = std::all_of(ids.begin(), ids.end(), [&](DeviceId id) {
            const auto info = hw->deviceInfo(id);
            return info && info->alive;
        });
        return allAlive && findUid(*hw, "qv_test_8ch") && hw->defaultOutputDevice() == findUid(*hw, "qv_test_stereo");
    })) << "the device list did not come back with the server";
}
