// Quitting while long work is held by a disk that stopped answering: for each kind of background work the
// program starts on the operator's command, its media lie on a stalled disk, and the quit a termination
// signal (or Ctrl+Q past its question) makes returns while the worker's call is still held: the scene's
// end, the application's aboutToQuit, the scene and the store destroyed. Nothing of it is left on Qt's
// global pool, which the application object waits for when it goes. Once the disk answers again the
// worker leaves without delivering into what is gone.
#include <QCoreApplication>
#include <QTest>
#include <QThreadPool>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "AppTestSupport.h"
#include "audio_editor/MiniDawExport.h"
#include "audio_editor/MiniDawImport.h"
#include "platform/core/DetachedPool.h"
#include "platform/core/ShareWork.h"
#include "platform/core/WhenReady.h"
#include "store/core/LiveSound.h"
#include "store/media/MediaOps.h"
#include "support/AudioEditorRig.h"
#include "support/StalledFiles.h"
#include "support/TestFiles.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

/// A short stereo tone at `path` (its folders made).
void writeTone(const fs::path& path) {
    fs::create_directories(path.parent_path());
    std::vector<float> tone(4800, 0.25f);
    writeWav(path, {tone, tone}, 48000, 16);
}

/// The names of the process's threads.
std::vector<std::string> threadNames() {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& task : fs::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name)) names.push_back(name);
    }
    return names;
}

/// The serial queues a worker of these cases may be left on at their finish, by their threads' names (the
/// import worker's, the decode cache's).
const std::vector<std::string> kLetGoQueues{"store.import", "audio.cache"};

/// No worker of the cases runs any more: the detached pool and every share are idle and no let-go queue's
/// thread lives.
bool workersLeft() {
    if (detachedPool().activeThreadCount() != 0 || ShareWork::allThreads() != 0) return false;
    for (const auto& name : threadNames())
        for (const auto& queue : kLetGoQueues)
            if (name == queue) return false;
    return true;
}

struct QuitRig : SceneRig {
    /// The disk that stops answering.
    fs::path disk() const { return folder / "disk"; }
    Uuid firstPad() { return store().document().currentPage().buttons.front().id; }
    /// The Audio Editor's state over the scene's store, as its window holds one.
    audioeditor::MiniDawEditorState& editor(MiniDawSession session = MiniDawSession::blank("Mix")) {
        editorState = makeEditorState(store(), std::move(session));
        return *editorState;
    }
    /// Stands in for a view that asked for a result: it goes with the window.
    std::unique_ptr<QObject> view = std::make_unique<QObject>();
    std::shared_ptr<bool> delivered = std::make_shared<bool>(false);
    std::unique_ptr<audioeditor::MiniDawEditorState> editorState;
};

struct StalledWork {
    const char* name;
    /// Lays the case's media onto the disk while it still answers.
    std::function<void(QuitRig&)> lay;
    /// The operator's command, with the disk stalled.
    std::function<void(QuitRig&)> start;
};

void PrintTo(const StalledWork& w, std::ostream* os) { *os << w.name; }

/// How the quit comes: Ctrl+Q over unsaved changes answered "Don't Save", or a termination signal.
enum class Ending { ctrlQ, terminationSignal };

class QuitDuringStalledWork : public ::testing::TestWithParam<std::tuple<StalledWork, Ending>> {};

TEST_P(QuitDuringStalledWork, NothingWaitsForTheHeldWorkerAndItLeavesCleanly) {
    const auto& [work, ending] = GetParam();
    QuitRig r;
    r.start();
    r.store().document().setShow(ShowSet::empty("Quit Show"));
    r.store().document().resetHistory();
    work.lay(r);
    QCoreApplication::processEvents();
    StalledFiles stall({r.disk()});
    work.start(r);
    // The scene's event loop runs meanwhile: some work starts from a queued call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return stall.stalledCalls() > 0; }, 10000)) << "no worker reached the disk";
    // The application object waits for Qt's global pool when it goes; what runs there (the toolkit's own
    // short work) ends while the disk still stalls. The bound is a hang guard, not a timing check.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000)) << "work on Qt's global pool waits on the disk";

    // The main thread's calls go through the stall: the quit must make none, or on a real disk it would
    // hang in them.
    const std::size_t askedBefore = stall.mainThreadPaths().size();
    if (ending == Ending::ctrlQ) {
        r.makeDirty();
        r.prompter->alertAnswers = {"Don\u2019t Save"};
        EXPECT_TRUE(r.scene->requestQuit());
        ASSERT_FALSE(r.prompter->alertsAsked.empty());
        EXPECT_EQ(r.prompter->alertsAsked.back().title, "Save changes before quitting?");
    } else {
        r.scene->terminate();
    }
    EXPECT_EQ(r.loopEndedWith, std::vector<int>{0});
    r.store().applicationWillTerminate(); // what the application's aboutToQuit runs
    r.store().files().waitForDraftWrites();
    r.editorState.reset();
    r.view.reset();
    r.scene.reset();
    EXPECT_FALSE(stall.guardLifted()) << "the quit waited for the worker held by the disk";
    const auto asked = stall.mainThreadPaths();
    EXPECT_EQ(asked.size(), askedBefore) << "the quit asked the stalled disk on the main thread: " << asked.back();

    stall.lift();
    EXPECT_TRUE(QTest::qWaitFor(workersLeft, 10000)) << "the worker did not leave once the disk answered";
    QCoreApplication::processEvents();
    EXPECT_FALSE(*r.delivered) << "a result reached a view that was gone";
}

const std::vector<StalledWork>& works() {
    static const std::vector<StalledWork> table{
        StalledWork{"AudioEditorBounce",
                    [](QuitRig& r) { writeTone(r.disk() / "tone.wav"); },
                    [](QuitRig& r) {
                        MiniDawSession s = MiniDawSession::blank("Mix");
                        s.ensureFourTracks();
                        s.tracks[0].clips = {fileClip(r.disk() / "tone.wav", "tone", 0, 0.1)};
                        auto& exporter = audioeditor::MiniDawExport::of(r.editor(s));
                        fs::create_directories(r.folder / "Bounces");
                        exporter.chooseFile = [&r](const audioeditor::BounceSaveRequest&) {
                            return std::optional<fs::path>(r.folder / "Bounces" / "Mix.wav");
                        };
                        exporter.runBounce(audioeditor::BounceDestination::file,
                                           audioeditor::BounceRangeMode::entireProject);
                        EXPECT_TRUE(exporter.bouncing());
                    }},
        StalledWork{"AudioEditorImport", [](QuitRig& r) { writeTone(r.disk() / "take.wav"); },
                    [](QuitRig& r) {
                        auto& importer = audioeditor::MiniDawImport::of(r.editor());
                        importer.addFiles({r.disk() / "take.wav"}, 0, 0);
                        EXPECT_EQ(importer.pendingImports(), 1);
                    }},
        StalledWork{"PadFilePeaks", [](QuitRig& r) { writeTone(r.disk() / "pad.wav"); },
                    [](QuitRig& r) {
                        whenReady(r.store().live().peaks((r.disk() / "pad.wav").string(), 4096), r.view.get(),
                                  [d = r.delivered](WaveformPeaksPtr) { *d = true; });
                    }},
        StalledWork{"PadFileChannelAnalysis", [](QuitRig& r) { writeTone(r.disk() / "pad.wav"); },
                    [](QuitRig& r) {
                        whenReady(r.store().live().stereoAnalysis((r.disk() / "pad.wav").string()), r.view.get(),
                                  [d = r.delivered](std::optional<StereoAnalysis>) { *d = true; });
                    }},
        StalledWork{"PadDrop", [](QuitRig& r) { writeTone(r.disk() / "drop.wav"); },
                    [](QuitRig& r) { r.store().media().assignFile(r.firstPad(), r.disk() / "drop.wav", true); }},
        StalledWork{"LibraryRootScan", [](QuitRig& r) { writeTone(r.disk() / "Library" / "song.wav"); },
                    [](QuitRig& r) { r.store().media().addLibraryFolder(r.disk() / "Library"); }},
        StalledWork{"LibraryTrackOntoAPad", [](QuitRig& r) { writeTone(r.disk() / "Library" / "song.wav"); },
                    [](QuitRig& r) {
                        LibraryTrack track;
                        track.path = (r.disk() / "Library" / "song.wav").string();
                        track.fileName = "song.wav";
                        track.title = "song";
                        r.store().media().assignLibraryTrackToNextEmpty(track); // no length known yet
                    }},
        StalledWork{"FolderImport",
                    [](QuitRig& r) {
                        writeTone(r.disk() / "Cues" / "one.wav");
                        writeTone(r.disk() / "Cues" / "two.wav");
                    },
                    [](QuitRig& r) { r.store().media().importFolderToPage(r.disk() / "Cues"); }}};
    return table;
}

INSTANTIATE_TEST_SUITE_P(Cases, QuitDuringStalledWork,
                         ::testing::Combine(::testing::ValuesIn(works()),
                                            ::testing::Values(Ending::ctrlQ, Ending::terminationSignal)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == Ending::ctrlQ ? "_CtrlQ" : "_Signal");
                         });

} // namespace
} // namespace qv::test
