// The program quitting, or killed, while it copies and writes: a Contained save copying the show's media into
// the project, a collection, a workspace import copying into the data folder, a bounce. Each run is the
// program in a process of its own (this test executable, started again as the program and driven from
// inside), on a disk that answers slowly, so the work is still going when the quit comes and while the
// process ends. A quit (Ctrl+Q, SIGTERM) ends that process cleanly, status 0, every time; what a kill leaves
// half-written is gone once the program starts again, whichever way its show comes back.
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AppTestSupport.h"
#include "audio_editor/MiniDawExport.h"
#include "model/json/JsonCodec.h"
#include "platform/core/AtomicFile.h"
#include "platform/core/PartialFileLedger.h"
#include "platform/core/StalePartialFiles.h"
#include "store/files/ProjectSave.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/WorkspaceImport.h"
#include "support/AudioEditorRig.h"
#include "support/QLabArchive.h"
#include "support/StalledFiles.h"
#include "support/TestFiles.h"

namespace qv::test {
namespace {

namespace fs = std::filesystem;

// ---- The program's side: this executable started again as the program, told by its environment what to do.

/// What the driven program does, and where.
struct Drive {
    std::string work;           // "save", "collect", "import" or "bounce"
    std::string ending;         // "ctrlq", "signal" or "kill"
    fs::path document;          // the show opened at launch (none for the import and the bounce)
    fs::path media;             // the folder of the media the work reads
    std::vector<fs::path> slow; // the folders that answer slowly
    int paceMs = 0;
    fs::path watched; // where the work's first file shows it under way
};

std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::vector<fs::path> splitPaths(const std::string& text) {
    std::vector<fs::path> out;
    std::size_t at = 0;
    while (at < text.size()) {
        const auto end = text.find(':', at);
        out.emplace_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return out;
}

Drive driveFromEnvironment() {
    Drive d;
    d.work = env("QV_DRIVE_WORK");
    d.ending = env("QV_DRIVE_ENDING");
    d.document = env("QV_DRIVE_DOCUMENT");
    d.media = env("QV_DRIVE_MEDIA");
    d.slow = splitPaths(env("QV_DRIVE_SLOW"));
    d.paceMs = std::atoi(env("QV_DRIVE_PACE_MS").c_str());
    d.watched = env("QV_DRIVE_WATCHED");
    return d;
}

/// Whether `folder` holds a file, or with `partial` a temporary one.
bool holdsFile(const fs::path& folder, bool partial) {
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec) && (!partial || isTemporaryName(it->path().filename().string()))) return true;
    return false;
}

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

SlowFiles* gSlowDisk = nullptr;

// Run by the process's end once everything made after the program's start has been taken down: the slow disk
// answers at full speed again, and the workers the quit did not wait for, held by it until now, go on at once.
void diskAnswersAgainAsTheProcessEnds() {
    if (gSlowDisk) gSlowDisk->lift();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

/// The program's run with `d`'s work started in it, as main() runs it: the scene, its event loop, then the
/// process's end with the loop's status. Never returns.
[[noreturn]] void runDrivenProgram(const Drive& d) {
    // Before anything of the program is made, so that it runs after all of it is gone.
    std::atexit(diskAnswersAgainAsTheProcessEnds);
    guiApp();
    app::SceneOptions options;
    options.arguments = {"quorvales"};
    if (!d.document.empty()) options.arguments.push_back(d.document.string());
    app::addProgramParts(options);
    auto prompter = std::make_shared<ScriptedPrompter>();
    prompter->alertAnswers = {"Collect", "Don\u2019t Save"};
    options.prompter = prompter;
    options.remote = {std::make_shared<MemorySecretStore>(), std::make_shared<RecordingAdvertiser>(),
                      []() -> std::unique_ptr<BlePeripheral> { return nullptr; }};
    auto scene = std::make_unique<app::QuorvaleApp>(std::move(options));
    if (!scene->start()) std::exit(10);
    AppStore& store = scene->store();
    if (!d.document.empty() && !QTest::qWaitFor([&] { return store.document().setURL() == d.document; }, 60000))
        std::exit(11);
    if (d.ending == "kill") {
        // The draft the next start brings back holds unsaved changes.
        store.document().registerUndo("Rename show");
        store.document().editShow([](ShowSet& s) { s.name = "Recital, edited"; });
        store.document().markShowChanged();
        store.files().flushDraftNow();
        store.files().waitForDraftWrites();
    }

    SlowFiles slow(d.slow, std::chrono::milliseconds(d.paceMs)); // until the process ends
    gSlowDisk = &slow;
    std::unique_ptr<audioeditor::MiniDawEditorState> editor;
    if (d.work == "save") {
        store.files().queue().saveSet(std::nullopt, true);
    } else if (d.work == "collect") {
        store.files().project().collectProjectMedia();
    } else if (d.work == "import") {
        store.files().qlab().importQLabShow(d.media / "Show.qlab5");
    } else if (d.work == "bounce") {
        MiniDawSession session = MiniDawSession::blank("Mix");
        session.ensureFourTracks();
        double at = 0;
        for (const auto& clip : fs::directory_iterator(d.media))
            if (clip.path().extension() == ".wav") {
                session.tracks[0].clips.push_back(fileClip(clip.path(), clip.path().stem().string(), at, 0.5));
                at += 0.5;
            }
        editor = makeEditorState(store, std::move(session));
        auto& exporter = audioeditor::MiniDawExport::of(*editor);
        exporter.chooseFile = [](const audioeditor::BounceSaveRequest& r) {
            return std::optional<fs::path>(r.folder / "Mix.wav");
        };
        exporter.runBounce(audioeditor::BounceDestination::file, audioeditor::BounceRangeMode::entireProject);
    } else {
        std::exit(12);
    }
    const bool killing = d.ending == "kill";
    const auto underWay = [&] {
        if (d.work == "bounce" && !killing) return slow.slowedFlushes() > 0;
        return holdsFile(d.watched, killing);
    };
    if (!QTest::qWaitFor(underWay, 60000)) std::exit(13);
    if (killing) {
        // As a kill in the middle of a long write finds it: the ledger has long been written by then.
        if (auto* ledger = PartialFileLedger::processLedger()) ledger->waitUntilWritten();
        ::kill(::getpid(), SIGKILL);
    }
    say("in flight: " + d.work);
    QTimer::singleShot(0, [&] {
        if (d.ending == "signal") {
            ::kill(::getpid(), SIGTERM);
            return;
        }
        // The command Ctrl+Q gives (the key itself may be held by a progress window in front).
        for (QAction* menu : scene->mainWindow().menuBar()->actions())
            if (menu->menu())
                if (QAction* quit = shell::findCommand(menu->menu(), "Quit")) return quit->trigger();
        say("no Quit command");
    });
    // A quit that never comes is said, not waited for.
    QTimer::singleShot(60000, [] {
        say("no quit came");
        std::_Exit(14);
    });
    const int loop = QApplication::exec();
    const int status = scene->exitStatus() != 0 ? scene->exitStatus() : loop;
    editor.reset();
    scene.reset();
    delete qApp; // as main() ends: the application goes, then the process
    std::exit(status);
}

// Started only by the tests below, as the program.
TEST(DISABLED_DrivenProgram, Runs) { runDrivenProgram(driveFromEnvironment()); }

// ---- The tests' side.

/// A WAV of a tenth of a second at `path`.
void writeShortTone(const fs::path& path) {
    fs::create_directories(path.parent_path());
    writeWav(path, {std::vector<float>(4410, 0.25f), std::vector<float>(4410, 0.25f)}, 44100, 16);
}

/// `count` media files "take-N.wav" in `folder`.
std::vector<fs::path> writeTakes(const fs::path& folder, int count) {
    std::vector<fs::path> out;
    for (int i = 1; i <= count; ++i) {
        out.push_back(folder / ("take-" + std::to_string(i) + ".wav"));
        writeShortTone(out.back());
    }
    return out;
}

/// A show "Recital" whose pads, page after page, play `files`.
void writeShow(const fs::path& document, const std::vector<fs::path>& files) {
    ShowSet show = ShowSet::empty("Recital");
    auto& board = show.groups.front();
    std::size_t next = 0;
    for (std::size_t page = 0; next < files.size(); ++page) {
        if (page == board.pages.size())
            board.pages.push_back(
                SoundPage::blank("Page " + std::to_string(page + 1), show.gridColumns, show.gridRows));
        for (auto& pad : board.pages[page].buttons) {
            if (next == files.size()) break;
            pad.kind = ButtonKind::sound;
            pad.title = files[next].stem().string();
            pad.filePath = files[next++].string();
        }
    }
    const auto encoded = json::encodePretty(show);
    ASSERT_TRUE(encoded.text);
    ASSERT_TRUE(writeFileAtomically(document, *encoded.text));
}

/// A workspace "Show" whose cues play the files audio/cue-N.wav, `count` of them.
void writeWorkspace(const fs::path& folder, int count) {
    for (int i = 1; i <= count; ++i)
        writeShortTone(folder / "audio" / ("cue-" + std::to_string(i) + ".wav"));
    const std::string bytes = audioWorkspace(count, PlistForm::binary);
    ASSERT_TRUE(writeFileAtomically(folder / "Show.qlab5", bytes));
}

/// One run of the driven program in `home`, and how it ended.
struct DrivenRun {
    QProcess process;
    QString out, err;
    bool ended = false;
};

std::unique_ptr<DrivenRun> drive(const ProgramHome& home, const Drive& d) {
    auto run = std::make_unique<DrivenRun>();
    auto environment = home.environment();
    environment.insert("QV_DRIVE_WORK", QString::fromStdString(d.work));
    environment.insert("QV_DRIVE_ENDING", QString::fromStdString(d.ending));
    environment.insert("QV_DRIVE_DOCUMENT", QString::fromStdString(d.document.string()));
    environment.insert("QV_DRIVE_MEDIA", QString::fromStdString(d.media.string()));
    std::string slow;
    for (const auto& f : d.slow)
        slow += (slow.empty() ? "" : ":") + f.string();
    environment.insert("QV_DRIVE_SLOW", QString::fromStdString(slow));
    environment.insert("QV_DRIVE_PACE_MS", QString::number(d.paceMs));
    environment.insert("QV_DRIVE_WATCHED", QString::fromStdString(d.watched.string()));
    run->process.setProcessEnvironment(environment);
    run->process.start(QString::fromStdString(fs::read_symlink("/proc/self/exe").string()),
                       {"--gtest_filter=DISABLED_DrivenProgram.Runs", "--gtest_also_run_disabled_tests"});
    // A hang guard, not a timing check.
    run->ended = run->process.waitForFinished(180000);
    run->out = QString::fromUtf8(run->process.readAllStandardOutput());
    run->err = QString::fromUtf8(run->process.readAllStandardError());
    if (!run->ended) run->process.kill();
    return run;
}

/// Where each work writes, read and is watched in `home`, with the media laid out.
Drive laidOut(const ProgramHome& home, const std::string& work, int files) {
    Drive d;
    d.work = work;
    d.media = home.folder / "Share";
    const fs::path project = home.folder / "Shows" / "Recital";
    if (work == "save" || work == "collect") {
        d.document = project / "Recital.quorvale";
        writeShow(d.document, writeTakes(d.media, files));
        d.watched = project / "Media";
    } else if (work == "import") {
        writeWorkspace(d.media, files);
        d.watched = home.appSupport() / "QLabImport" / "Show";
    } else {
        writeTakes(d.media, files);
        d.watched = home.home() / "Music" / "Quorvales Bounces";
    }
    d.slow = {d.watched};
    fs::create_directories(d.watched);
    return d;
}

const std::vector<std::string> kWorks{"save", "collect", "import", "bounce"};

class QuitDuringWrites : public ::testing::TestWithParam<std::tuple<std::string, std::string>> {};

// The quit ends the process with status 0 and nothing else said, however often it is tried: no worker of the
// work in flight touches what the process's end has taken down, nor runs on into it.
TEST_P(QuitDuringWrites, EndsTheProcessCleanlyEveryTime) {
    const auto& [work, ending] = GetParam();
    constexpr int kRuns = 2;
    for (int i = 0; i < kRuns; ++i) {
        SCOPED_TRACE("run " + std::to_string(i + 1));
        ProgramHome home;
        home.withStockPack();
        Drive d = laidOut(home, work, 240);
        d.ending = ending;
        // Six seconds of copies, more than any quit waits for them; a bounce's one file until the end.
        d.paceMs = work == "bounce" ? 60000 : 25;
        const auto run = drive(home, d);
        ASSERT_TRUE(run->ended) << run->out.toStdString() << run->err.toStdString();
        ASSERT_TRUE(run->out.contains(QString::fromStdString("in flight: " + work)))
            << "the work was not under way when the quit came: " << run->out.toStdString() << run->err.toStdString();
        EXPECT_EQ(run->process.exitStatus(), QProcess::NormalExit) << run->err.toStdString();
        EXPECT_EQ(run->process.exitCode(), 0) << run->err.toStdString();
        EXPECT_FALSE(run->err.contains("Sanitizer")) << run->err.toStdString();
        EXPECT_FALSE(run->err.contains("runtime error")) << run->err.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Works, QuitDuringWrites,
                         ::testing::Combine(::testing::ValuesIn(kWorks), ::testing::Values("ctrlq", "signal")),
                         [](const auto& info) { return std::get<0>(info.param) + "_" + std::get<1>(info.param); });

/// The temporary files below `folder`.
std::vector<fs::path> partialFiles(const fs::path& folder) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (isTemporaryName(it->path().filename().string())) out.push_back(it->path());
    return out;
}

// A process killed in the middle of a write leaves its partial file: in the operator's default bounce folder
// (not the program's own), in a project's Media folder whose show comes back from its working draft. The
// next start sweeps it, and says the show came back as it does.
TEST(KilledMidWrite, TheNextStartSweepsWhatTheWriteLeft) {
    struct Case {
        std::string work;
        std::string restored; // how the next start's status begins
    };
    const std::vector<Case> cases{{"bounce", "Quorvales ready"},
                                  {"save", "Quorvales ready: Restored unsaved work for \u201cRecital, edited"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.work);
        ProgramHome home;
        home.withStockPack();
        Drive d = laidOut(home, c.work, 3);
        d.ending = "kill";
        d.paceMs = 60000; // the partial file lies there until the kill
        const auto run = drive(home, d);
        ASSERT_TRUE(run->ended);
        ASSERT_EQ(run->process.exitStatus(), QProcess::CrashExit) << run->out.toStdString() << run->err.toStdString();
        const auto left = partialFiles(d.watched);
        ASSERT_FALSE(left.empty()) << "the kill came before the write began";

        Program next(home);
        next.start({});
        ASSERT_TRUE(next.waitForOutput(QString::fromStdString(c.restored)))
            << next.out.toStdString() << next.err.toStdString();
        QDeadlineTimer deadline(30000); // a hang guard, not a timing check
        while (!partialFiles(d.watched).empty() && !deadline.hasExpired())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_TRUE(partialFiles(d.watched).empty()) << left.front();
        ASSERT_TRUE(next.terminate());
        ASSERT_TRUE(next.waitForExit());
        EXPECT_EQ(next.process.exitCode(), 0) << next.err.toStdString();
    }
}

} // namespace
} // namespace qv::test
