// Capture from a real sound server: a server of the suite's own (so nothing else plays on its default
// sink), fake applications played by pacat with names of their own, a pipe source as an input device,
// take audition heard on the default sink's monitor, and the recorder's takes over all of it.
#include "platform/audio_hw/backends/pulse/PulseAudioHardware.h"
#include "platform/audio_hw/backends/pulse/PulseCaptureDirectory.h"
#include "platform/audio_hw/backends/pulse/PulseCaptureSource.h"
#include "platform/capture/CaptureBackend.h"
#include "platform/capture/RecorderSources.h"
#include "platform/capture/TakeAudition.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsStore.h"
#include "pulse/MonitorRecorder.h"
#include "pulse/OwnServer.h"
#include "pulse/PulseTestSupport.h"
#include "recorder/RecorderTestSupport.h"
#include "store/recorder/SystemAudioRecorder.h"
#include "recorder_capture/CaptureTestSupport.h"
#include "support/TestFiles.h"

#include <chrono>
#include <thread>
#include <gtest/gtest.h>

#include <QSignalSpy>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cmath>
#include <future>
#include <numbers>

// Runs capture, take audition and the recorder against sound servers started for the tests, by
// playing tones of known pitch and level and measuring them in what comes back. A server's address
// goes into `PULSE_SERVER` before anything connects, because the directory, the sources, the
// recorder and the `pacat` processes all find the server through it. The `PulseCapture` tests
// share one server, while the server loss tests start their own since they stop it midway. Nearly
// every step depends on another process or thread, so the tests wait for a state, bounded by a
// guard, before they check it.
extern char** environ;

using namespace qv;
using namespace qv::audiohw;
using namespace qv::audiohw::test;
using namespace qv::capture;
using namespace qv::capture::test;

namespace {

// Two applications playing at once reach at most 0.25 + 0.25 = 0.5, so their mix stays clear of
// full scale and does not distort the measured levels.
constexpr double kAmplitude = 0.25;

// The same sine in both channels, starting at phase zero. At 1000 Hz a period is 48 frames, so a
// block of 480 frames holds ten whole periods and can be repeated without a jump.
std::vector<float> toneFrames(double hz, double amplitude, std::size_t frames) {
    std::vector<float> data(frames * 2);
    for (std::size_t i = 0; i < frames; ++i)
        data[2 * i] = data[2 * i + 1] = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / 48000));
    return data;
}

/// An application that plays a tone on the default sink: pacat with a name of its own, playing a raw
/// file long enough for any test; ended (by its process id) when it goes.
class FakeApplication {
public:
    FakeApplication(const std::filesystem::path& folder, const std::string& name, double hz) {
        const auto file = folder / (name + ".raw");
        // Sixty seconds of stereo floats, 48000 * 60 * 2 * 4 bytes, about 23 MB for each
        // application.
        const auto data = toneFrames(hz, kAmplitude, 48000 * 60);
        // The stream is a temporary, closed at the end of this statement, so the whole file is on
        // disk before the player opens it.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(data.data()), std::streamsize(data.size() * sizeof(float)));
        // A raw file has no header, so format, rate and channels are given here and must match
        // what `toneFrames` produces.
        std::vector<std::string> args{"pacat",
                                      "--playback",
                                      "--raw",
                                      "--format=float32le",
                                      "--rate=48000",
                                      "--channels=2",
                                      "--client-name=" + name,
                                      "--property=application.name=" + name,
                                      file.string()};
        // Points into the strings of `args`, which must not change or go before the spawn. The
        // list ends with a null pointer, as the call requires.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        // Passing on `environ` hands the child the `PULSE_SERVER` set by the test, so it plays on
        // that server. A failed spawn may leave the id undefined, so it is set to 0, which the
        // tests and `end` read as no process.
        if (posix_spawnp(&pid_, "pacat", nullptr, nullptr, argv.data(), environ) != 0) pid_ = 0;
    }
    ~FakeApplication() { end(); }
    // A copy would hold the same process id and end the process a second time.
    FakeApplication(const FakeApplication&) = delete;
    FakeApplication& operator=(const FakeApplication&) = delete;

    pid_t pid() const { return pid_; }
    // The form `RecorderSources` gives an application with a known process id, so a test can
    // select this one directly.
    std::string id() const { return "app-" + std::to_string(pid_); }
    // May be called early by a test and again by the destructor. Clearing the id after the wait
    // makes the second call do nothing; otherwise it could signal a process that has since taken
    // the number, and `kill` with 0 would signal the test's whole process group.
    void end() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
        pid_ = 0;
    }

private:
    pid_t pid_ = 0;
};

// A list that could not be had counts as not listed, so this can be polled while the server is
// still starting. An application without a process id matches nothing.
bool lists(const CaptureDirectory& directory, pid_t pid) {
    const auto apps = directory.applications();
    return apps &&
           std::any_of(apps->begin(), apps->end(), [&](const CaptureApplication& a) { return a.processId == pid; });
}

/// The level of `hz` in what `kept` captured, once enough has come in to measure; NaN when it never did.
double capturedLevel(const KeptCapture& kept, double hz) {
    // The wait looks for the first measurable sound, as a capture may begin with silence before
    // the player is heard. The level is then taken `kSettle` frames after it. When nothing comes,
    // the NaN makes a caller's `EXPECT_NEAR` or `EXPECT_LT` fail, because comparisons with NaN are
    // false.
    std::optional<std::size_t> onset;
    settleUntil(
        [&] {
            onset = measurableSound(kept.channel(0));
            return onset.has_value();
        },
        kCaptureGuard);
    if (!onset) return std::nan("");
    return toneLevel(kept.channel(0), *onset + kSettle, hz);
}

using recorder::SystemAudioRecorder;
using TakeKind = SystemAudioRecorder::Phase::Kind;

/// A recorder on the run's backend with its takes in `folder`, in `format`.
struct RecorderOnServer {
    RecorderOnServer(const std::filesystem::path& folder, RecordingFormat format) {
        // Folder and format go into the settings before the recorder is built over them.
        settings.set(SystemAudioRecorder::outputFolderKey, folder.string());
        settings.set(SystemAudioRecorder::formatKey, std::string(displayText(format)));
        recorder = std::make_unique<SystemAudioRecorder>(settings);
    }
    ~RecorderOnServer() {
        // A test may already have shut the recorder down and released it, hence the check.
        if (recorder) recorder->shutdown();
    }
    /// Records about `seconds` (by the recorder's own clock) and stops; the phase says how it went once
    /// the take's file is finished.
    void take(const std::string& title, double seconds) {
        recorder->start(title);
        // Starting is not immediate, so the phase is watched until it leaves `preparing`. When
        // recording did not begin, this returns early and leaves the phase and its message for the
        // caller to check.
        if (!settleUntil([&] { return recorder->phase().kind != TakeKind::preparing; }, kCaptureGuard)) return;
        if (recorder->phase().kind != TakeKind::recording) return;
        settleUntil([&] { return recorder->elapsed() >= seconds; }, kCaptureGuard);
        recorder->stop(true);
        settleUntil([&] { return recorder->phase().kind != TakeKind::finishing; }, kCaptureGuard);
    }
    SystemAudioRecorder* operator->() { return recorder.get(); }

    // Declared before `recorder`, which is built on it, so that it is destroyed after it.
    Settings settings{makeMemorySettingsStore()};
    std::unique_ptr<SystemAudioRecorder> recorder;
};

// Takes every n-th sample beginning at `c`: for stereo, channel 1 is samples 1, 3, 5 and so on.
// The file must have at least one channel, as that count is the step of the loop.
std::vector<float> channelOf(const qv::test::PcmFile& f, int c) {
    std::vector<float> out;
    for (std::size_t i = std::size_t(c); i < f.samples.size(); i += std::size_t(f.info.channels))
        out.push_back(f.samples[i]);
    return out;
}

// The server is started once for the suite, while each test gets its own folder and directory
// connection. Modules or players added by a test have to be removed by it, or the next one would
// find them on the server.
class PulseCapture : public testing::Test {
protected:
    static void SetUpTestSuite() {
        ensureCoreApp();
        server = new OwnServer();
        // The result is kept for `SetUp` to assert, so that each test fails with the reason rather
        // than running without a server.
        serverUp = server->start();
        if (serverUp) setenv("PULSE_SERVER", server->address().c_str(), 1);
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(serverUp) << "could not start a sound server of the suite's own";
        std::string why;
        directory = PulseCaptureDirectory::open(&why);
        ASSERT_TRUE(directory) << why;
        // A busy test server may refuse the first connect; the directory connects again by itself.
        std::string error;
        // Up to 100 tries with 50 ms between them, about five seconds of waiting. The assertion
        // after it asks once more and reports the last error.
        for (int i = 0; i < 100 && !directory->applications(&error); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(directory->applications(&error)) << "the server gave no application list: " << error;
    }

    static inline OwnServer* server = nullptr;
    static inline bool serverUp = false;
    qv::test::TempFolder folder;
    std::unique_ptr<PulseCaptureDirectory> directory;
};

TEST_F(PulseCapture, TheSystemMixCapturesAToneOnTheDefaultSink) {
    FakeApplication player(folder.path(), "Tone Player", 1000);
    ASSERT_GT(player.pid(), 0);
    // Room for 20 seconds, as long as the guard. `KeptCapture` drops what does not fit, so a
    // smaller one could fill with silence before the tone arrives.
    KeptCapture kept(48000 * 20);
    const auto opened = openCaptureSource(CaptureTarget::systemMix());
    // Proves that the shared entry point chose the sound server's source; a dummy one would run as
    // well but deliver silence.
    ASSERT_TRUE(dynamic_cast<PulseCaptureSource*>(opened.get()));
    auto& source = *opened;
    ASSERT_TRUE(source.start(kept)) << source.error();
    EXPECT_TRUE(source.isRunning());
    EXPECT_NEAR(capturedLevel(kept, 1000), kAmplitude, 0.01) << describeRecording({kept.channel(0), kept.channel(1)});
    EXPECT_TRUE(source.stop()) << source.error();
    const std::size_t atStop = kept.frames();
    EXPECT_EQ(kept.frames(), atStop) << "nothing arrives after stop";
    // The end is told to the consumer when a capture ends by itself; an ordinary stop does not
    // count as one.
    EXPECT_EQ(kept.ended(), 0);
}

TEST_F(PulseCapture, OneApplicationIsCapturedAloneAndItsEndFallsBackWithinTheRefresh) {
    FakeApplication alpha(folder.path(), "Alpha", 1000), beta(folder.path(), "Beta", 1500);
    ASSERT_TRUE(alpha.pid() > 0 && beta.pid() > 0);
    // A spawned player needs time to connect and open its stream. Refreshing the lists before both
    // are there would leave one out.
    ASSERT_TRUE(
        settleUntil([&] { return lists(*directory, alpha.pid()) && lists(*directory, beta.pid()); }, kCaptureGuard));

    RecorderSources sources(*directory);
    sources.refreshSources();
    std::vector<std::string> names;
    for (const auto& s : sources.captureSources())
        names.push_back(s.name);
    EXPECT_EQ(names, (std::vector<std::string>{"System Audio", "Alpha", "Beta"}));
    EXPECT_EQ(sources.sourceStatus(), "System Audio + 2 application sources");

    // Alpha alone: Beta's tone is not in it.
    sources.setSelectedSourceID(alpha.id());
    // Resolved to Alpha's current stream, and empty if Alpha were no longer listed, hence the
    // assertion before it is used.
    const auto alphaTarget = sources.captureTarget(sources.selectedSource());
    ASSERT_TRUE(alphaTarget);
    {
        KeptCapture kept(48000 * 20);
        PulseCaptureSource source(*alphaTarget);
        ASSERT_TRUE(source.start(kept)) << source.error();
        EXPECT_NEAR(capturedLevel(kept, 1000), kAmplitude, 0.01);
        // Alpha plays at 0.25, so the limit of 0.002 allows less than a hundredth of that level at
        // Beta's pitch.
        EXPECT_LT(toneLevel(kept.channel(0), kSettle, 1500), 0.002) << "the other application was captured too";
        EXPECT_TRUE(source.stop());
    }

    // Beta chosen and captured; Beta quits: the capture ends with the server's reason, and the list falls
    // back to the system mix by itself.
    sources.setSelectedSourceID(beta.id());
    // Entry and target are both copied while Beta still plays. They are used again after it has
    // gone, to show that stale ones are refused.
    const auto betaEntry = sources.selectedSource();
    const auto betaTarget = sources.captureTarget(betaEntry);
    ASSERT_TRUE(betaTarget);
    KeptCapture kept(48000 * 20);
    PulseCaptureSource source(*betaTarget);
    ASSERT_TRUE(source.start(kept)) << source.error();
    ASSERT_TRUE(settleUntil([&] { return kept.frames() > 4800; }, kCaptureGuard));
    // Watching starts before Beta quits, so a quick fallback cannot be missed. From here on the
    // test does not refresh the list; the change has to arrive from the server.
    QSignalSpy fellBack(&sources, &RecorderSources::selectionFellBack);
    beta.end();
    EXPECT_TRUE(settleUntil([&] { return kept.ended() == 1; }, kCaptureGuard))
        << "the capture of a gone application did not end";
    EXPECT_FALSE(source.isRunning());
    EXPECT_FALSE(source.error().empty());
    EXPECT_TRUE(settleUntil([&] { return fellBack.count() == 1; }, kCaptureGuard)) << "the list did not fall back";
    EXPECT_EQ(sources.selectedSourceID(), "system-mix");
    EXPECT_EQ(sources.sourceStatus(), "System Audio + 1 application sources");
    EXPECT_FALSE(source.stop()) << "a stop after the end says it failed";
    EXPECT_FALSE(source.error().empty());
    EXPECT_GT(kept.frames(), 4800u) << "what came in before the end is kept";

    // Neither the list nor the capture layer takes the whole mix in its place.
    EXPECT_FALSE(sources.captureTarget(betaEntry));
    KeptCapture none(4800);
    // The target still names Beta's old stream, which the server no longer has, so the start fails
    // with the server's own words and delivers nothing.
    PulseCaptureSource gone(*betaTarget);
    EXPECT_FALSE(gone.start(none));
    EXPECT_EQ(gone.error(), "No such entity");
    EXPECT_EQ(none.frames(), 0u);
}

TEST_F(PulseCapture, APipeSourceIsListedAsAnInputDeviceAndCaptured) {
    const auto pipe = folder.path() / "input.pipe";
    // The module's number is kept for unloading it at the end. Its format, rate and channels have
    // to match the blocks written into the pipe below.
    const auto module =
        pactl("load-module module-pipe-source source_name=qv_capture_pipe file=" + pipe.string() +
              " format=float32le rate=48000 channels=2 source_properties=device.description=QV-Pipe-Input");
    ASSERT_TRUE(module) << "the server took no pipe source";

    RecorderSources sources(*directory);
    // Polls because the new source may take a moment to reach the directory. No device was chosen
    // before, so the refresh selects the first one it finds.
    EXPECT_TRUE(settleUntil(
        [&] {
            sources.refreshInputDevices();
            return sources.selectedDevice().has_value();
        },
        kCaptureGuard));
    ASSERT_TRUE(sources.selectedDevice());
    EXPECT_EQ(sources.selectedDevice()->id, "qv_capture_pipe");
    EXPECT_EQ(sources.selectedDevice()->name, "QV-Pipe-Input");
    for (const auto& input : sources.inputDevices())
        EXPECT_EQ(input.id.find(".monitor"), std::string::npos) << "a monitor is listed as an input";

    // The device plays a tone into its pipe, at about the pace a device would. Never waiting on the pipe:
    // a server may stop reading it while nobody records (what does not fit is dropped).
    std::atomic<bool> feeding{true};
    std::thread feeder([&] {
        // 480 frames are 10 ms, the pace of the loop, and ten whole periods of the tone. As 3840
        // bytes they stay within the 4096 that Linux writes to a pipe in one piece, so a write
        // goes in whole or is refused, and no frame is split.
        const auto block = toneFrames(1000, kAmplitude, 480);
        int fd = -1;
        auto due = std::chrono::steady_clock::now();
        while (feeding.load()) {
            // Opening a pipe for writing without waiting fails while nobody reads it, so a failed
            // open is tried again on the next round.
            if (fd < 0) fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0 && ::write(fd, block.data(), block.size() * sizeof(float)) < 0 && errno != EAGAIN) break;
            // The due time advances by fixed steps instead of being counted from now, so time
            // spent in a round does not add up to a drift.
            due += std::chrono::milliseconds(10);
            std::this_thread::sleep_until(due);
        }
        if (fd >= 0) ::close(fd);
    });
    KeptCapture kept(48000 * 20);
    PulseCaptureSource source(RecorderSources::captureTarget(*sources.selectedDevice()));
    // Kept in a variable rather than asserted: returning here would destroy a thread that has not
    // been joined, which ends the whole program.
    const bool started = source.start(kept);
    EXPECT_TRUE(started) << source.error();
    if (started) {
        EXPECT_NEAR(capturedLevel(kept, 1000), kAmplitude, 0.01);
    }
    // The order counts: the capture stops first, then the writer is told to finish and joined so
    // that its end of the pipe is closed, and then the module is unloaded.
    source.stop();
    feeding = false;
    feeder.join();
    pactl("unload-module " + *module);

    KeptCapture refused(480);
    PulseCaptureSource monitor(CaptureTarget::inputDevice("qv_test_stereo.monitor"));
    EXPECT_FALSE(monitor.start(refused)) << "a sink's monitor is no input device";
    EXPECT_EQ(monitor.error(), "No such entity");
}

// Writes one plane per channel rather than interleaved frames, both with the same sine. Twenty
// seconds make 960000 frames.
void writeTone(const std::filesystem::path& path, double hz, double amplitude, double seconds) {
    const auto frames = std::size_t(seconds * 48000);
    std::vector<std::vector<float>> planes(2, std::vector<float>(frames));
    for (std::size_t i = 0; i < frames; ++i)
        planes[0][i] = planes[1][i] = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / 48000));
    qv::test::writeWav(path, planes, 48000, 24);
}

TEST_F(PulseCapture, AuditionPlaysOneTakeAtATimeAndStops) {
    std::string reason;
    // The hardware object serves to look up the default sink's channel map, which the monitor
    // recording below is started with.
    auto hardware = PulseAudioHardware::create(&reason);
    ASSERT_TRUE(hardware) << reason;
    const auto sink = hardware->defaultOutputDevice();
    ASSERT_TRUE(sink);
    const auto layout = hardware->sinkChannelMap(*sink);
    ASSERT_TRUE(layout);
    const auto longTake = folder.path() / "long.wav", shortTake = folder.path() / "short.wav";
    // The long take outlasts the steps that use it, so it cannot end by itself while they check
    // it. The short one is over well within the one second waited further down.
    writeTone(longTake, 700, 0.5, 20);
    writeTone(shortTake, 900, 0.5, 0.3);

    TakeAudition audition; // on the run's backend, as the recorder uses it
    QSignalSpy changed(&audition, &TakeAudition::auditioningChanged);
    MonitorRecorder heard;
    // Recording starts before the take is played, so the beginning of the sound is in it and can
    // serve as the onset for measuring.
    ASSERT_TRUE(heard.start("qv_test_stereo.monitor", *layout, 48000, &reason)) << reason;

    // Played, heard, stopped by the same call.
    audition.toggle("A", longTake);
    EXPECT_EQ(audition.auditioningTakeID(), "A");
    std::optional<std::size_t> onset;
    EXPECT_TRUE(settleUntil([&] { return (onset = heard.soundSoFar(0)).has_value(); }, kCaptureGuard))
        << "the take was not heard";
    audition.toggle("A", longTake);
    EXPECT_FALSE(audition.auditioningTakeID());
    const std::size_t stoppedAt = heard.frames();
    // Another 24000 frames, half a second, are recorded after the stop so that there is something
    // to check for silence.
    EXPECT_TRUE(heard.waitForFrames(stoppedAt + 24000, std::chrono::seconds(10)));
    auto data = heard.finish();
    ASSERT_TRUE(onset);
    EXPECT_NEAR(toneLevel(data[0], *onset + kSettle, 700), 0.5, 0.01);
    // The first 9600 frames after the stop, a fifth of a second, are left out because audio
    // already on its way through the server may still be heard there.
    EXPECT_LT(peakOf(data[0], stoppedAt + 9600), 1e-4f) << "the take went on after it was stopped";
    // One change for the start and one for the stop.
    EXPECT_EQ(changed.count(), 2);

    // A take that plays to its end clears itself.
    audition.toggle("B", shortTake);
    EXPECT_EQ(audition.auditioningTakeID(), "B");
    EXPECT_TRUE(settleUntil([&] { return !audition.auditioningTakeID(); }, kCaptureGuard))
        << "the end of a take was not noticed";

    // A short take replaced by a long one: the short one's end stops nothing.
    audition.toggle("B", shortTake);
    audition.toggle("A", longTake);
    EXPECT_EQ(audition.auditioningTakeID(), "A");
    const auto past = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    // Waits by turning the event loop instead of sleeping, so that a late notice of the short
    // take's end would be delivered and could do its harm before the check.
    settleUntil([&] { return std::chrono::steady_clock::now() > past; }, kCaptureGuard);
    EXPECT_EQ(audition.auditioningTakeID(), "A") << "another take's end stopped this one";

    // A take whose file is gone plays nothing and ends the current one.
    audition.toggle("C", folder.path() / "deleted.wav");
    EXPECT_FALSE(audition.auditioningTakeID());
    audition.toggle("A", longTake);
    audition.stop();
    EXPECT_FALSE(audition.auditioningTakeID());
}

TEST_F(PulseCapture, TheRecorderTakesTwoSecondsOfTheSystemMixInEachFormat) {
    FakeApplication player(folder.path(), "Tone Player", 1000);
    ASSERT_GT(player.pid(), 0);
    ASSERT_TRUE(settleUntil([&] { return lists(*directory, player.pid()); }, kCaptureGuard));
    for (RecordingFormat format : kRecordingFormats) {
        SCOPED_TRACE(std::string(displayText(format)));
        // A folder named after the file extension keeps one format's take from being counted in
        // another's list, which is expected to hold exactly one.
        const auto takes = folder.path() / std::string(fileExtension(format));
        RecorderOnServer r(takes, format);
        r->prepareMonitoring();
        EXPECT_EQ(r->sourceStatus(), "Monitoring System Audio");
        // Waits for the player's tone to reach the meter, so the take that follows begins with
        // sound already playing.
        EXPECT_TRUE(settleUntil([&] { return r->levelL() > 0.1f; }, kCaptureGuard)) << "the monitor moved no meter";
        r.take("Mix", 2.0);
        ASSERT_EQ(r->phase().kind, TakeKind::ready) << r->phase().message;
        ASSERT_TRUE(r->recordingURL());
        // The list of takes may be updated after the phase says ready, so it is waited for
        // separately.
        ASSERT_TRUE(settleUntil([&] { return r->takes().size() == 1u; }, kCaptureGuard)) << "the take was not listed";
        EXPECT_EQ(r->recordingURL()->extension(), "." + std::string(fileExtension(format)));
        if (format == RecordingFormat::m4aAAC) {
            const auto m = qv::test::readM4a(*r->recordingURL());
            ASSERT_TRUE(m.opened);
            EXPECT_EQ(m.codec, "aac");
            EXPECT_EQ(m.rate, 48000);
            EXPECT_EQ(m.channels, 2);
            // The encoder's rate, as the file states it. The average of the data says little here: a
            // dropout under load is silence, which takes far fewer bits.
            EXPECT_GE(m.nominalBitRate, 256000);
            // Up to a fifth above the nominal rate is accepted, that is 307200 bits a second.
            EXPECT_LE(m.nominalBitRate, 256000 * 1.2);
            EXPECT_NEAR(m.seconds, 2.0, 0.25);
        } else {
            const auto f = qv::test::readPcm(*r->recordingURL());
            EXPECT_EQ(f.info.samplerate, 48000);
            EXPECT_EQ(f.info.channels, 2);
            EXPECT_EQ(f.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_24);
            // Two seconds are 96000 frames, with 12000 either way allowed because the take is
            // stopped by polling the recorder's clock.
            EXPECT_NEAR(double(f.info.frames) / 48000, 2.0, 0.25);
            const auto left = channelOf(f, 0);
            const auto onset = measurableSound(left);
            ASSERT_TRUE(onset);
            EXPECT_NEAR(toneLevel(left, *onset + kSettle, 1000), kAmplitude, 0.01);
        }
        // Audition through the recorder; closing it ends the audition.
        r->toggleAudition(r->takes()[0]);
        EXPECT_EQ(r->auditioningTakeID(), r->takes()[0].id);
        r->shutdown();
        EXPECT_FALSE(r->auditioningTakeID());
        // Releases the recorder already shut down, so the destructor of `r` finds none and does
        // not shut it down again.
        r.recorder.reset();
    }
}

TEST_F(PulseCapture, TheRecorderTakesOnlyTheChosenApplicationAndFallsBackWhenItEnds) {
    FakeApplication alpha(folder.path(), "Alpha", 1000), beta(folder.path(), "Beta", 1500);
    ASSERT_TRUE(alpha.pid() > 0 && beta.pid() > 0);
    RecorderOnServer r(folder.path() / "Takes", RecordingFormat::wavPCM);
    // Three entries are the system mix and the two players. The recorder's own list is polled,
    // since selecting an application before it is listed would read as the system source.
    ASSERT_TRUE(settleUntil(
        [&] {
            r->refreshSources();
            return r->captureSources().size() == 3;
        },
        kCaptureGuard));
    r->setSourceMode(SystemAudioRecorder::SourceMode::application);
    r->setSelectedSourceID(alpha.id());
    r->prepareMonitoring();
    EXPECT_EQ(r->sourceStatus(), "Monitoring Alpha");
    EXPECT_TRUE(settleUntil([&] { return r->levelL() > 0.1f; }, kCaptureGuard)) << "the monitor moved no meter";
    r.take("Alpha only", 1.5);
    ASSERT_EQ(r->phase().kind, TakeKind::ready) << r->phase().message;
    const auto f = qv::test::readPcm(*r->recordingURL());
    const auto left = channelOf(f, 0);
    const auto onset = measurableSound(left);
    ASSERT_TRUE(onset);
    EXPECT_NEAR(toneLevel(left, *onset + kSettle, 1000), kAmplitude, 0.01);
    // Beta is still playing during the take, so a level near zero at its pitch shows that the
    // recording took one stream and not the mix.
    EXPECT_LT(toneLevel(left, *onset + kSettle, 1500), 0.002) << "the other application is in the take";

    // Beta monitored, then Beta quits: the picker falls back to the system mix within the refresh and
    // monitoring follows it.
    r->setSelectedSourceID(beta.id());
    r->prepareMonitoring();
    EXPECT_EQ(r->sourceStatus(), "Monitoring Beta");
    beta.end();
    // This wait has its own limit of five seconds, shorter than the usual guard, because the time
    // the fallback takes is part of what is checked.
    EXPECT_TRUE(settleUntil([&] { return r->selectedSourceID() == "system-mix"; }, std::chrono::seconds(5)))
        << "the picker still names a gone application";
    EXPECT_TRUE(settleUntil([&] { return r->sourceStatus() == "Monitoring System Audio"; }, kCaptureGuard))
        << r->sourceStatus();
}

// The server goes away mid-capture: the capture ends at once with the server's reason, the stop that
// follows says it failed without waiting, and the list says the applications cannot be listed until
// the server returns.
TEST(PulseCaptureServerLoss, AServerStoppedMidCaptureEndsItWithAClearError) {
    ensureCoreApp();
    OwnServer server;
    ASSERT_TRUE(server.start()) << "could not start a sound server of the test's own";
    // Replaces the address in the whole process, so whatever connects from here on uses this
    // server. It has to come before the directory is opened.
    setenv("PULSE_SERVER", server.address().c_str(), 1);
    std::string why;
    auto directory = PulseCaptureDirectory::open(&why);
    ASSERT_TRUE(directory) << why;
    RecorderSources sources(*directory);
    KeptCapture kept(48000 * 30);
    PulseCaptureSource source(CaptureTarget::systemMix());
    ASSERT_TRUE(source.start(kept)) << source.error();
    // Nothing is played in this test; the sink's monitor delivers frames of silence, which is
    // enough to show that the capture runs.
    ASSERT_TRUE(settleUntil([&] { return kept.frames() > 4800; }, kCaptureGuard))
        << "the null sink's monitor gave nothing";

    server.stop();
    EXPECT_TRUE(settleUntil([&] { return kept.ended() == 1; }, kCaptureGuard))
        << "the capture did not notice the server going";
    EXPECT_FALSE(source.isRunning());
    EXPECT_EQ(source.error(), "Connection terminated");
    // Runs on another thread so that the wait can be limited and a stop that blocks on the lost
    // connection is reported as such.
    auto stopped = std::async(std::launch::async, [&] { return source.stop(); });
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "stop hung";
    EXPECT_FALSE(stopped.get());
    EXPECT_FALSE(source.error().empty());

    // The directory may notice the loss later than the capture does, so its list is waited for
    // before the refresh reads it.
    EXPECT_TRUE(settleUntil([&] { return !directory->applications(); }, kCaptureGuard));
    sources.refreshSources();
    EXPECT_EQ(sources.sourceStatus(), "System Audio available · app list unavailable");
    KeptCapture none(480);
    // This source is kept after its failed start and started again once the server is back, which
    // shows that a failure does not use it up.
    PulseCaptureSource later(CaptureTarget::systemMix());
    EXPECT_FALSE(later.start(none));
    EXPECT_FALSE(later.error().empty());

    // The server returns: the lists come back by themselves and a capture starts again.
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(settleUntil([&] { return sources.sourceStatus() == "System Audio available"; }, kCaptureGuard))
        << "the lists did not come back with the server";
    EXPECT_TRUE(later.start(none)) << later.error();
    EXPECT_TRUE(later.stop());
}

// The server goes away mid-take: the take ends with the server's reason and keeps what it recorded.
TEST(PulseCaptureServerLoss, ATakeWhoseServerStopsKeepsItsAudioAndSaysWhy) {
    ensureCoreApp();
    OwnServer server;
    ASSERT_TRUE(server.start()) << "could not start a sound server of the test's own";
    setenv("PULSE_SERVER", server.address().c_str(), 1);
    qv::test::TempFolder folder;
    FakeApplication player(folder.path(), "Tone Player", 1000);
    // Declared after the folder, the server and the player, so the recorder is shut down before
    // any of them goes.
    RecorderOnServer r(folder.path() / "Takes", RecordingFormat::wavPCM);
    r->prepareMonitoring();
    ASSERT_TRUE(settleUntil([&] { return r->levelL() > 0.1f; }, kCaptureGuard)) << "the monitor moved no meter";
    r->start("Cut short");
    ASSERT_TRUE(settleUntil([&] { return r->phase().kind != TakeKind::preparing; }, kCaptureGuard));
    ASSERT_EQ(r->phase().kind, TakeKind::recording) << r->phase().message;
    // Half a second by the recorder's clock has to be taken before the server stops, so that there
    // is audio to keep.
    ASSERT_TRUE(settleUntil([&] { return r->elapsed() >= 0.5; }, kCaptureGuard));
    server.stop();
    ASSERT_TRUE(settleUntil([&] { return r->phase().kind == TakeKind::failed; }, kCaptureGuard));
    EXPECT_EQ(r->phase().message, "Source unavailable · Connection terminated · the audio recorded until then is kept");
    ASSERT_TRUE(r->recordingURL());
    // At least a quarter of a second, 12000 frames, is asked of the half second recorded, as the
    // last part may not have arrived when the server stopped.
    EXPECT_GT(qv::test::readPcm(*r->recordingURL()).info.frames, 48000 / 4);
    EXPECT_TRUE(settleUntil([&] { return r->takes().size() == 1u; }, kCaptureGuard)) << "the take was not listed";
    // Searching backwards from position 0 can match just at the start, so this checks the
    // beginning of the status and leaves the reason after it open.
    EXPECT_EQ(r->sourceStatus().rfind("Source unavailable · ", 0), 0u) << r->sourceStatus();
}

} // namespace
