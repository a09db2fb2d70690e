// The source lists over a directory of the test's own, with the refresh delay run by hand, and the
// dummy capture source.
#include "platform/audio_hw/backends/dummy/DummyCaptureSource.h"
#include "platform/capture/CaptureBackend.h"
#include "platform/capture/RecorderSources.h"
#include "recorder_capture/CaptureTestSupport.h"
#include "support/AllocationCounter.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <algorithm>
#include <cmath>
#include <mutex>

using namespace qv;
using namespace qv::capture;
using namespace qv::capture::test;
using audiohw::CaptureApplication;
using audiohw::CaptureInput;

namespace {

// Checks how the source and input lists are built, repaired and refreshed, and how the dummy
// source delivers, fails and stops, with no sound server involved. The list tests put applications
// and inputs into a fake directory, then either refresh directly or go through `serverChanged`,
// which carries a change from the directory's listener through the event loop to a delay fired by
// hand. The fixture's directory, timer state and lists are shared by the steps of a test, so each
// step starts from what the last one left. The dummy source tests pump frames into a `KeptCapture`
// and compare what it kept with the buffer played.
CaptureApplication app(std::uint32_t stream, std::optional<std::int32_t> pid, std::string name,
                       std::optional<std::uint32_t> client = 7) {
    return {stream, client, pid, std::move(name)};
}

// Keeps the order of the list, so comparing with a literal vector checks the sorting as well as
// the contents.
std::vector<std::string> ids(const RecorderSources& sources) {
    std::vector<std::string> out;
    for (const auto& s : sources.captureSources())
        out.push_back(s.id);
    return out;
}

// Member order matters: `sources` is built over `directory` and goes before it. The timer state is
// shared because `sources` owns the `ManualTimer` itself, and the tests still need to see its
// starts and pending call.
class CaptureLists : public testing::Test {
protected:
    CaptureLists() { ensureCoreApp(); }
    FakeDirectory directory;
    std::shared_ptr<ManualTimer::State> timer = std::make_shared<ManualTimer::State>();
    RecorderSources sources{directory, std::make_unique<ManualTimer>(timer)};

    /// Delivers the listener's queued call, then runs the refresh it scheduled.
    void serverChanged(bool fire = true) {
        // The listener runs on a thread of its own that is joined before this returns, so its
        // queued call is already waiting when the events are processed. Without that turn of the
        // loop no refresh would be scheduled.
        directory.changed();
        QCoreApplication::processEvents();
        // The pending call is taken out before it runs, so a refresh that starts the timer again
        // keeps its new call instead of having it cleared. With `fire` false the call stays
        // pending for the test to inspect.
        if (fire && timer->pending) std::exchange(timer->pending, nullptr)();
    }
};

TEST_F(CaptureLists, StartWithTheSystemSourceAndTheLoadingStatus) {
    ASSERT_EQ(sources.captureSources().size(), 1u);
    EXPECT_EQ(sources.captureSources()[0], RecorderSources::systemSource());
    EXPECT_EQ(RecorderSources::systemSource().name, "System Audio");
    EXPECT_EQ(RecorderSources::systemSource().detail, "Everything playing on this computer, including Quorvales");
    EXPECT_EQ(sources.selectedSourceID(), "system-mix");
    EXPECT_EQ(sources.sourceStatus(), "Loading available applications…");
    EXPECT_FALSE(sources.selectedDevice());
}

TEST_F(CaptureLists, ApplicationsFollowTheSystemSourceSortedByNameWithTheirStatus) {
    struct Case {
        const char* what;
        std::optional<std::vector<CaptureApplication>> apps;
        std::vector<std::string> ids;
        std::string status;
    };
    // In the second case six streams become three entries: the blank name (400) is dropped, the
    // stream with neither process nor client goes too, and the two streams of process 100 share
    // one entry. A missing list in the last case means the server could not be asked, which gets
    // another status than an empty list.
    const std::vector<Case> cases{
        {"none", std::vector<CaptureApplication>{}, {"system-mix"}, "System Audio available"},
        {"three, blanks, a module's stream and a second stream of one application",
         std::vector<CaptureApplication>{app(1, 300, "zeta"), app(2, 100, "Alpha"), app(3, 200, "beta"),
                                         app(4, 400, " \t\n"), app(5, std::nullopt, "Loopback", std::nullopt),
                                         app(6, 100, "Alpha")},
         {"system-mix", "app-100", "app-200", "app-300"},
         "System Audio + 3 application sources"},
        {"no process id: the client's index",
         std::vector<CaptureApplication>{app(9, std::nullopt, "Player", 12)},
         {"system-mix", "app-client-12"},
         "System Audio + 1 application sources"},
        {"the server cannot be asked", std::nullopt, {"system-mix"}, "System Audio available · app list unavailable"},
    };
    // One `sources` goes through all the cases, so a refresh has to replace the earlier entries.
    // The last case would still show `app-client-12` if it merely added to them.
    for (const auto& c : cases) {
        directory.apps = c.apps;
        sources.refreshSources();
        EXPECT_EQ(ids(sources), c.ids) << c.what;
        EXPECT_EQ(sources.sourceStatus(), c.status) << c.what;
    }
    directory.apps = {{app(1, 300, "zeta"), app(2, 100, "Alpha")}};
    sources.refreshSources();
    // Index 1 is the first application, as the system source holds index 0. Alpha was given second
    // but sorts before zeta, and it keeps its own stream, 2.
    const auto& alpha = sources.captureSources()[1];
    EXPECT_EQ(alpha.name, "Alpha");
    EXPECT_EQ(alpha.detail, "Capture only this application");
    EXPECT_EQ(alpha.processID, 100);
    EXPECT_EQ(alpha.stream, 2u);
}

TEST_F(CaptureLists, SelectionStaysValidAndAnUnknownIdReadsAsTheSystemSource) {
    directory.apps = {{app(1, 4242, "Crowd FX")}};
    sources.refreshSources();
    sources.setSelectedSourceID("app-4242");
    EXPECT_EQ(sources.selectedSource().name, "Crowd FX");
    // The id is made from the process (4242), while the capture target is made from the stream
    // index (1).
    EXPECT_EQ(sources.captureTarget(sources.selectedSource()), audiohw::CaptureTarget::application(1));
    EXPECT_EQ(sources.captureTarget(RecorderSources::systemSource()), audiohw::CaptureTarget::systemMix());

    // An unknown id is accepted as it stands and merely read as the system source; the next
    // refresh is what rewrites the stored id to `system-mix`.
    sources.setSelectedSourceID("app-1");
    EXPECT_EQ(sources.selectedSource(), RecorderSources::systemSource());
    sources.refreshSources();
    EXPECT_EQ(sources.selectedSourceID(), "system-mix");
}

// A burst of changes makes one refresh, the delay after the last; the selected application that went
// away falls back to the system mix, and a capture of it is refused rather than taking the whole mix.
TEST_F(CaptureLists, ABurstOfChangesRefreshesOnceAndAGoneApplicationFallsBack) {
    directory.apps = {{app(1, 4242, "Crowd FX"), app(2, 77, "Organ")}};
    sources.refreshSources();
    sources.setSelectedSourceID("app-4242");
    // A copy, taken while the application is still listed, so that a target can be asked for it
    // after the refresh has removed it.
    const auto chosen = sources.selectedSource();
    QSignalSpy fellBack(&sources, &RecorderSources::selectionFellBack);

    directory.apps = {{app(2, 77, "Organ")}};
    // Each change starts the timer again, and a new start replaces the pending call. Five changes
    // therefore count five starts but leave a single refresh to run.
    for (int i = 0; i < 5; ++i)
        serverChanged(false);
    EXPECT_EQ(timer->starts, 5) << "each change restarts the one pending refresh";
    EXPECT_EQ(timer->delay, std::chrono::milliseconds(350));
    EXPECT_EQ(sources.selectedSourceID(), "app-4242") << "nothing changes before the delay";
    std::exchange(timer->pending, nullptr)();

    EXPECT_EQ(sources.selectedSourceID(), "system-mix");
    EXPECT_EQ(fellBack.count(), 1);
    EXPECT_EQ(ids(sources), (std::vector<std::string>{"system-mix", "app-77"}));
    EXPECT_FALSE(sources.captureTarget(chosen)) << "a gone application must not be captured as the whole mix";

    // The selection already is the system mix here, so this refresh has nothing to repair and the
    // signal count stays at one.
    serverChanged();
    EXPECT_EQ(fellBack.count(), 1) << "a refresh that moves nothing says nothing";
}

TEST_F(CaptureLists, NoRefreshWhileATakeIsUnderWay) {
    directory.apps = {{app(1, 10, "A")}};
    sources.refreshSources();
    bool recording = true;
    // The check captures `recording` by reference, so clearing the flag below lifts the block
    // without setting a new one.
    sources.setRefreshBlocked([&] { return recording; });
    directory.apps = {{app(1, 10, "A"), app(2, 20, "B")}};
    sources.refreshSources();
    serverChanged();
    // The block holds at both entrances: the direct refresh leaves the list alone, and a change
    // from the server does not even start the delay.
    EXPECT_EQ(timer->starts, 0);
    EXPECT_EQ(ids(sources), (std::vector<std::string>{"system-mix", "app-10"}));
    recording = false;
    // The changes seen during the take left nothing pending, so it needs a new one to bring in
    // application 20.
    serverChanged();
    EXPECT_EQ(ids(sources), (std::vector<std::string>{"system-mix", "app-10", "app-20"}));
}

TEST_F(CaptureLists, InputDevicesAreSortedAndTheSelectionRepaired) {
    sources.refreshInputDevices();
    EXPECT_TRUE(sources.inputDevices().empty());
    EXPECT_EQ(sources.selectedDeviceID(), "");

    // The names differ in case on purpose: a plain byte comparison would put "USB Mic" first, as
    // capitals come before small letters. The unknown id "gone" is then replaced by the first
    // device in sorted order.
    directory.inputs = {{"usb", "USB Mic"}, {"builtin", "built-in microphone"}};
    sources.setSelectedDeviceID("gone");
    sources.refreshInputDevices();
    ASSERT_EQ(sources.inputDevices().size(), 2u);
    EXPECT_EQ(sources.inputDevices()[0].name, "built-in microphone");
    EXPECT_EQ(sources.selectedDeviceID(), "builtin");

    sources.setSelectedDeviceID("usb");
    QSignalSpy fellBack(&sources, &RecorderSources::selectionFellBack);
    directory.inputs = {{"builtin", "built-in microphone"}};
    // A server change refreshes the input devices too, not just the applications. The selected
    // source is still the system mix, so the one signal comes from the lost device.
    serverChanged();
    EXPECT_EQ(sources.selectedDeviceID(), "builtin");
    EXPECT_EQ(fellBack.count(), 1);
    EXPECT_EQ(RecorderSources::captureTarget(*sources.selectedDevice()),
              audiohw::CaptureTarget::inputDevice("builtin"));
}

TEST_F(CaptureLists, StoppingObservationLetsTheDirectoryGo) {
    // Observation starts with the construction of `sources`; the fixture makes no separate call
    // for it.
    EXPECT_TRUE(directory.listening());
    sources.stopObserving();
    EXPECT_FALSE(directory.listening());
    serverChanged();
    EXPECT_EQ(timer->starts, 0);
}

// Interleaved stereo whose samples all differ, rising from 0 towards 1, so a value tells its
// position. With 1000 frames there are 2000 samples, and sample 1998, the left one of frame 999,
// is 0.999.
std::vector<float> ramp(std::size_t frames) {
    std::vector<float> data(frames * 2);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = float(i) / float(data.size());
    return data;
}

TEST(DummyCapture, DeliversItsBufferThenSilenceOrAgainWithoutAllocatingOrLocking) {
    for (const bool loop : {false, true}) {
        const auto data = ramp(1000);
        audiohw::DummyCaptureSource source(data, loop);
        KeptCapture kept(4800);
        ASSERT_TRUE(source.start(kept));
        {
            // Counts around the pump alone, since building the buffers and starting the source may
            // allocate.
            qv::test::CountAllocations counted;
            // 2500 frames from a buffer of 1000: played once it leaves 1500 frames of silence,
            // looped it is heard two and a half times.
            source.pump(2500);
            EXPECT_EQ(counted.count(), 0u) << counted.describe();
            EXPECT_EQ(counted.locks(), 0u) << counted.describe();
        }
        ASSERT_EQ(kept.frames(), 2500u);
        EXPECT_EQ(source.deliveredFrames(), 2500u);
        const auto left = kept.channel(0);
        EXPECT_EQ(left[999], data[1998]);
        EXPECT_EQ(left[1000], loop ? data[0] : 0.0f) << "loop " << loop;
        EXPECT_TRUE(source.stop());
        source.pump(480);
        EXPECT_EQ(kept.frames(), 2500u) << "nothing is delivered once stopped";
    }
}

TEST(DummyCapture, AGapIsDeliveredAsSilenceWithoutAllocating) {
    KeptCapture kept(4800);
    const std::vector<float> silence(2 * 480, 0.0f);
    qv::test::CountAllocations counted;
    // The null pointer marks the gap. Its 1000 frames are cut to the size of the silence block,
    // 480 + 480 + 40, hence the three calls expected below.
    audiohw::deliverCaptured(kept, nullptr, 1000, silence.data(), 480);
    EXPECT_EQ(counted.count(), 0u) << counted.describe();
    EXPECT_EQ(kept.frames(), 1000u);
    EXPECT_EQ(kept.calls(), 3u);
}

TEST(DummyCapture, FailuresAreToldAndAFailedStopKeepsWhatCameIn) {
    audiohw::DummyCaptureSource source(ramp(480), true);
    KeptCapture kept(4800);
    source.failNextStart("Connection refused");
    EXPECT_FALSE(source.start(kept));
    EXPECT_EQ(source.error(), "Connection refused");
    EXPECT_FALSE(source.isRunning());

    // The failure asked for applies to one start. This one succeeds on the same source and clears
    // the old error.
    ASSERT_TRUE(source.start(kept));
    EXPECT_EQ(source.error(), "");
    source.pump(960);
    source.failNextStop("Bad state");
    // A failed stop still ends the capture, so the source can be started again below without
    // another stop.
    EXPECT_FALSE(source.stop());
    EXPECT_EQ(source.error(), "Bad state");
    EXPECT_FALSE(source.isRunning());
    EXPECT_EQ(kept.frames(), 960u);

    KeptCapture second(4800);
    ASSERT_TRUE(source.start(second));
    source.endWithError("Connection terminated");
    EXPECT_EQ(second.ended(), 1);
    EXPECT_FALSE(source.isRunning());
    EXPECT_EQ(source.error(), "Connection terminated");
    source.endWithError("Connection terminated");
    EXPECT_EQ(second.ended(), 1) << "the end is told once";
    // The failure is reported by one stop. The next finds nothing left to report and succeeds.
    EXPECT_FALSE(source.stop()) << "a stop after the end says it failed";
    EXPECT_EQ(source.error(), "Connection terminated");
    EXPECT_TRUE(source.stop());
}

TEST(DummyCapture, TheRealTimeClockDeliversUntilStopped) {
    ensureCoreApp();
    audiohw::DummyCaptureSource source(ramp(480), true, audiohw::DummyCaptureSource::Clock::realTime);
    KeptCapture kept(48000 * 5);
    ASSERT_TRUE(source.start(kept));
    // 4800 frames are a tenth of a second at 48000, far less than the five seconds `kept` can
    // hold, beyond which it would drop frames.
    EXPECT_TRUE(settleUntil([&] { return kept.frames() >= 4800; }, kCaptureGuard));
    EXPECT_TRUE(source.stop());
    const std::size_t atStop = kept.frames();
    // The clock delivers whole blocks, so a remainder here would mean that stopping had cut one
    // short.
    EXPECT_EQ(atStop % audiohw::DummyCaptureSource::kBlockFrames, 0u);
    EXPECT_EQ(kept.frames(), atStop);
}

// Headless runs on the dummy backend: the recorder still captures (silence) and lists the system mix.
TEST(DummyCapture, TheDummyBackendCapturesSilenceAndListsOnlyTheSystemMix) {
    ensureCoreApp();
    // Held in an optional so that the setting can end early: it is needed while the source and the
    // directory are opened, and both keep their backend afterwards.
    std::optional<qv::test::ScopedEnv> backend;
    backend.emplace("QUORVALES_AUDIO_BACKEND", "dummy");
    auto source = openCaptureSource(audiohw::CaptureTarget::systemMix());
    auto directory = openCaptureDirectory();
    backend.reset();
    KeptCapture kept(48000 * 5);
    ASSERT_TRUE(source->start(kept)) << source->error();
    EXPECT_TRUE(settleUntil([&] { return kept.frames() >= 960; }, kCaptureGuard));
    EXPECT_TRUE(source->stop());
    const auto left = kept.channel(0);
    EXPECT_TRUE(std::all_of(left.begin(), left.end(), [](float v) { return v == 0.0f; }));

    // No timer is passed here, and the lists are refreshed directly, so the test does not wait for
    // any delay.
    RecorderSources sources(*directory);
    sources.refreshSources();
    sources.refreshInputDevices();
    EXPECT_EQ(sources.captureSources().size(), 1u);
    EXPECT_EQ(sources.sourceStatus(), "System Audio available");
    EXPECT_TRUE(sources.inputDevices().empty());
}

} // namespace
