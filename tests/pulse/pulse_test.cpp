// Runs against the private PulseAudio server of `make test` (scripts/test-services.sh) and its null
// sinks qv_test_stereo and qv_test_8ch. Without a server every test here fails.
#include "audio_hw/AudioHwTestSupport.h"
#include "platform/audio_hw/backends/pulse/PulseAudioHardware.h"
#include "pulse/MonitorRecorder.h"
#include "pulse/OwnServer.h"
#include "pulse/PulseTestSupport.h"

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

// A recording gives up after kRecordTimeout, far inside CTest's timeout.
constexpr std::chrono::seconds kRecordTimeout{10};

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

    const auto onset = recorder.waitForSound(5, kRecordTimeout);
    stream->stop();
    const auto data = recorder.finish();
    ASSERT_TRUE(onset) << "no tone on device channel 5 of the monitor (" << describeRecording(data) << "); rendered "
                       << stream->renderedFrames();
    EXPECT_FALSE(tone.oversized);

    const std::size_t from = *onset + kSettle;
    EXPECT_NEAR(toneLevel(data[5], from, 1000), 0.5, 0.01);
    EXPECT_NEAR(toneLevel(data[6], from, 1000), 0.25, 0.01);
    EXPECT_NEAR(toneLevel(data[5], from, 1500), 0.0, 0.01); // a pure tone
    for (int d : {0, 1, 2, 3, 4, 7})
        EXPECT_LT(peakOf(data[std::size_t(d)]), 1e-6f) << "device channel " << d;
}

TEST_F(PulseTest, LoadedNullSinkAppearsAndUnloadedOneIsReportedGone) {
    UidLog log(*hw);
    ListenerProbe& wait = log.probe();
    PrivateSink sink("qv_hotplug", 4, "QV-Hotplug");
    const std::string& uid = sink.uid();
    std::string why;
    ASSERT_TRUE(sink.load(&why)) << why;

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
    PrivateSink sink("qv_rate", 2, "QV-Rate");
    std::string why;
    ASSERT_TRUE(sink.load(&why)) << why;
    ListenerProbe wait(*hw);
    ASSERT_TRUE(wait.waitUntil([&] { return findUid(*hw, sink.uid()).has_value(); }));
    const DeviceId device = *findUid(*hw, sink.uid());
    KnownSource source;
    auto stream = hw->openOutput(source, device, 2);
    ASSERT_EQ(stream->start(), kOk);
    EXPECT_EQ(stream->sampleRate(), 48000);
    EXPECT_EQ(stream->maxFramesPerBlock(), 512);

    // The sink keeps its rate; this process's streams render at the new one and the server resamples.
    ASSERT_EQ(hw->setNominalSampleRate(device, 44100), kOk);
    EXPECT_EQ(hw->deviceInfo(device)->nominalSampleRate, 44100);
    EXPECT_EQ(stream->sampleRate(), 44100);
    EXPECT_EQ(source.preparedRate, 44100);
    ASSERT_EQ(hw->setBufferFrameSize(device, 256), kOk);
    EXPECT_EQ(hw->deviceInfo(device)->bufferFrameSize, 256u);
    EXPECT_EQ(stream->maxFramesPerBlock(), 256);
    EXPECT_TRUE(stream->isRunning());
    const auto before = stream->renderedFrames();
    // More than the three blocks that fill the stream at start: the server is taking them.
    EXPECT_TRUE(wait.waitUntil([&] { return stream->renderedFrames() > before + 4 * 256; }));
    EXPECT_FALSE(source.oversized);
    EXPECT_FALSE(source.clockJumps);

    // A second hardware object (another process, in effect) still sees the sink's own rate.
    std::string reason;
    auto other = PulseAudioHardware::create(&reason);
    ASSERT_TRUE(other) << reason;
    EXPECT_EQ(other->deviceInfo(device)->nominalSampleRate, 48000);

    const DeviceId unknown = 0x7ffffff0;
    EXPECT_EQ(hw->setNominalSampleRate(unknown, 48000), kUnknownDevice);
    EXPECT_EQ(hw->setBufferFrameSize(unknown, 256), kUnknownDevice);
    EXPECT_EQ(hw->setNominalSampleRate(device, 1000), kBadArgument);
    EXPECT_EQ(hw->setNominalSampleRate(device, 44100.5), kBadArgument);
    EXPECT_EQ(hw->setBufferFrameSize(device, 0), kBadArgument);
    EXPECT_EQ(hw->deviceInfo(device)->nominalSampleRate, 44100);
}

// Our streams ask the server not to move them (a show's sound must not wander to a device nobody
// chose), and both servers the tests run on honour that: asked to move one, the server refuses, the
// stream plays on where it was put and the other sink's monitor never hears it.
TEST_F(PulseTest, TheServerRefusesToMoveAStreamAndItPlaysOnWhereItWasPut) {
    PrivateSink fromSink("qv_move_from", 2, "QV-Move-From"), toSink("qv_move_to", 2, "QV-Move-To");
    std::string why;
    ASSERT_TRUE(fromSink.load(&why) && toSink.load(&why)) << why;
    ListenerProbe wait(*hw);
    ASSERT_TRUE(wait.waitUntil([&] { return findUid(*hw, fromSink.uid()) && findUid(*hw, toSink.uid()); }));
    const DeviceId put = *findUid(*hw, fromSink.uid()), other = *findUid(*hw, toSink.uid());
    MonitorRecorder onPut, onOther;
    ASSERT_TRUE(onPut.start(fromSink.monitor(), *hw->sinkChannelMap(put), 48000, &why)) << why;
    ASSERT_TRUE(onOther.start(toSink.monitor(), *hw->sinkChannelMap(other), 48000, &why)) << why;

    ToneSource tone({{1000, 0.5}, {1000, 0.5}});
    auto stream = hw->openOutput(tone, put, 2);
    ASSERT_EQ(stream->start(), kOk);
    ASSERT_TRUE(onPut.waitForSound(0, kRecordTimeout)) << "the tone never reached the sink it was put on";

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

    std::string refusal;
    EXPECT_FALSE(pactl("move-sink-input " + *ours + " " + toSink.uid(), &refusal)) << "the server moved the stream";
    EXPECT_NE(refusal.find("Failure"), std::string::npos) << "not the server's refusal: " << refusal;
    const auto after = pactl("list sink-inputs");
    ASSERT_TRUE(after);
    EXPECT_NE(after->find("Sink Input #" + *ours), std::string::npos) << "the stream is gone: " << *after;

    // Both monitors from the refusal on, until the tone that stayed can be measured and the other sink
    // has had as long to hear anything the server carried over.
    const std::size_t putMark = onPut.frames(), otherMark = onOther.frames();
    EXPECT_TRUE(onPut.waitUntil(
        [&](const MonitorRecorder::Channels& data) {
            return wholeWindows(data[0], putMark + kSettle) >= kWholeWindows &&
                   wholeWindows(data[1], putMark + kSettle) >= kWholeWindows;
        },
        kRecordTimeout))
        << "the tone stopped where it was put";
    EXPECT_TRUE(onOther.waitForFrames(otherMark + kSettle + kWholeWindows * kToneWindow, kRecordTimeout));
    EXPECT_TRUE(stream->isRunning());
    stream->stop();
    const auto heardOnPut = onPut.finish(), heardOnOther = onOther.finish();

    for (std::size_t c = 0; c < 2; ++c) {
        EXPECT_NEAR(toneLevel(heardOnPut[c], putMark + kSettle, 1000), 0.5, 0.01) << "channel " << c;
        EXPECT_LT(peakOf(heardOnOther[c]), 1e-6f) << "the stream was heard on the sink it was to be moved to";
    }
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

// The application started while no sound server ran: the hardware comes up empty, keeps looking, and
// once a server starts its devices appear and a stream plays on them.
TEST(PulseServerLoss, HardwareMadeBeforeAnyServerFindsOneStartedLaterAndPlaysOnIt) {
    OwnServer server;
    const std::string shared = getenv("PULSE_SERVER") ?: "";
    setenv("PULSE_SERVER", server.plannedAddress().c_str(), 1);
    std::string notice;
    auto hw = PulseAudioHardware::createWaitingForServer(&notice);
    ASSERT_TRUE(hw) << notice;
    EXPECT_FALSE(hw->serverReachable());
    EXPECT_TRUE(hw->devices().empty());
    EXPECT_FALSE(notice.empty());
    ListenerProbe wait(*hw);

    ASSERT_TRUE(server.start()) << "could not start a sound server of the test's own";
    ASSERT_EQ(server.address(), server.plannedAddress());
    // The listeners hear of the new devices too, which may come a moment after they can be listed.
    EXPECT_TRUE(wait.waitUntil([&] {
        return hw->serverReachable() && findUid(*hw, "qv_test_stereo") &&
               hw->defaultOutputDevice() == findUid(*hw, "qv_test_stereo") && wait.calls() > 0;
    })) << "the server that came up was not found, or its devices were never announced";

    const auto stereo = findUid(*hw, "qv_test_stereo");
    ASSERT_TRUE(stereo);
    const auto layout = hw->sinkChannelMap(*stereo);
    ASSERT_TRUE(layout);
    MonitorRecorder recorder;
    std::string error;
    ASSERT_TRUE(recorder.start("qv_test_stereo.monitor", *layout, 48000, &error)) << error;
    ToneSource tone({{1000, 0.5}, {1000, 0.5}});
    auto stream = hw->openOutput(tone, *stereo, 2);
    ASSERT_EQ(stream->start(), kOk);
    const auto onset = recorder.waitForSound(0, kRecordTimeout);
    stream->stop();
    const auto data = recorder.finish();
    setenv("PULSE_SERVER", shared.c_str(), 1);
    ASSERT_TRUE(onset) << "nothing was heard on the server that came up";
    EXPECT_NEAR(toneLevel(data[0], *onset + kSettle, 1000), 0.5, 0.01);
}
