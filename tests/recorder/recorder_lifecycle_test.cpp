// The recorder's lifecycle over capture sources of the test's own (fed by hand from memory) and a
// source directory of its own: monitoring and the meters, takes of each path, and every way a take can
// end: stopped, stopped by a failing capture, ended by its source, by a full disk, by a disk that stops
// answering, by shutdown, or refused before it began; and a disk that does not answer while the take's
// file is made or the takes are listed.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTimer>

#include <atomic>

#include "platform/audio_hw/backends/dummy/DummyCaptureSource.h"
#include "platform/settings/Settings.h"
#include "platform/settings/SettingsStore.h"
#include "store/recorder/SystemAudioRecorder.h"
#include "recorder_capture/CaptureTestSupport.h"
#include "HeldDisk.h"
#include "RecorderTestSupport.h"
#include "support/GuiApp.h"
#include "support/ReadOnlyFolder.h"
#include "support/TestFiles.h"

using namespace qv;
using namespace qv::recorder;
using audiohw::CaptureTarget;
using audiohw::DummyCaptureSource;
using qv::capture::test::FakeDirectory;
using qv::capture::test::fakeServices;
using qv::capture::test::kCaptureGuard;
using qv::capture::test::ManualTimer;
using qv::test::kSecond;
using qv::test::settleUntil;
namespace fs = std::filesystem;
using Kind = SystemAudioRecorder::Phase::Kind;
using Mode = SystemAudioRecorder::SourceMode;

namespace {


/// The files in `folder`; none when it was not made.
std::size_t filesIn(const fs::path& folder) {
    std::error_code ec;
    std::size_t n = 0;
    for (fs::directory_iterator e(folder, ec), end; !ec && e != end; e.increment(ec))
        ++n;
    return n;
}

class RecorderLifecycle : public testing::Test {
protected:
    RecorderLifecycle() {
        test::guiApp(); // the binary's window tests need the application to be the widgets' one
        settings.set(SystemAudioRecorder::outputFolderKey, takes.string());
        settings.set(SystemAudioRecorder::formatKey, std::string(capture::displayText(capture::RecordingFormat::wavPCM)));
    }

    /// The recorder over the test's own capture: every source it opens plays `audio` (looped) when pumped.
    SystemAudioRecorder& make() {
        auto services = fakeServices(
            [this](const CaptureTarget& target) {
                auto source = std::make_unique<DummyCaptureSource>(audio, true);
                opened.push_back({target, source.get()});
                return source;
            },
            directory, refresh);
        services.openTakeFile = openTakeFile;
        services.listTakes = listTakes;
        services.diskAnswerBound = diskBound;
        directory->apps = apps;
        directory->inputs = inputs;
        recorder = std::make_unique<SystemAudioRecorder>(settings, std::move(services));
        recorder->refreshSources();
        return *recorder;
    }

    /// The capture opened last (alive while the recorder holds it).
    DummyCaptureSource& current() { return *opened.back().source; }

    void startTake(const std::string& title = "Take") {
        recorder->start(title);
        EXPECT_EQ(recorder->phase().kind, Kind::preparing);
        ASSERT_TRUE(settleUntil([&] { return recorder->phase().kind != Kind::preparing; }, kCaptureGuard));
    }

    /// Stops the take and waits while its file is finished: stop returns at once, in the finishing phase.
    void stopTake(bool restartMonitoring) {
        recorder->stop(restartMonitoring);
        EXPECT_EQ(recorder->phase().kind, Kind::finishing);
        ASSERT_TRUE(settleUntil([&] { return recorder->phase().kind != Kind::finishing; }, kCaptureGuard));
    }

    /// Feeds `frames` through the running capture, as its thread would, in 10 ms blocks.
    void pump(std::size_t frames) { current().pump(frames); }

    struct Opened {
        CaptureTarget target;
        DummyCaptureSource* source;
    };

    test::TempFolder home;
    fs::path takes = home.path() / "Takes";
    Settings settings{makeMemorySettingsStore()};
    std::vector<float> audio = test::sineFrames(kSecond, 0.25f);
    std::vector<audiohw::CaptureApplication> apps;
    std::vector<audiohw::CaptureInput> inputs;
    FakeDirectory* directory = nullptr;
    std::shared_ptr<ManualTimer::State> refresh = std::make_shared<ManualTimer::State>();
    std::vector<Opened> opened;
    test::HeldDisk::Opener openTakeFile; // none: the recorder's own
    std::function<std::vector<SystemAudioRecorder::RecordedTake>(const fs::path&)> listTakes; // likewise
    std::chrono::milliseconds diskBound = recorder::kDiskAnswerBound;
    std::unique_ptr<SystemAudioRecorder> recorder;
};

TEST_F(RecorderLifecycle, ASystemTakeIsWrittenAtTheGainFromTheFirstFrameListedAndMonitoringResumes) {
    struct Case {
        const char* name;
        float gainDB;
        float filePeak;
        bool clips;
    };
    const Case cases[] = {{"+6 dB", 6, 0.49882f, false}, {"+24 dB clips", 24, 1.0f, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& r = make();
        r.setInputGainDB(c.gainDB, false);
        r.prepareMonitoring();
        ASSERT_EQ(opened.size(), 1u);
        EXPECT_EQ(opened[0].target, CaptureTarget::systemMix());
        EXPECT_EQ(r.sourceStatus(), "Monitoring System Audio");
        pump(4800);
        EXPECT_TRUE(settleUntil([&] { return r.levelL() > 0; }, kCaptureGuard)) << "the monitor moved no meter";
        EXPECT_EQ(r.isClipping(), c.clips);

        startTake(c.name);
        ASSERT_EQ(r.phase().kind, Kind::recording) << r.phase().message;
        EXPECT_EQ(opened.size(), 1u) << "the take is written from the monitor, with no new stream's delay";
        EXPECT_FALSE(r.recordingURL());
        pump(kSecond);
        EXPECT_TRUE(settleUntil([&] { return r.levelL() > 0; }, kCaptureGuard)) << "the take moved no meter";
        EXPECT_EQ(r.isClipping(), c.clips);
        EXPECT_TRUE(settleUntil([&] { return r.elapsed() > 0; }, kCaptureGuard)) << "the clock did not run";

        stopTake(true);
        ASSERT_EQ(r.phase().kind, Kind::ready) << r.phase().message;
        ASSERT_TRUE(r.recordingURL());
        ASSERT_TRUE(settleUntil([&] { return r.takes().size() == 1u; }, kCaptureGuard)) << "the take was not listed";
        EXPECT_EQ(r.takes()[0].url, *r.recordingURL());
        const auto f = test::readPcm(*r.recordingURL());
        ASSERT_EQ(f.info.frames, sf_count_t(kSecond));
        EXPECT_EQ(f.info.samplerate, 48000);
        EXPECT_EQ(f.info.channels, 2);
        EXPECT_EQ(f.info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_24);
        EXPECT_NEAR(f.samples[2 * 12], c.filePeak, 2e-5f) << "the first crest";
        EXPECT_NEAR(f.samples[2 * 12 + 1], c.filePeak, 2e-5f);
        EXPECT_TRUE(opened.size() == 1u && current().isRunning()) << "monitoring did not go on";
        EXPECT_EQ(r.sourceStatus(), "Monitoring System Audio");
        fs::remove_all(takes);
        recorder.reset();
        opened.clear();
    }
}

// However the capture ends, what the take got is kept: a stop the capture refuses is ignored, and a
// source that ends by itself or a disk that fills finalize the file and say so.
TEST_F(RecorderLifecycle, ATakeKeepsItsAudioWhenTheCaptureOrTheDiskFails) {
    const std::string kept = " · the audio recorded until then is kept";
    auto& r = make();
    r.prepareMonitoring();

    startTake("Refused stop");
    pump(kSecond / 2);
    current().failNextStop("Connection terminated");
    stopTake(false); // the capture closes with the take
    EXPECT_EQ(r.phase().kind, Kind::ready) << r.phase().message;
    ASSERT_TRUE(r.recordingURL());
    EXPECT_EQ(test::readPcm(*r.recordingURL()).info.frames, sf_count_t(kSecond / 2));
    EXPECT_EQ(opened.size(), 1u);
    r.prepareMonitoring();

    startTake("Server gone");
    pump(kSecond / 4);
    current().endWithError("Connection terminated");
    ASSERT_TRUE(settleUntil([&] { return r.phase().kind == Kind::failed; }, kCaptureGuard));
    EXPECT_EQ(r.phase().message, "Source unavailable · Connection terminated" + kept);
    ASSERT_TRUE(r.recordingURL());
    EXPECT_EQ(test::readPcm(*r.recordingURL()).info.frames, sf_count_t(kSecond / 4));
    EXPECT_TRUE(settleUntil([&] { return r.takes().size() == 2u; }, kCaptureGuard));
    EXPECT_EQ(r.sourceStatus(), "Monitoring System Audio") << "monitoring resumes after a failure";

    startTake("Full disk");
    {
        test::FullDisk full;
        pump(2 * kSecond);
        ASSERT_TRUE(settleUntil([&] { return r.phase().kind == Kind::failed; }, kCaptureGuard));
    }
    EXPECT_EQ(r.phase().message.rfind("The audio writer stopped unexpectedly", 0), 0u) << r.phase().message;
    EXPECT_TRUE(r.phase().message.ends_with(kept)) << r.phase().message;
    ASSERT_TRUE(r.recordingURL());
    EXPECT_GT(test::readPcm(*r.recordingURL()).info.frames, sf_count_t(kSecond / 2));
    EXPECT_TRUE(settleUntil([&] { return r.takes().size() == 3u; }, kCaptureGuard));
}

// A disk that falls behind and then stops answering (a USB stick, a network folder): every frame is
// either in the file or counted lost, Stop returns at once, and a disk that keeps the writer waiting for
// the bound ends the take with what it took and says so, whether the take was stopped, the window closed
// or the take is still recording; the writer left behind completes the file when the disk answers again.
TEST_F(RecorderLifecycle, ADiskThatStopsAnsweringEndsTheTakeWithItsGapAndNeverHoldsUpStop) {
    test::HeldDisk disk;
    openTakeFile = disk.opener();
    diskBound = std::chrono::milliseconds(200);
    auto& r = make();
    r.prepareMonitoring();
    enum class End { stop, byItself, shutdown };
    std::size_t taken = 0;
    for (const End end : {End::stop, End::byItself, End::shutdown}) {
        SCOPED_TRACE(end == End::stop ? "stop" : end == End::byItself ? "by itself" : "shutdown");
        startTake("Held");
        ASSERT_EQ(r.phase().kind, Kind::recording) << r.phase().message;
        disk.hold();
        pump(8 * kSecond); // more than the ring's seconds
        ASSERT_TRUE(disk.waitUntilSomethingWaits());
        // No event loop turns between the hold and a stop or shutdown: the take still records then.
        if (end == End::shutdown) {
            r.shutdown();
        } else if (end == End::stop) {
            r.stop(true);
            EXPECT_EQ(r.phase().kind, Kind::finishing) << "stop waited for the disk";
            ASSERT_TRUE(settleUntil([&] { return r.phase().kind != Kind::finishing; }, kCaptureGuard));
        } else {
            ASSERT_TRUE(settleUntil([&] { return r.phase().kind != Kind::recording; }, kCaptureGuard))
                << "the take went on recording on a disk that does not answer";
        }
        const std::int64_t lost = r.lostFrames();
        EXPECT_GT(lost, 0) << "the gap was not counted";
        EXPECT_EQ(r.phase(),
                  (SystemAudioRecorder::Phase{Kind::failed, "The disk did not answer for 0.2 s · the take ends with "
                                                            "what was written · " +
                                                                recorder::lostAudioText(lost)}));
        ASSERT_TRUE(r.recordingURL());
        if (end != End::shutdown) {
            EXPECT_EQ(r.sourceStatus(), "Monitoring System Audio") << "monitoring resumes";
        }

        disk.release();
        const fs::path file = *r.recordingURL();
        EXPECT_TRUE(settleUntil([&] { return test::readPcm(file).info.frames + lost == sf_count_t(8 * kSecond); },
                                kCaptureGuard))
            << "the file and the gap do not add up to what was captured";
        if (end == End::shutdown) break;
        ++taken;
        EXPECT_TRUE(settleUntil([&] { return r.takes().size() == taken; }, kCaptureGuard)) << "the take is not listed";
    }
}

// The take's file is made off the main thread, its folder too: start returns at once on a disk that does
// not answer, and a file the disk makes within the bound holds the audio that came meanwhile; past the
// bound the start fails and says so, and monitoring goes on.
TEST_F(RecorderLifecycle, ATakeFileTheDiskHoldsIsMadeOffTheMainThreadWithinTheBound) {
    test::HeldDisk disk;
    openTakeFile = disk.opener();
    for (const bool answers : {false, true}) {
        SCOPED_TRACE(answers ? "answers within the bound" : "silent past the bound");
        recorder.reset();
        opened.clear();
        diskBound = answers ? std::chrono::milliseconds(15000) : std::chrono::milliseconds(200);
        auto& r = make();
        r.prepareMonitoring();
        disk.hold();
        r.start("Held");
        EXPECT_EQ(r.phase().kind, Kind::preparing);
        QCoreApplication::processEvents(); // the start's second half
        ASSERT_TRUE(disk.waitUntilSomethingWaits());
        EXPECT_EQ(r.phase().kind, Kind::preparing);
        pump(kSecond / 2);
        if (answers) {
            disk.release();
            ASSERT_TRUE(settleUntil([&] { return r.phase().kind != Kind::preparing; }, kCaptureGuard));
            ASSERT_EQ(r.phase().kind, Kind::recording) << r.phase().message;
            pump(kSecond / 2);
            stopTake(true);
            ASSERT_EQ(r.phase().kind, Kind::ready) << r.phase().message;
            EXPECT_EQ(test::readPcm(*r.recordingURL()).info.frames, sf_count_t(kSecond))
                << "the audio that came while the file was made is not in the take";
            EXPECT_EQ(r.recordingURL()->parent_path(), takes);
            continue;
        }
        ASSERT_TRUE(settleUntil([&] { return r.phase().kind != Kind::preparing; }, kCaptureGuard));
        EXPECT_EQ(r.phase(), (SystemAudioRecorder::Phase{Kind::failed,
                                                         "The disk did not answer for 0.2 s · nothing was recorded"}));
        EXPECT_FALSE(r.recordingURL());
        EXPECT_EQ(r.sourceStatus(), "Monitoring System Audio") << "monitoring did not go on";
        disk.release();
    }
}

// The takes are listed off the main thread: a listing the disk holds holds nothing else, and the list
// comes when the disk answers; of two listings out at once, the one asked for last is shown.
TEST_F(RecorderLifecycle, TakesAreListedOffTheMainThreadAndTheLastListingAskedForWins) {
    test::HeldDisk disk;
    std::atomic<int> listed{0};
    listTakes = [&, held = disk.held(&recorder::listTakes)](const fs::path& folder) {
        auto found = held(folder);
        ++listed;
        return found;
    };
    const fs::path other = home.path() / "Other";
    fs::create_directories(takes);
    fs::create_directories(other);
    test::writeWav(takes / "First.wav", {std::vector<float>(480, 0.1f)}, 48000, 24);
    test::writeWav(other / "Second.wav", {std::vector<float>(480, 0.1f)}, 48000, 24);
    disk.hold();
    auto& r = make(); // its first listing waits on the disk
    ASSERT_TRUE(disk.waitUntilSomethingWaits());
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    EXPECT_TRUE(settleUntil([&] { return ticks >= 5; }, kCaptureGuard)) << "the event loop stood still";
    EXPECT_TRUE(disk.somethingWaits());
    EXPECT_TRUE(r.takes().empty());
    r.setOutputFolder(other); // a second listing, held too

    disk.release();
    ASSERT_TRUE(settleUntil([&] { return listed == 2 && !r.takes().empty(); }, kCaptureGuard));
    ticks = 0;
    EXPECT_TRUE(settleUntil([&] { return ticks >= 3; }, kCaptureGuard)); // time for a stale listing to arrive
    ASSERT_EQ(r.takes().size(), 1u);
    EXPECT_EQ(r.takes()[0].url, other / "Second.wav");
}

TEST_F(RecorderLifecycle, ShutdownFinalizesATakeUnderWayAndAStartItOvertakesGivesUp) {
    auto& r = make();
    r.prepareMonitoring();
    startTake("Closing");
    pump(kSecond / 2);
    QSignalSpy phases(&r, &SystemAudioRecorder::phaseChanged);
    r.shutdown();
    EXPECT_EQ(r.phase().kind, Kind::ready) << r.phase().message;
    ASSERT_TRUE(settleUntil([&] { return r.takes().size() == 1u; }, kCaptureGuard));
    EXPECT_EQ(test::readPcm(r.takes()[0].url).info.frames, sf_count_t(kSecond / 2));
    EXPECT_TRUE(opened.size() == 1u) << "shutdown reopened monitoring";
    EXPECT_EQ(phases.count(), 2); // finishing, ready

    // The window closes while a start waits for the event loop: the start gives up and makes nothing.
    recorder.reset();
    opened.clear();
    fs::remove_all(takes);
    auto& again = make();
    again.start("Too late");
    again.shutdown();
    EXPECT_EQ(again.phase(), (SystemAudioRecorder::Phase{Kind::failed, recorder::kNoWriterMessage}));
    QCoreApplication::processEvents();
    EXPECT_EQ(again.phase().kind, Kind::failed);
    EXPECT_TRUE(opened.empty()) << "the start opened a capture after shutdown";
    EXPECT_EQ(filesIn(takes), 0u);
}

// The chosen application quits without the list having noticed: the take refuses rather than record the
// whole mix under the application's name, and the picker falls back where the operator sees it.
TEST_F(RecorderLifecycle, AGoneApplicationIsRefusedAndThePickerFallsBackVisibly) {
    apps = {{11, 7, 4242, "Alpha"}};
    auto& r = make();
    r.setSourceMode(Mode::application);
    r.setSelectedSourceID("app-4242");
    r.prepareMonitoring();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].target, CaptureTarget::application(11));
    EXPECT_EQ(r.sourceStatus(), "Monitoring Alpha");

    directory->apps = std::vector<audiohw::CaptureApplication>{};
    startTake("Alpha");
    EXPECT_EQ(r.phase(), (SystemAudioRecorder::Phase{Kind::failed, "Source unavailable · Alpha is no longer playing"}));
    EXPECT_EQ(filesIn(takes), 0u);
    for (std::size_t i = 1; i < opened.size(); ++i)
        EXPECT_NE(opened[i].target.kind, CaptureTarget::Kind::application);
    EXPECT_EQ(r.selectedSourceID(), "system-mix");
    EXPECT_EQ(r.sourceStatus(), "Monitoring System Audio");

    // Noticed by the list first: the scheduled refresh falls back and monitoring follows.
    directory->apps = std::vector<audiohw::CaptureApplication>{{12, 8, 77, "Beta"}};
    r.refreshSources();
    r.setSelectedSourceID("app-77");
    r.prepareMonitoring();
    EXPECT_EQ(r.sourceStatus(), "Monitoring Beta");
    directory->apps = std::vector<audiohw::CaptureApplication>{};
    directory->changed();
    QCoreApplication::processEvents();
    ASSERT_TRUE(refresh->pending);
    std::exchange(refresh->pending, nullptr)();
    EXPECT_EQ(r.selectedSourceID(), "system-mix");
    EXPECT_EQ(opened.back().target, CaptureTarget::systemMix());
    EXPECT_EQ(r.sourceStatus(), "Monitoring System Audio");
}

TEST_F(RecorderLifecycle, ADeviceTakeIsWrittenFromTheRunningMonitorAndNoDeviceIsRefused) {
    auto& r = make();
    r.setSourceMode(Mode::device);
    r.prepareMonitoring();
    EXPECT_EQ(r.sourceStatus(), "No audio input device selected");
    EXPECT_TRUE(opened.empty());
    startTake("No input");
    EXPECT_EQ(r.phase(), (SystemAudioRecorder::Phase{Kind::failed, "Choose an audio input device before recording"}));
    EXPECT_EQ(filesIn(takes), 0u);

    directory->inputs = {{"pipe_in", "Pipe In"}};
    r.refreshInputDevices();
    ASSERT_EQ(r.selectedDeviceID(), "pipe_in");
    r.prepareMonitoring();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].target, CaptureTarget::inputDevice("pipe_in"));
    EXPECT_EQ(r.sourceStatus(), "Monitoring Pipe In");
    startTake("Mic");
    ASSERT_EQ(r.phase().kind, Kind::recording) << r.phase().message;
    EXPECT_EQ(opened.size(), 1u) << "a device take records from the monitor";
    r.stopMonitoring(); // the window cannot starve a device take
    pump(kSecond / 2);
    stopTake(true);
    ASSERT_EQ(r.phase().kind, Kind::ready) << r.phase().message;
    EXPECT_EQ(test::readPcm(*r.recordingURL()).info.frames, sf_count_t(kSecond / 2));
    EXPECT_TRUE(opened.size() == 1u && current().isRunning()) << "monitoring did not go on";

    // The monitor is gone (the device was pulled): the take says so and makes nothing.
    current().endWithError("No such entity");
    ASSERT_TRUE(
        settleUntil([&] { return r.sourceStatus() == "Input device unavailable · No such entity"; }, kCaptureGuard));
    startTake("Pulled");
    EXPECT_EQ(r.phase(), (SystemAudioRecorder::Phase{Kind::failed, "The selected audio device is not available."}));
    EXPECT_EQ(filesIn(takes), 1u);
}

TEST_F(RecorderLifecycle, AFolderThatTakesNoFileFailsTheStartAndMonitoringResumes) {
    auto& r = make();
    test::ReadOnlyFolder locked(home.path() / "Locked");
    ASSERT_EQ(locked.error(), "");
    r.setOutputFolder(home.path() / "Locked");
    r.prepareMonitoring();
    startTake("Nowhere");
    EXPECT_EQ(r.phase().kind, Kind::failed);
    EXPECT_EQ(r.phase().message.rfind("The take file could not be created", 0), 0u) << r.phase().message;
    EXPECT_FALSE(r.recordingURL());
    EXPECT_EQ(r.sourceStatus(), "Monitoring System Audio");
}

TEST_F(RecorderLifecycle, MetersClampDecayHoldTheClipAndKeepTheLast240Levels) {
    auto& r = make();
    const auto t0 = SystemAudioRecorder::SteadyClock::now();
    using std::chrono::milliseconds;
    r.acceptLevels(1.4f, -0.2f, false, t0);
    EXPECT_EQ(r.levelL(), 1.0f);
    EXPECT_EQ(r.levelR(), 0.0f);
    EXPECT_EQ(r.waveformLevels().size(), 240u);
    EXPECT_EQ(r.waveformLevels().back(), 1.0f);

    // 10 ms later: only the clip state follows.
    r.acceptLevels(0.5f, 0.5f, true, t0 + milliseconds(10));
    EXPECT_EQ(r.levelL(), 1.0f);
    EXPECT_TRUE(r.isClipping());
    EXPECT_EQ(r.waveformLevels()[238], 0.0f);

    // The clip holds 0.85 s after the clipped reading; the peak falls by 0.965 a publication.
    float expected = 1.0f;
    for (int i = 1; i <= 30; ++i) {
        const auto at = t0 + milliseconds(10 + 34 * i);
        r.acceptLevels(0, 0, false, at);
        expected *= 0.965f;
        EXPECT_FLOAT_EQ(r.peakL(), expected) << i;
        EXPECT_EQ(r.isClipping(), at < t0 + milliseconds(10 + 850)) << i;
    }
    EXPECT_EQ(r.waveformLevels().size(), 240u);
    EXPECT_EQ(r.waveformLevels()[239 - 30], 1.0f);
}

} // namespace
