// The real program, started as a user (or the desktop session) would: offscreen, on the dummy backend,
// in a home of its own.
#include <QElapsedTimer>
#include <QImage>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <list>
#include <thread>

#include "AppTestSupport.h"
#include "model/ShowSet.h"
#include "model/json/JsonCodec.h"
#include "platform/core/AtomicFile.h"
#include "support/ReadOnlyFolder.h"
#include "support/StoreFolders.h"

namespace qv::test {
namespace {

// Runs the built program as a child process and judges it from outside: exit status, output
// streams and the files it leaves. Each test makes a ProgramHome, may seed it with a stock pack, a
// show or damage, and then starts a Program in it. Snapshot runs end by themselves through
// --snapshot-quit; the others wait for the ready line or a folder on disk, send a termination
// signal and wait for the exit. State passes between two runs only through the home they share.
TEST(Program, TheBoardProofWritesItsFilesAndQuitsWithStatusZero) {
    ProgramHome home;
    home.withStockPack();
    const auto out = home.folder / "proof";
    Program p(home);
    p.start({"--snapshot", QString::fromStdString((out / "board.png").string()), "--report",
             QString::fromStdString((out / "report.txt").string()), "--snapshot-quit"});
    ASSERT_TRUE(p.waitForExit()) << p.err.toStdString();
    EXPECT_EQ(p.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.process.exitCode(), 0) << p.err.toStdString();
    const QImage board(QString::fromStdString((out / "board.png").string()));
    // The board is 1440 x 900 drawn at scale 2.
    EXPECT_EQ(board.size(), QSize(2880, 1800));
    board.save("program-board.png");
    // A single pad of 160 x 90 with 20 around it, at scale 2: (160 + 40) * 2 = 400 and (90 + 40) *
    // 2 = 260.
    EXPECT_EQ(QImage(QString::fromStdString((out / "board.png.singletile.png").string())).size(), QSize(400, 260));
    EXPECT_EQ(storetest::readAll(out / "board.done"), "ok\n");
    const std::string report = storetest::readAll(out / "report.txt");
    // rfind from position 0 can match nowhere but at the start, so this is a prefix test; the date
    // that follows differs from run to run.
    EXPECT_EQ(report.rfind("Quorvales board proof ", 0), 0u);
    EXPECT_NE(report.find("\nversion 0.1.0\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\nshow Game Day\n"), std::string::npos) << report;
    EXPECT_NE(report.find("\ndirty false\n"), std::string::npos) << report;
}

TEST(Program, TheSettingsSurfaceIsAPictureOfTheSettingsSheet) {
    ProgramHome home;
    home.withStockPack();
    const auto out = home.folder / "settings.png";
    Program p(home);
    p.start({"--snapshot", QString::fromStdString(out.string()), "--snapshot-surface", "Settings", "--snapshot-quit"});
    ASSERT_TRUE(p.waitForExit()) << p.err.toStdString();
    EXPECT_EQ(p.process.exitCode(), 0) << p.err.toStdString();
    const QImage picture(QString::fromStdString(out.string()));
    EXPECT_EQ(picture.size(), QSize(920, 700)); // the settings sheet at the hub's ideal size
    picture.save("program-settings.png");
    // The single-tile picture belongs to the board proof, so a surface run must not leave one; an
    // .err file would mean that the surface could not be pictured.
    EXPECT_FALSE(std::filesystem::exists(out.string() + ".singletile.png"));
    EXPECT_FALSE(std::filesystem::exists(out.string() + ".err"));
    // No --report was given, so the report takes the picture's path with its extension changed:
    // settings.png gives settings.txt.
    EXPECT_TRUE(std::filesystem::exists(home.folder / "settings.txt"));
}

TEST(Program, TheAudioPatchSurfaceIsAPictureOfThePatchWindowAtItsOwnSize) {
    ProgramHome home;
    home.withStockPack();
    const auto out = home.folder / "patch.png";
    Program p(home);
    p.start({"--snapshot", QString::fromStdString(out.string()), "--snapshot-surface", "audio-patch", "--snapshot-quit"});
    ASSERT_TRUE(p.waitForExit()) << p.err.toStdString();
    EXPECT_EQ(p.process.exitCode(), 0) << p.err.toStdString();
    EXPECT_TRUE(p.out.contains("Quorvales ready: Audio Patch open")) << p.out.toStdString();
    const QImage picture(QString::fromStdString(out.string()));
    // Fatal on a wrong size, because the pixel at y 715 below exists only if the picture is 720
    // high.
    ASSERT_EQ(picture.size(), QSize(1080, 720)); // the window as built, whatever the headless screen's size
    picture.save("program-audio-patch.png");
    EXPECT_EQ(picture.pixelColor(6, 4), QColor(26, 32, 48)) << "the top bar on the panel colour";
    EXPECT_EQ(picture.pixelColor(6, 715), QColor(10, 13, 20)) << "the bottom bar on the meter well";
    EXPECT_FALSE(std::filesystem::exists(out.string() + ".err"));
}

TEST(Program, AProofPathThatCannotBeWrittenIsToldAndEndsWithANonZeroStatus) {
    ProgramHome home;
    // A plain file stands where the picture's folder would have to be, so creating that folder
    // fails whichever user runs the test, root included.
    std::ofstream(home.folder / "not-a-folder") << "x";
    const auto out = home.folder / "not-a-folder" / "board.png";
    Program p(home);
    p.start({"--snapshot", QString::fromStdString(out.string()), "--snapshot-quit"});
    ASSERT_TRUE(p.waitForExit());
    // The failure has to end in an orderly exit with status 2, not in a crash, and the message has
    // to name the path that was refused.
    EXPECT_EQ(p.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.process.exitCode(), 2);
    EXPECT_TRUE(p.err.contains("cannot write")) << p.err.toStdString();
    EXPECT_TRUE(p.err.contains(QString::fromStdString(out.string()))) << p.err.toStdString();
}

// The desktop session ends the program with SIGTERM: the working draft and the "quit" snapshot are on
// disk and the status is 0; the next start brings the draft back.
TEST(Program, SigtermKeepsTheDraftWritesTheQuitSnapshotAndTheNextStartRestoresIt) {
    ProgramHome home; // empty: the first start makes the stock pack and the default show
    const auto document = home.folder / "Recital.quorvale";
    // The show is encoded and written with the program's own codec and file writer, so the first
    // run opens a document in the real format.
    const auto encoded = json::encodePretty(ShowSet::empty("Recital"));
    ASSERT_TRUE(encoded.text);
    ASSERT_TRUE(writeFileAtomically(document, *encoded.text));

    Program first(home);
    first.start({QString::fromStdString(document.string())});
    // The signal waits for the ready line, so this run ends from a settled state; a signal during
    // start-up has its own test at the end.
    ASSERT_TRUE(first.waitForOutput("Quorvales ready")) << first.err.toStdString();
    ASSERT_TRUE(first.terminate());
    ASSERT_TRUE(first.waitForExit());
    EXPECT_EQ(first.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.process.exitCode(), 0) << first.err.toStdString();

    const auto draft = storetest::readAll(home.appSupport() / "WorkingDraft" / "working-draft.quorvale.json");
    EXPECT_NE(draft.find("\"Recital\""), std::string::npos);
    bool quitSnapshot = false;
    // With an error code, a Recovery folder that does not exist gives an empty loop instead of an
    // exception, and the test then fails on the expectation below.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(home.appSupport() / "WorkingDraft" / "Recovery", ec))
        quitSnapshot = quitSnapshot || e.path().filename().string().find("quit") != std::string::npos;
    EXPECT_TRUE(quitSnapshot);

    // Not passed on the command line: the second run derives this path from second.png.
    const auto report = home.folder / "second.txt";
    Program second(home);
    // No document is named this time, so "show Recital" in the report can come only from what the
    // first run kept in this home.
    second.start({"--snapshot", QString::fromStdString((home.folder / "second.png").string()), "--snapshot-quit"});
    ASSERT_TRUE(second.waitForExit()) << second.err.toStdString();
    EXPECT_EQ(second.process.exitCode(), 0) << second.err.toStdString();
    EXPECT_NE(storetest::readAll(report).find("\nshow Recital\n"), std::string::npos) << storetest::readAll(report);
}

// What writes a killed run cut short left behind is gone when the program next starts and opens its show,
// in every folder the program writes to, however young; finished files and the operator's own stay.
TEST(Program, TemporaryFilesAKilledRunLeftAreClearedAtStartInEveryFolder) {
    namespace fs = std::filesystem;
    ProgramHome home;
    home.withStockPack();
    const auto document = home.folder / "Shows" / "Recital.quorvale";
    const auto encoded = json::encodePretty(ShowSet::empty("Recital"));
    ASSERT_TRUE(encoded.text);
    ASSERT_TRUE(writeFileAtomically(document, *encoded.text));
    const fs::path support = home.appSupport();
    // Apart from the first, these names follow one pattern: a dot, the name of the file being
    // written, 16 hexadecimal digits and ".part". Together they cover the support folders, the
    // recordings under Music, and the show's own folder with its Backups and Media.
    const std::vector<fs::path> left{
        support / "QLabImport" / "Show" / ".take-0123456789ab.wav.partial-Ab3dE9", // an earlier form
        support / "QLabImport" / "Show" / ".take-0123456789ab.wav.0123456789abcdef.part",
        support / "WorkingDraft" / ".working-draft.quorvale.json.0123456789abcdef.part",
        support / "Library" / ".bumper.wav.0123456789abcdef.part",
        support / "MiniDAW" / "Bounces" / ".Untitled Mix.wav.0123456789abcdef.part",
        support / "MiniDAW" / "Media" / ".Walk In.caf.0123456789abcdef.part",
        home.home() / "Music" / "Quorvales Recordings" / ".Take 1.m4a.0123456789abcdef.part",
        document.parent_path() / ".Recital.quorvale.0123456789abcdef.part",
        document.parent_path() / "Backups" / ".Recital 2026-12-24.quorvale.0123456789abcdef.part",
        document.parent_path() / "Media" / "Sound FX" / ".horn.wav.0123456789abcdef.part",
    };
    // These limit the clearing: a finished file in a cleared folder, a temporary name beside the
    // show whose target is not a show file, and a hidden file without the ending.
    const std::vector<fs::path> kept{
        support / "QLabImport" / "Show" / "take-0123456789ab.wav",
        document.parent_path() / ".photo.jpg.0123456789abcdef.part", // another program's, beside the show
        document.parent_path() / "Media" / ".notes",
    };
    // Written moments before the start, so clearing by age would leave them behind and fail the
    // test.
    for (const auto& p : left) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "half";
    }
    for (const auto& p : kept) {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << "whole";
    }

    Program p(home);
    p.start({QString::fromStdString(document.string())});
    ASSERT_TRUE(p.waitForOutput("Quorvales ready")) << p.err.toStdString();
    // Clearing may still be going on when the ready line appears, so the test polls until the
    // files are gone instead of looking once.
    QDeadlineTimer deadline(30000); // a hang guard, not a timing check
    const auto anyLeft = [&] {
        return std::any_of(left.begin(), left.end(), [](const fs::path& f) { return fs::exists(f); });
    };
    while (anyLeft() && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Checked one by one after the wait, so a run that hit the deadline names the files that
    // remained.
    for (const auto& f : left) EXPECT_FALSE(fs::exists(f)) << f;
    for (const auto& f : kept) EXPECT_TRUE(fs::exists(f)) << f;
    ASSERT_TRUE(p.terminate());
    ASSERT_TRUE(p.waitForExit());
    EXPECT_EQ(p.process.exitCode(), 0) << p.err.toStdString();
}

// Homes that keep nothing, or keep it badly: the program still comes up with its window (the ready line is
// printed when the main window shows), the status line says why, and SIGTERM ends it with 0.
TEST(Program, AHomeThatKeepsNothingStillStartsAndSaysWhy) {
    namespace fs = std::filesystem;
    using Guards = std::list<ReadOnlyFolder>;
    // One spoiled home: spoil prepares it before the start, and status builds the expected text
    // afterwards because that text contains the home's own path.
    struct Case {
        const char* what;
        std::function<void(const ProgramHome&, Guards&)> spoil;
        std::function<std::string(const ProgramHome&)> status; // how the status line begins
    };
    // Returns a function that builds the status text for one reason, so the two data folder cases
    // differ only in the system's error wording.
    const auto nothingKept = [](const char* why) {
        return [why](const ProgramHome& home) {
            return "Nothing is kept: " + std::string(why) + " (cannot create " + home.appSupport().string() +
                   ") \u2014 the show runs from memory";
        };
    };
    // The read-only case expects a different refusal under root, since ordinary permission bits do
    // not hold root back.
    const std::vector<Case> cases{
        {"the data folder is a file",
         [](const ProgramHome& home, Guards&) {
             // Opening a file for writing does not create its parent folders, so the home has to
             // exist before a plain file can take the data folder's place.
             fs::create_directories(home.home());
             std::ofstream(home.data()) << "in the way";
         },
         nothingKept("Not a directory")},
        {"the data folder is read-only in a fresh home",
         [](const ProgramHome& home, Guards& guards) { ASSERT_EQ(guards.emplace_back(home.data()).error(), ""); },
         nothingKept(::geteuid() == 0 ? "Operation not permitted" : "Permission denied")},
        {"the settings file is damaged",
         [](const ProgramHome& home, Guards&) {
             home.withStockPack();
             const auto settings = home.home() / "config" / "Quorvales" / "Quorvales" / "settings.json";
             fs::create_directories(settings.parent_path());
             std::ofstream(settings) << "{ damaged";
         },
         [](const ProgramHome&) {
             // Ends at the separator because more status text follows it; the check compares only
             // the beginning of the line.
             return std::string("Settings reset to defaults: settings.json is damaged \u00b7 the old file is kept as "
                                "settings.json.damaged \u00b7 ");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramHome home;
        Guards guards; // undone before the home goes
        c.spoil(home, guards);
        Program p(home);
        QElapsedTimer started;
        // The elapsed time is printed for information and no limit is set on it, so a slow machine
        // does not fail here.
        started.start();
        p.start({});
        ASSERT_TRUE(p.waitForOutput("Quorvales ready: ")) << p.err.toStdString();
        std::printf("%s: ready after %.1f s\n", c.what, double(started.elapsed()) / 1000);
        // 17 is the length of "Quorvales ready: ", so mid() starts at the status text, and
        // section() keeps what comes before the first line break.
        const QString line = p.out.mid(p.out.indexOf("Quorvales ready: ") + 17).section('\n', 0, 0);
        EXPECT_TRUE(line.startsWith(QString::fromStdString(c.status(home)))) << line.toStdString();
        ASSERT_TRUE(p.terminate());
        ASSERT_TRUE(p.waitForExit());
        EXPECT_EQ(p.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p.process.exitCode(), 0) << p.err.toStdString();
    }
}

// SIGTERM while the store is still being built (here: making the stock pack in a fresh home) is answered
// once the event loop runs, with status 0, instead of the signal's default end.
TEST(Program, ATerminationSignalDuringTheStartUpWorkEndsWithStatusZero) {
    // The home stays empty on purpose: without a stock pack the program has to make one, and that
    // gives the signal a stretch of start-up work to land in.
    ProgramHome home;
    Program p(home);
    p.start({});
    const auto packFolder = home.appSupport() / "Demo Sounds" / "Sound FX";
    QDeadlineTimer deadline(60000);
    // The pack's folder appearing is the sign that the work has begun. The short poll keeps the
    // signal close to that moment, and the loop also gives up if the program has ended or a minute
    // has passed.
    while (!std::filesystem::exists(packFolder) && !deadline.hasExpired() && p.process.state() != QProcess::NotRunning)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(std::filesystem::exists(packFolder));
    ASSERT_TRUE(p.terminate());
    ASSERT_TRUE(p.waitForExit());
    EXPECT_EQ(p.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.process.exitCode(), 0) << p.err.toStdString();
}

} // namespace
} // namespace qv::test
