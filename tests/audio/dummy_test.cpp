// The graph on the dummy backend's manual clock: what each device channel received, when the first
// sample sounded, device changes and failing starts, all through the same path a show uses.
#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "audio_fx/FxSignals.h"
#include "platform/audio/EffectNode.h"
#include "platform/audio/MixerNode.h"
#include "platform/audio/ParametricEQ.h"
#include "platform/audio/Reverb.h"
#include "platform/audio/TimePitch.h"
#include "platform/audio/VariableRateNode.h"
#include "platform/audio_hw/backends/dummy/DummyAudioHardware.h"

namespace qv::audio::test {
namespace {

using audiohw::DeviceId;
using audiohw::DummyAudioHardware;
using audiohw::DummyClock;
using audiohw::DummyDeviceConfig;

// Each test builds its own Rig, so the clock and the capture start fresh. The clock is manual: no
// audio is rendered until a test calls pump, which makes every sample position below predictable.
// The two devices differ in channels and in block size (512 and 256 frames), so a move between
// them changes both.
struct Rig {
    Rig() {
        DummyDeviceConfig stereo;
        stereo.uid = "stereo";
        stereo.bufferFrameSize = 512;
        DummyDeviceConfig wide;
        wide.uid = "wide";
        wide.outputChannels = 8;
        wide.bufferFrameSize = 256;
        hardware = DummyAudioHardware::create({stereo, wide}, DummyClock::manual);
        // The ids come from the hardware, so they are matched back by uid. Whatever is not "wide"
        // lands in stereoId; a third device in the list would overwrite it and needs a branch of
        // its own.
        for (DeviceId id : hardware->devices())
            (hardware->deviceInfo(id)->uid == "wide" ? wideId : stereoId) = id;
    }
    std::unique_ptr<AudioGraphEngine> engine(DeviceId device) {
        AudioGraphEngine::Options options;
        options.hardware = hardware;
        options.device = device;
        // With no notifier thread, a test that depends on notifications has to call
        // drainNotifications itself, and they then arrive at a known point.
        options.notifierThread = false;
        return std::make_unique<AudioGraphEngine>(options);
    }
    std::shared_ptr<DummyAudioHardware> hardware;
    DeviceId stereoId = 0, wideId = 0;
};

// Returns the index of the first sample that is not exactly zero, or -1 for a silent or empty
// vector. The index equals a sample time only if the capture was never cleared; after clearCapture
// it counts from the clearing.
long firstNonZero(const std::vector<float>& v) {
    for (std::size_t i = 0; i < v.size(); ++i)
        if (v[i] != 0.0f) return long(i);
    return -1;
}

TEST(DummyDevice, EachDeviceChannelCarriesTheEngineChannelTheMapNames) {
    Rig rig;
    auto engine = rig.engine(rig.wideId);
    EXPECT_EQ(engine->channelCount(), 8); // the engine takes the device's channels
    auto player = std::make_shared<PlayerNode>();
    engine->attach(player);
    engine->connect(player, engine->mainMixerNode(), AudioFormat::standard(48000, 8));
    std::vector<std::vector<float>> levels;
    // Every channel gets its own constant level, so a captured value tells which engine channel it
    // came from. The 4096 frames outlast the 1024 pumped, so the level never drops within the
    // capture.
    for (int c = 0; c < 8; ++c)
        levels.emplace_back(4096, float(c + 1) / 10.0f); // engine channel c = (c+1)/10
    player->scheduleBuffer(makeBuffer(levels));
    // The position in the map is the device channel, the value is the engine channel, and -1 means
    // silence. Device channel 4 takes engine channel 7, hence 0.8, and device channels 6 and 7
    // both take engine channel 3, hence 0.4 twice.
    ASSERT_EQ(engine->outputNode()->setChannelMap({-1, -1, 0, 1, 7, -1, 3, 3}), audiohw::kOk);
    ASSERT_EQ(engine->start(), audiohw::kOk);
    player->play();
    ASSERT_EQ(rig.hardware->pump(1024), audiohw::kOk);
    const auto captured = rig.hardware->capture(rig.wideId);
    ASSERT_EQ(captured.size(), 8u);
    const float expected[8] = {0, 0, 0.1f, 0.2f, 0.8f, 0, 0.4f, 0.4f};
    for (int d = 0; d < 8; ++d)
        for (std::size_t i = 0; i < captured[std::size_t(d)].size(); ++i)
            ASSERT_FLOAT_EQ(captured[std::size_t(d)][i], expected[d]) << "device channel " << d << " frame " << i;

    // A refused map must leave the one in force untouched, which the next check reads back.
    EXPECT_EQ(engine->outputNode()->setChannelMap({0, 8}), audiohw::kBadArgument); // no engine channel 8
    EXPECT_EQ(engine->outputNode()->channelMap(), (std::vector<std::int32_t>{-1, -1, 0, 1, 7, -1, 3, 3}));
}

TEST(DummyDevice, StartsLandOnTheirSampleAndAScheduleSoundsFromTheNextBlock) {
    Rig rig;
    auto engine = rig.engine(rig.stereoId);
    auto player = std::make_shared<PlayerNode>();
    engine->attach(player);
    engine->connect(player, engine->mainMixerNode());
    ASSERT_EQ(engine->start(), audiohw::kOk);
    rig.hardware->pump(2048);
    const auto last = engine->outputNode()->lastRenderTime();
    ASSERT_TRUE(last);
    // 2048 frames are four blocks, starting at 0, 512, 1024 and 1536, so the last render time is
    // 1536.
    EXPECT_EQ(last->sampleTime, 2048 - 512); // the start of the last 512-frame block
    player->scheduleBuffer(constantBuffer(0.5f, 4096));
    // The start is due at 1536 + 1000 = 2536. The next block begins at 2048, so the sound has to
    // begin 488 frames inside it; a start rounded to a block edge would fail.
    player->playAt(AudioTime::atSampleTime(last->sampleTime + 1000, 48000));
    rig.hardware->pump(4096);
    EXPECT_EQ(firstNonZero(rig.hardware->capture(rig.stereoId)[0]), last->sampleTime + 1000);

    // While the engine runs, a schedule and play between two blocks sounds from the next block's first frame.
    auto second = std::make_shared<PlayerNode>();
    engine->attach(second);
    engine->connect(second, engine->mainMixerNode());
    // The first buffer runs from 2536 to 6632 but only 6144 frames have been pumped. Without this
    // stop its remaining 488 frames would sound in the next block and be taken for the second
    // player.
    player->stop();
    rig.hardware->clearCapture();
    rig.hardware->pump(512);
    second->scheduleBuffer(constantBuffer(0.25f, 100));
    second->play();
    rig.hardware->pump(512);
    EXPECT_EQ(firstNonZero(rig.hardware->capture(rig.stereoId)[1]), 512);
}

TEST(DummyDevice, TheMixerAndItsTapSeeWhatTheDeviceGets) {
    Rig rig;
    auto engine = rig.engine(rig.stereoId);
    std::vector<float> tapped;
    // The tap keeps the left channel only, appending buffer after buffer, to be compared with the
    // device's left channel.
    engine->mainMixerNode()->installTap(1024, [&](const PcmBuffer& b, const AudioTime&) {
        tapped.insert(tapped.end(), b.floatChannelData()[0], b.floatChannelData()[0] + b.frameLength());
    });
    auto player = std::make_shared<PlayerNode>();
    engine->attach(player);
    engine->connect(player, engine->mainMixerNode());
    player->scheduleBuffer(makeBuffer({sine(300, 48000, 48000, 0.8f), sine(300, 48000, 48000, 0.8f)}));
    engine->mainMixerNode()->setOutputVolume(0.5f);
    ASSERT_EQ(engine->start(), audiohw::kOk);
    player->play();
    // 8192 is a multiple of both the 512-frame block and the 1024 frames asked of the tap, so no
    // partly filled tap buffer is left over to upset the size comparison.
    rig.hardware->pump(8192);
    // This has to come before tapped is read, since the engine has no notifier thread here.
    engine->drainNotifications();
    const auto device = rig.hardware->capture(rig.stereoId)[0];
    ASSERT_EQ(tapped.size(), device.size());
    for (std::size_t i = 0; i < device.size(); ++i)
        ASSERT_EQ(tapped[i], device[i]) << i;
    float peak = 0;
    for (float v : device)
        peak = std::max(peak, std::fabs(v));
    // A 300 Hz period is 160 frames at 48 kHz, so a sample falls exactly on the crest and the peak
    // needs no allowance for sampling.
    EXPECT_NEAR(peak, 0.4f, 1e-3); // 0.8 at half volume
}

// Each case plays one buffer, through one effect node or none, into the stereo device's 512-frame
// blocks, and measures what the device's left channel received.
TEST(DummyDevice, ALoopAndEachEffectUnitSoundAsTheirSettingsSayOnTheDevice) {
    using qv::test::rms;
    constexpr std::size_t kSecond = 48000;
    // The first seam is at frame 300 and the second at 600, which is 88 frames into the second
    // block. All values in the ramp differ, so a dropped or repeated frame at a seam shows up.
    std::vector<float> ramp(300); // 300 frames: the seams fall inside blocks
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = float(i) / 300.0f - 0.5f;
    // 4800 frames of tone followed by silence up to one second, so the checks can tell the tone
    // from what an effect adds after it.
    std::vector<float> burst = sine(500, 48000, kSecond / 10, 0.5f);
    burst.resize(kSecond, 0.0f);

    // Two cases below share this equaliser, so a change to the band affects both of them.
    auto peakEq = std::make_shared<ParametricEQ>(1);
    peakEq->band(0).setFrequency(1000);
    peakEq->band(0).setBandwidth(1);
    peakEq->band(0).setGain(12);
    auto octaveUp = std::make_shared<TimePitch>();
    // Pitch is in cents: 1200 is one octave.
    octaveUp->setPitch(1200);
    auto halfSpeed = std::make_shared<TimePitch>();
    halfSpeed->setRate(0.5f);
    auto wetHall = std::make_shared<Reverb>();
    wetHall->loadFactoryPreset(ReverbPreset::mediumHall);
    wetHall->setWetDryMix(100);
    auto dryHall = std::make_shared<Reverb>();
    dryHall->setWetDryMix(0);

    // A null node connects the player straight to the mixer. The check receives the left channel
    // as the device got it.
    struct Case {
        const char* name;
        std::shared_ptr<AudioNode> node;
        std::vector<float> input;
        bool loop;
        std::function<void(const std::vector<float>&)> check;
    };
    const std::vector<Case> cases{
        {"a looping buffer repeats sample for sample", nullptr, ramp, true,
         [&](const std::vector<float>& out) {
             for (std::size_t k = 0; k < out.size(); ++k)
                 ASSERT_EQ(out[k], ramp[k % ramp.size()]) << "frame " << k;
         }},
        {"a +12 dB peak at 1 kHz lifts a 1 kHz tone by 12 dB", std::make_shared<EffectNode>(peakEq),
         sine(1000, 48000, kSecond, 0.1f), false,
         [](const std::vector<float>& out) {
             // Dividing by 0.1 / √2, the RMS of the input sine, leaves the gain alone. +12 dB is a
             // factor of about 3.98, so the tone peaks near 0.4, well below full scale. The window
             // opens a quarter of a second in, after the filter has settled.
             EXPECT_NEAR(qv::test::toDb(rms(out, kSecond / 4, kSecond / 2) / (0.1 * M_SQRT1_2)), 12.0, 0.3);
         }},
        {"a +12 dB peak at 1 kHz leaves a 100 Hz tone alone", std::make_shared<EffectNode>(peakEq),
         sine(100, 48000, kSecond, 0.1f), false,
         [](const std::vector<float>& out) {
             // 100 Hz lies more than three octaves below the band's centre, where the peak should
             // have almost no effect.
             EXPECT_NEAR(qv::test::toDb(rms(out, kSecond / 4, kSecond / 2) / (0.1 * M_SQRT1_2)), 0.0, 0.5);
         }},
        {"time-pitch an octave up doubles the frequency", std::make_shared<VariableRateNode>(octaveUp),
         sine(440, 48000, kSecond, 0.3f), false,
         [](const std::vector<float>& out) {
             EXPECT_NEAR(qv::test::zeroCrossingHz(out, kSecond / 4, kSecond / 2), 880.0, 4.0);
             EXPECT_NEAR(qv::test::toDb(rms(out, kSecond / 4, kSecond / 2) / (0.3 * M_SQRT1_2)), 0.0, 3.0);
         }},
        {"time-pitch at half speed keeps the pitch and doubles the length",
         std::make_shared<VariableRateNode>(halfSpeed), burst, false,
         [](const std::vector<float>& out) {
             // The start is measured rather than taken as frame 0, so a delay in the time-pitch
             // unit does not shift the windows below.
             const auto found = qv::test::onsets(out, 0.05);
             ASSERT_FALSE(found.empty());
             const auto start = std::size_t(found.front() * 48000);
             EXPECT_NEAR(qv::test::zeroCrossingHz(out, start + 1000, start + 8000), 500.0, 3.0);
             // The 4800-frame burst should last 9600 frames. This window, from 5800 to 8600 after
             // the onset, would be silent had the length stayed the same; the next one, from 12000
             // to 16800, allows 2400 frames for the tail to die away.
             EXPECT_GT(rms(out, start + kSecond / 10 + 1000, start + kSecond / 5 - 1000), 0.2); // still sounding
             EXPECT_LT(rms(out, start + kSecond / 5 + 2400, start + kSecond / 5 + 7200), 0.01); // then over
         }},
        {"a fully wet hall rings on after the burst", std::make_shared<EffectNode>(wetHall), burst, false,
         [](const std::vector<float>& out) { EXPECT_GT(rms(out, kSecond / 5, kSecond / 2), 0.005); }},
        {"a fully dry hall passes the burst and leaves silence after it", std::make_shared<EffectNode>(dryHall), burst,
         false,
         [&](const std::vector<float>& out) {
             EXPECT_NEAR(rms(out, 0, kSecond / 10), rms(burst, 0, kSecond / 10), 1e-3);
             // The window is the one in which the wet hall must still ring; the burst itself ended
             // at frame 4800.
             EXPECT_LT(rms(out, kSecond / 5, kSecond / 2), 1e-6);
         }},
    };
    // A new rig for each case starts the capture at frame 0, which the loop case relies on when it
    // compares frame k with ramp[k % 300].
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Rig rig;
        auto engine = rig.engine(rig.stereoId);
        auto player = std::make_shared<PlayerNode>();
        engine->attach(player);
        const AudioFormat mono = AudioFormat::standard(48000, 1);
        if (c.node) {
            engine->attach(c.node);
            engine->connect(player, c.node, mono);
            engine->connect(c.node, engine->mainMixerNode(), mono);
        } else {
            engine->connect(player, engine->mainMixerNode(), mono);
        }
        player->scheduleBuffer(makeBuffer({c.input}), std::nullopt, ScheduleOptions{c.loop});
        ASSERT_EQ(engine->start(), audiohw::kOk);
        player->play();
        ASSERT_EQ(rig.hardware->pump(std::int64_t(kSecond)), audiohw::kOk);
        c.check(rig.hardware->capture(rig.stereoId)[0]);
    }
}

TEST(DummyDevice, MovingToAWiderDeviceKeepsTheClockAndAFailedStartSaysWhy) {
    Rig rig;
    auto engine = rig.engine(rig.stereoId);
    auto player = std::make_shared<PlayerNode>();
    engine->attach(player);
    engine->connect(player, engine->mainMixerNode(), AudioFormat::standard(48000, 2));
    // Ten seconds of sound, so the player is still busy after the move and silence there could not
    // be blamed on the buffer running out.
    player->scheduleBuffer(constantBuffer(0.5f, 480000));
    ASSERT_EQ(engine->start(), audiohw::kOk);
    player->play();
    rig.hardware->pump(4096);
    const auto before = engine->outputNode()->lastRenderTime()->sampleTime;

    // The device changes while the engine runs. The engine must adopt the eight channels and go on
    // running without another start().
    ASSERT_EQ(engine->outputNode()->setDevice(rig.wideId), audiohw::kOk);
    EXPECT_EQ(engine->channelCount(), 8);
    EXPECT_EQ(engine->outputNode()->deviceChannels(), 8);
    EXPECT_TRUE(engine->isRunning());
    // After clearing, index 0 is the first frame after the move, so the checks below also show
    // that the player resumes without a gap.
    rig.hardware->clearCapture();
    rig.hardware->pump(1024);
    EXPECT_GT(engine->outputNode()->lastRenderTime()->sampleTime, before); // never goes back
    const auto wide = rig.hardware->capture(rig.wideId);
    EXPECT_FLOAT_EQ(wide[0][0], 0.5f); // the stereo player carries on, on the first two channels
    EXPECT_FLOAT_EQ(wide[1][0], 0.5f);
    EXPECT_EQ(wide[2][0], 0.0f);

    // The engine is stopped before the device dies, so the error comes from start() and not from a
    // running engine losing its device.
    engine->stop();
    ASSERT_EQ(rig.hardware->setDeviceAlive(rig.wideId, false), audiohw::kOk);
    EXPECT_EQ(engine->start(), audiohw::kDeviceNotAlive);
    EXPECT_FALSE(engine->isRunning());
    EXPECT_EQ(engine->outputNode()->setDevice(12345), audiohw::kUnknownDevice);
    EXPECT_EQ(AudioGraphEngine::describeStatus(audiohw::kDeviceNotAlive), "device not alive (560164208)");
}

} // namespace
} // namespace qv::audio::test
