/*
 * Drives the dummy audio backend through its interface and compares what the devices recorded with
 * samples computed from the source's formula. A sample test opens a stream, starts it, pumps
 * frames on the manual clock and reads the capture. An index into a capture is device time, while
 * the sample value carries the engine channel and the stream's own time, so a wrong route, a gap
 * or a clock jump shows in the numbers. On the realtime clock pump is refused, and a listener
 * probe polls instead. Sources are declared before their streams, so a stream is destroyed before
 * the source it renders from.
 */
#include "audio_hw/AudioHwTestSupport.h"
#include "platform/audio_hw/backends/dummy/DummyAudioHardware.h"

#include <gtest/gtest.h>

using namespace qv::audiohw;
using namespace qv::audiohw::test;

namespace {

// Whatever is not set here keeps the config's own default, the sample rate among it. The default
// block of 256 is what the block splits and boundary frames in the tests below are computed from.
// An id of 0 leaves the choice of id to addDevice.
DummyDeviceConfig device(DeviceId id, const std::string& uid, int outputs, std::uint32_t block = 256) {
    DummyDeviceConfig c;
    c.id = id;
    c.uid = uid;
    c.name = "Device " + uid;
    c.outputChannels = outputs;
    c.bufferFrameSize = block;
    return c;
}

// The first device becomes the default output, and ids 10, 20 and 30 leave 1 as the lowest free
// id; the device tests rely on both. On the manual clock nothing renders until a test pumps, so
// frame counts are exact.
std::shared_ptr<DummyAudioHardware> manualHardware() {
    return DummyAudioHardware::create({device(10, "stereo", 2), device(20, "eight", 8), device(30, "spare", 2)},
                                      DummyClock::manual);
}

// What KnownSource puts on engine channel c at time t, or silence.
float expected(int engineChannel, std::int64_t t) {
    // Must stay the same formula as KnownSource::sample. Engine channel 1 at time 256 gives 2 *
    // 100000 + 256 = 200256. No engine channel can yield 0 at these times, so a zero in a capture
    // means silence.
    return engineChannel < 0 ? 0.0f : static_cast<float>((engineChannel + 1) * 100000 + t);
}

} // namespace

// A map is indexed by device channel and holds the engine channel to play there, with -1 for none.
// Device channels past the end of a short map stay silent, and entries past the device's last
// channel are accepted without effect.
TEST(DummyChannelMap, DeviceChannelCarriesMappedEngineChannel) {
    const struct {
        const char* what;
        int engineChannels;
        std::vector<std::int32_t> map;
        std::vector<int> perDeviceChannel; // engine channel expected on each of the 8 device channels
    } cases[] = {
        {"empty map is identity", 2, {}, {0, 1, -1, -1, -1, -1, -1, -1}},
        {"pair on 5 and 6", 2, {-1, -1, -1, -1, -1, 0, 1, -1}, {-1, -1, -1, -1, -1, 0, 1, -1}},
        {"swapped", 2, {1, 0}, {1, 0, -1, -1, -1, -1, -1, -1}},
        {"one channel twice", 3, {2, -1, 2}, {2, -1, 2, -1, -1, -1, -1, -1}},
        {"longer than the device", 8, {7, 6, 5, 4, 3, 2, 1, 0, 0, 0}, {7, 6, 5, 4, 3, 2, 1, 0}},
    };
    for (const auto& c : cases) {
        // Fresh hardware for each case starts device time and stream time together at 0, so t
        // serves both as capture index and as source time.
        auto hw = manualHardware();
        KnownSource source;
        auto stream = hw->openOutput(source, 20, c.engineChannels);
        ASSERT_TRUE(stream) << c.what;
        ASSERT_EQ(stream->setChannelMap(c.map), kOk) << c.what;
        EXPECT_EQ(stream->channelMap(), c.map) << c.what;
        ASSERT_EQ(stream->start(), kOk) << c.what;
        // 300 frames make one full block of 256 and a short one of 44. The times checked below are
        // the first and last frame of both, where a wrong offset into a block would show.
        ASSERT_EQ(hw->pump(300), kOk);
        const auto got = hw->capture(20);
        ASSERT_EQ(got.size(), 8u);
        for (int d = 0; d < 8; ++d) {
            ASSERT_EQ(got[d].size(), 300u);
            for (std::int64_t t : {0, 255, 256, 299})
                EXPECT_EQ(got[d][t], expected(c.perDeviceChannel[d], t)) << c.what << " device channel " << d;
        }
    }
}

TEST(DummyChannelMap, InvalidMapsAreRefusedAndKeepTheOldMap) {
    auto hw = manualHardware();
    KnownSource source;
    auto stream = hw->openOutput(source, 20, 2);
    ASSERT_EQ(stream->setChannelMap({1, 0}), kOk);
    // One map has an entry below -1, one names engine channel 2 on a stream that has just 0 and 1,
    // and one has 65 entries. The long one is silent throughout, so nothing but its length can be
    // the reason for the refusal.
    for (const auto& bad :
         {std::vector<std::int32_t>{0, -2}, std::vector<std::int32_t>{2}, std::vector<std::int32_t>(65, -1)})
        EXPECT_EQ(stream->setChannelMap(bad), kBadArgument);
    EXPECT_EQ(stream->channelMap(), (std::vector<std::int32_t>{1, 0}));

    Status status = kOk;
    // A failed open gives a null stream, and the reason comes back through the optional status
    // pointer.
    EXPECT_FALSE(hw->openOutput(source, 20, 0, &status));
    EXPECT_EQ(status, kBadArgument);
    EXPECT_FALSE(hw->openOutput(source, 20, kMaxChannels + 1, &status));
}

TEST(DummyChannelMap, MapChangesWhileRunningTakeEffectOnTheNextBlock) {
    auto hw = manualHardware();
    KnownSource source;
    auto stream = hw->openOutput(source, 10, 2);
    ASSERT_EQ(stream->start(), kOk);
    // Exactly one whole block, so the new map has to apply from frame 256 on and frame 255 still
    // follows the identity map.
    hw->pump(256);
    ASSERT_EQ(stream->setChannelMap({-1, 0}), kOk);
    hw->pump(256);
    const auto got = hw->capture(10);
    EXPECT_EQ(got[0][255], expected(0, 255));
    EXPECT_EQ(got[1][255], expected(1, 255));
    EXPECT_EQ(got[0][256], 0.0f);
    // Engine channel 0 has moved to device channel 1, so this is 100000 + 256 = 100256; under the
    // old map it would be 200256.
    EXPECT_EQ(got[1][256], expected(0, 256));
}

TEST(DummyPump, RendersInDeviceBlocksOnOneContinuousClock) {
    auto hw = manualHardware();
    KnownSource source;
    auto stream = hw->openOutput(source, 10, 2);
    ASSERT_EQ(stream->start(), kOk);
    // start has prepared the source before the first block is pumped, and the frame limit handed
    // to it is the device's block size.
    EXPECT_EQ(source.preparedRate, 48000);
    EXPECT_EQ(source.preparedMaxFrames, 256);
    EXPECT_EQ(source.preparedChannels, 2);

    // 600 frames split into 256 + 256 + 88: the last block is cut short, not held back until it is
    // full.
    ASSERT_EQ(hw->pump(600), kOk);
    ASSERT_EQ(source.blockLog.size(), 3u);
    EXPECT_EQ(source.blockLog[0].time, 0);
    EXPECT_EQ(source.blockLog[1].time, 256);
    EXPECT_EQ(source.blockLog[2].time, 512);
    EXPECT_EQ(source.blockLog[2].frames, 88);
    EXPECT_EQ(stream->renderedFrames(), 600);

    // Stopped: the device still advances (silence), the stream's clock does not. Restarted: the clock
    // goes on where it stopped, never back.
    stream->stop();
    hw->pump(100);
    ASSERT_EQ(stream->start(), kOk);
    hw->pump(100);
    EXPECT_EQ(stream->renderedFrames(), 700);
    EXPECT_FALSE(source.oversized);
    EXPECT_FALSE(source.clockJumps);

    const auto got = hw->capture(10);
    ASSERT_EQ(got[0].size(), 800u);
    EXPECT_EQ(got[0][599], expected(0, 599));
    EXPECT_EQ(got[0][650], 0.0f);
    // Device time and stream time are 100 frames apart after the pause: device frame 700 carries
    // stream time 600, so channel 0 holds 100600.
    EXPECT_EQ(got[0][700], expected(0, 600));

    // A device nothing plays on records silence of the same length; a clear empties every capture.
    const auto eight = hw->capture(20);
    ASSERT_EQ(eight.size(), 8u);
    EXPECT_EQ(eight[0], std::vector<float>(800, 0.0f));
    hw->clearCapture();
    // A cleared capture keeps its channels, with no frames in them; an unknown device has no
    // channels at all.
    EXPECT_TRUE(hw->capture(10)[0].empty());
    EXPECT_TRUE(hw->capture(999).empty());
    EXPECT_EQ(hw->pump(-1), kBadArgument);
}

TEST(DummyPump, SameOutputWhateverThePumpSizes) {
    // Builds its own hardware, sources and streams, so two runs share nothing and their captures
    // can be compared sample for sample.
    auto run = [](const std::vector<std::int64_t>& pumps) {
        auto hw = manualHardware();
        KnownSource a, b;
        auto first = hw->openOutput(a, 10, 2);
        auto second = hw->openOutput(b, 10, 1);
        // The second stream has a single engine channel and is sent to device channel 1, leaving
        // device channel 0 to the first stream alone.
        EXPECT_EQ(second->setChannelMap({-1, 0}), kOk);
        EXPECT_EQ(first->start(), kOk);
        EXPECT_EQ(second->start(), kOk);
        for (auto n : pumps)
            hw->pump(n);
        return hw->capture(10);
    };
    const auto once = run({1000});
    // The same 1000 frames: 1 + 255 ends on the block boundary at 256, while 300 more end at 556,
    // inside a block.
    EXPECT_EQ(once, run({1, 255, 300, 444}));
    // Two streams on one device are summed.
    EXPECT_EQ(once[1][10], expected(1, 10) + expected(0, 10));
    // At frame 10 the shared channel holds 200010 + 100010 = 300020, and this one just 100010.
    EXPECT_EQ(once[0][10], expected(0, 10));
}

TEST(DummyClock, RealtimeThreadRendersUntilStopped) {
    auto hw = DummyAudioHardware::create({device(1, "out", 2, 64)}, DummyClock::realtime);
    // No device changes in this test, so the probe gets no notification and waitUntil works
    // through its periodic re-check.
    ListenerProbe wait(*hw);
    KnownSource source;
    auto stream = hw->openOutput(source, 1, 2);
    ASSERT_EQ(stream->start(), kOk);
    EXPECT_TRUE(wait.waitUntil([&] { return stream->renderedFrames() >= 64 * 8; }));
    stream->stop();
    // Read after stop has returned. A block that still finished later would raise the count and
    // fail the comparison below.
    const auto frames = stream->renderedFrames();
    EXPECT_FALSE(stream->isRunning());
    EXPECT_EQ(hw->pump(64), kUnsupported);
    EXPECT_EQ(stream->renderedFrames(), frames);
    EXPECT_EQ(frames % 64, 0);
    EXPECT_FALSE(source.clockJumps);
}

TEST(DummyDevices, AddAndRemoveNotifyOnOneSerialThreadAfterTheListChanged) {
    auto hw = manualHardware();
    auto sizesSeen = std::make_shared<std::vector<std::size_t>>(); // written on the listener thread only
    // The raw pointer avoids a cycle: listeners are not removed, so a shared pointer captured here
    // would let the hardware keep itself alive.
    ListenerProbe probe(*hw, [sizesSeen, raw = hw.get()] { sizesSeen->push_back(raw->devices().size()); });
    EXPECT_EQ(hw->defaultOutputDevice(), 10u);

    Status status = kOk;
    const auto added = hw->addDevice(device(0, "new", 4), &status);
    ASSERT_TRUE(added);
    EXPECT_EQ(status, kOk);
    EXPECT_EQ(*added, 1u); // the first free id
    // Each change is waited for before the next one is made, so the recorded list sizes match the
    // changes one to one: 4 after the add, 3 after the removal, 3 after the new default.
    ASSERT_TRUE(probe.waitUntil([&] { return probe.calls() == 1; }));
    const auto firstThread = probe.thread();
    EXPECT_NE(firstThread, std::this_thread::get_id());
    EXPECT_EQ(hw->deviceInfo(*added)->outputChannels, 4);
    EXPECT_EQ(hw->capture(*added).size(), 4u);

    // Refused adds must not notify. An extra call would push the count past the exact values
    // waited for below.
    EXPECT_FALSE(hw->addDevice(device(0, "new", 2), &status)); // uid taken
    EXPECT_EQ(status, kBadArgument);
    EXPECT_FALSE(hw->addDevice(device(10, "other", 2), &status)); // id taken
    EXPECT_FALSE(hw->addDevice(device(0, "none", 0), &status));   // no channels

    // Removing the default output device, with a stream playing on it.
    KnownSource source;
    auto stream = hw->openOutput(source, 10, 2);
    ASSERT_EQ(stream->start(), kOk);
    ASSERT_EQ(hw->removeDevice(10), kOk);
    // The stream is stopped by the time removeDevice returns, without waiting for the listener
    // thread.
    EXPECT_FALSE(stream->isRunning());
    EXPECT_FALSE(hw->deviceInfo(10));
    EXPECT_TRUE(hw->capture(10).empty());
    EXPECT_EQ(hw->defaultOutputDevice(), 20u);
    EXPECT_EQ(hw->removeDevice(10), kUnknownDevice);
    // The stream object outlives its device and still names id 10, so a start is refused and does
    // not fall back to the new default.
    EXPECT_EQ(stream->start(), kUnknownDevice);
    ASSERT_TRUE(probe.waitUntil([&] { return probe.calls() == 2; }));
    EXPECT_EQ(probe.thread(), firstThread);

    ASSERT_EQ(hw->setDefaultOutputDevice(30), kOk);
    ASSERT_TRUE(probe.waitUntil([&] { return probe.calls() == 3; }));
    EXPECT_EQ(hw->defaultOutputDevice(), 30u);
    EXPECT_EQ(*sizesSeen, (std::vector<std::size_t>{4, 3, 3})); // the probe's lock orders these reads
}

TEST(DummyDevices, StartFailsOnDevicesThatCannotPlay) {
    auto hw = DummyAudioHardware::create(DummyAudioHardware::standardDevices(), DummyClock::manual);
    const auto input = findUid(*hw, "dummy-input");
    const auto output = findUid(*hw, "dummy-output");
    ASSERT_TRUE(input && output);
    EXPECT_EQ(hw->defaultInputDevice(), input);
    EXPECT_EQ(hw->defaultOutputDevice(), output);
    KnownSource source;
    // Opening on an input device succeeds; whether a device can play is decided at start.
    auto stream = hw->openOutput(source, *input, 2);
    EXPECT_EQ(stream->start(), kUnsupported);
    EXPECT_EQ(stream->setDevice(12345), kOk); // not running: only remembered
    EXPECT_EQ(stream->start(), kUnknownDevice);
    ASSERT_EQ(stream->setDevice(*output), kOk);
    ASSERT_EQ(stream->start(), kOk);
    ASSERT_EQ(hw->setDeviceAlive(*output, false), kOk);
    EXPECT_FALSE(stream->isRunning());
    // A dead device is still known, so the status differs from that of a removed one, and the same
    // stream can start again once the device is back.
    EXPECT_EQ(stream->start(), kDeviceNotAlive);
    ASSERT_EQ(hw->setDeviceAlive(*output, true), kOk);
    EXPECT_EQ(stream->start(), kOk);
    // Moving a running stream to a device that cannot play leaves it stopped there.
    EXPECT_EQ(stream->setDevice(999), kUnknownDevice);
    EXPECT_FALSE(stream->isRunning());
    EXPECT_EQ(stream->device(), 999u);
}

TEST(DummyDevices, MovingARunningStreamRestartsItOnTheNewDevice) {
    auto hw = manualHardware();
    KnownSource source;
    auto stream = hw->openOutput(source, 10, 2);
    ASSERT_EQ(stream->start(), kOk);
    hw->pump(100);
    ASSERT_EQ(stream->setDevice(20), kOk);
    EXPECT_TRUE(stream->isRunning());
    EXPECT_EQ(stream->deviceChannels(), 8);
    // A pump advances every device together. Device 10 records silence for frames 100 to 199,
    // while on device 20 the stream's clock goes on from 100, so frame 150 holds 200150 on channel
    // 1.
    hw->pump(100);
    EXPECT_EQ(hw->capture(10)[0][150], 0.0f);
    EXPECT_EQ(hw->capture(20)[1][150], expected(1, 150));
}

TEST(DummyDeviceSettings, RateAndBufferSizeReachRunningStreamsAndFailOnBadDevices) {
    auto hw = manualHardware();
    KnownSource source;
    auto stream = hw->openOutput(source, 20, 2);
    ASSERT_EQ(stream->start(), kOk);

    EXPECT_EQ(hw->setNominalSampleRate(20, 96000), kOk);
    EXPECT_EQ(hw->deviceInfo(20)->nominalSampleRate, 96000);
    EXPECT_EQ(stream->sampleRate(), 96000);
    // The source is prepared again with the new rate while the stream stays running.
    EXPECT_EQ(source.preparedRate, 96000);
    EXPECT_TRUE(stream->isRunning());

    EXPECT_EQ(hw->setBufferFrameSize(20, 128), kOk);
    EXPECT_EQ(hw->deviceInfo(20)->bufferFrameSize, 128u);
    EXPECT_EQ(stream->maxFramesPerBlock(), 128);
    EXPECT_EQ(source.preparedMaxFrames, 128);
    // Clearing keeps the vector's reserved capacity, which render checks before it logs a block.
    // On the manual clock no block can be rendering meanwhile.
    source.blockLog.clear();
    hw->pump(256);
    ASSERT_EQ(source.blockLog.size(), 2u);
    EXPECT_EQ(source.blockLog[1].frames, 128);

    ASSERT_EQ(hw->setDeviceAlive(30, false), kOk);
    const struct {
        const char* what;
        DeviceId id;
        double rate;
        std::uint32_t frames;
        Status rateStatus, framesStatus;
    } cases[] = {
        {"unknown device", 4242, 48000, 256, kUnknownDevice, kUnknownDevice},
        {"dead device", 30, 48000, 256, kDeviceNotAlive, kDeviceNotAlive},
        {"rate the device lacks", 20, 22050, 256, kBadArgument, kOk},
        {"size out of range", 20, 48000, kMaxBufferFrames + 1, kOk, kBadArgument},
        {"size too small", 20, 44100, kMinBufferFrames - 1, kOk, kBadArgument},
    };
    // Both setters run for each case, rate first. A case that is refused on one side still applies
    // the other, so the order of the rows decides the device's final state.
    for (const auto& c : cases) {
        const auto before = hw->deviceInfo(c.id);
        EXPECT_EQ(hw->setNominalSampleRate(c.id, c.rate), c.rateStatus) << c.what;
        EXPECT_EQ(hw->setBufferFrameSize(c.id, c.frames), c.framesStatus) << c.what;
        const auto after = hw->deviceInfo(c.id);
        // Just the rows refused on both sides must leave the device as it was; for the unknown id
        // both snapshots are empty.
        if (c.rateStatus != kOk && c.framesStatus != kOk) {
            EXPECT_EQ(before, after) << c.what;
        }
    }
    // The last accepted rate is the 44100 of the final row, and the last accepted size is the 256
    // of the row whose rate was refused.
    EXPECT_EQ(hw->deviceInfo(20)->nominalSampleRate, 44100);
    EXPECT_EQ(hw->deviceInfo(20)->bufferFrameSize, 256u);
}
