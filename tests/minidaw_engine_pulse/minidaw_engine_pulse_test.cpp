// The preview engine on the private PulseAudio server: a 2 s–5 s selection of a clip plays about 3 s into
// a null sink of this test's own, heard on its monitor, and the run finishes by itself at its end; with
// no server answering, a start reports "Playback didn't start · …" and leaves nothing running.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "engine/minidaw/MiniDawEngine.h"
#include "platform/audio_hw/backends/pulse/PulseAudioHardware.h"
#include "pulse/MonitorRecorder.h"
#include "pulse/PulseTestSupport.h"
#include "support/DummyEngineDrive.h"
#include "support/EventLoop.h"
#include "support/TestFiles.h"

namespace qv::test {
namespace {

using audiohw::test::MonitorRecorder;
using audiohw::test::PrivateSink;

std::vector<float> sine(double hz, double seconds, float level) {
    std::vector<float> out(std::size_t(seconds * 48000));
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = level * float(std::sin(2 * M_PI * hz * double(i) / 48000));
    return out;
}

/// A session with one clip of a 500 Hz tone at 0.5 from 0 s, as long as its file.
MiniDawSession toneSession(const TempFolder& dir, double seconds) {
    const auto path = dir / "tone.wav";
    writeWav(path, {sine(500, seconds, 0.5f)}, 48000, 16);
    auto session = MiniDawSession::blank("Pulse");
    MiniDawClip clip;
    clip.filePath = path.string();
    clip.duration = seconds;
    session.tracks[0].clips.push_back(clip);
    return session;
}

TEST(MiniDawEnginePulse, SelectionPlaysItsThreeSecondsIntoTheSink) {
    ensureCoreApp();
    PrivateSink sink("qv_minidaw", 2, "QV-MiniDaw");
    std::string why;
    ASSERT_TRUE(sink.load(&why)) << why << " (PULSE_SERVER=" << (getenv("PULSE_SERVER") ?: "unset") << ")";
    auto hw = audiohw::PulseAudioHardware::create(&why);
    ASSERT_TRUE(hw) << "no PulseAudio server: " << why;
    std::optional<audiohw::DeviceId> id;
    ASSERT_TRUE(settleUntil(
        [&] {
            for (auto d : hw->devices())
                if (auto info = hw->deviceInfo(d); info && info->uid == sink.uid()) id = d;
            return id.has_value();
        },
        std::chrono::seconds(15)))
        << "the sink never showed";
    ASSERT_EQ(hw->setBufferFrameSize(*id, 1024), audiohw::kOk); // headroom on a busy machine

    TempFolder dir;
    const auto session = toneSession(dir, 6);

    minidaw::MiniDawEngine engine(minidaw::MiniDawEngine::Options{hw, {}, true});
    engine.setOutputDeviceID(id);
    const auto layout = hw->sinkChannelMap(*id);
    ASSERT_TRUE(layout);
    MonitorRecorder recorder;
    ASSERT_TRUE(recorder.start(sink.monitor(), *layout, 48000, &why)) << why;

    engine.play(session, 2, 5.0);
    ASSERT_TRUE(settleUntil([&] { return engine.warmingFiles() == 0; })); // the tone's file opens on a worker
    ASSERT_TRUE(engine.isPlaying()) << engine.transportNote();
    EXPECT_EQ(engine.transportNote(), "");
    ASSERT_TRUE(settleUntil([&] { return !engine.isPlaying(); }, std::chrono::seconds(20))) << "the run never finished";
    EXPECT_EQ(engine.playhead(), 5.0);
    recorder.waitForFrames(recorder.frames() + 9600, std::chrono::seconds(5));
    const auto data = recorder.finish();
    const auto onset = audiohw::test::onsetOf(data[0]);
    ASSERT_TRUE(onset) << audiohw::test::describeRecording(data);
    // The last sound: the tone ends where the run's players were released. What a busy machine's starved
    // stream left out of it (the server's silence) is not heard time.
    std::size_t last = *onset;
    for (std::size_t i = *onset; i < data[0].size(); ++i)
        if (std::abs(data[0][i]) > 1e-3f) last = i;
    const double heard = double(audiohw::test::framesOutsideDropouts(data[0], *onset, last + 1) - 1) / 48000;
    EXPECT_NEAR(heard, 3.0, 0.25) << audiohw::test::describeRecording(data);
    EXPECT_NEAR(audiohw::test::peakOf(data[0], *onset + 4800, *onset + 9600), 0.5f * 0.7071f, 0.02f);
    engine.releaseResources();
}

TEST(MiniDawEnginePulse, NoServerMeansANoteAndNothingRunning) {
    ensureCoreApp();
    const std::string saved = getenv("PULSE_SERVER") ?: "";
    setenv("PULSE_SERVER", "unix:/nonexistent/qv-minidaw-no-server", 1);
    std::string notice;
    auto hw = audiohw::PulseAudioHardware::createWaitingForServer(&notice);
    if (saved.empty())
        unsetenv("PULSE_SERVER");
    else
        setenv("PULSE_SERVER", saved.c_str(), 1);
    ASSERT_TRUE(hw) << notice;
    TempFolder dir;
    const auto session = toneSession(dir, 1);
    minidaw::MiniDawEngine engine(minidaw::MiniDawEngine::Options{hw, {}, true});
    engine.play(session, 0);
    ASSERT_TRUE(settleUntil([&] { return engine.warmingFiles() == 0; }));
    EXPECT_FALSE(engine.isPlaying());
    EXPECT_EQ(engine.transportNote().rfind("Playback didn't start · ", 0), 0u) << engine.transportNote();
    EXPECT_FALSE(engine.graph().isRunning());
    EXPECT_EQ(engine.playerCount(), 0);
    EXPECT_EQ(engine.trackChains(), 0);
}

} // namespace
} // namespace qv::test
