// The board proof in this process on the store's manual clock: its command line, when each file is
// written, the report's lines, a live window that cannot be captured, a file that cannot be written, and
// one run per process.
#include <QDialog>
#include <QImage>

#include <fstream>

#include "AppTestSupport.h"
#include "app/proof/BoardProof.h"
#include "app/proof/ProofReport.h"
#include "board/grid/PadTileWidget.h"
#include "platform/core/AtomicFile.h"
#include "shell/ShellRoot.h"
#include "store/document/ShowDocument.h"
#include "store/media/MediaChecks.h"
#include "store/media/MediaOps.h"
#include "store/shell/ShellState.h"
#include "support/BoardViews.h"
#include "support/StoreFolders.h"

namespace qv::test {
namespace {

using app::BoardProof;
using app::ProofOptions;

// Drives the board proof inside the test process, where the manual clock makes the moment of each
// write exact. ProofOptions turns arguments into file paths and a surface; BoardProof takes those
// options and a set of callbacks, is scheduled on a store, and writes its files as the clock
// advances. ProofRig supplies the store, an optional real window and a quit callback that records
// the status instead of ending the process. The report text is also tested directly, line by line,
// with this helper splitting it.
std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

TEST(ProofCommandLine, TheCommandLineNamesTheFilesAsEachOptionsValueIsTheArgumentAfterIt) {
    struct Case {
        std::vector<std::string> args;
        std::string picture, report, marker, surface;
        bool quit;
    };
    // An option takes the next argument as its value even if that looks like an option:
    // "--snapshot --report /y/r.txt" makes "--report" the picture, while the report path is still
    // found by its own search. Without a value the picture falls back to a path in /tmp. Surface
    // names ignore case, "audio-patch" becomes "patch", and an unknown name such as "mixer" gives
    // an empty kind, as no surface does.
    const Case cases[] = {
        {{"q", "--snapshot"},
         "/tmp/quorvales-board-proof.png",
         "/tmp/quorvales-board-proof.txt",
         "/tmp/quorvales-board-proof.done",
         "",
         false},
        {{"q", "--snapshot", "/x/board.png", "--report", "/y/r.txt"},
         "/x/board.png",
         "/y/r.txt",
         "/x/board.done",
         "",
         false},
        {{"q", "--snapshot", "--report", "/y/r.txt", "--snapshot-quit"},
         "--report",
         "/y/r.txt",
         "--report.done",
         "",
         true},
        {{"q", "--snapshot-surface", "Settings", "--snapshot", "b.png", "--snapshot-quit"},
         "b.png",
         "b.txt",
         "b.done",
         "settings",
         true},
        {{"q", "--snapshot", "b.png", "--snapshot-surface", "AUDIO-PATCH"}, "b.png", "b.txt", "b.done", "patch", false},
        {{"q", "--snapshot", "b.png", "--snapshot-surface", "mixer"}, "b.png", "b.txt", "b.done", "", false},
        {{"q", "--snapshot", "b.png", "--snapshot-surface"}, "b.png", "b.txt", "b.done", "", false},
    };
    for (const auto& c : cases) {
        const auto o = ProofOptions::fromArguments(c.args);
        ASSERT_TRUE(o);
        EXPECT_EQ(o->picture, c.picture);
        EXPECT_EQ(o->report, c.report);
        EXPECT_EQ(o->marker(), c.marker);
        EXPECT_EQ(o->surfaceKind(), c.surface);
        EXPECT_EQ(o->quitWhenDone, c.quit);
        EXPECT_EQ(o->tilePicture(), c.picture + ".singletile.png");
    }
    // Without --snapshot there is no proof at all, whatever other options are present. An option
    // that comes last has no value.
    EXPECT_FALSE(ProofOptions::fromArguments({"q", "--report", "r.txt", "--snapshot-quit"}));
    EXPECT_FALSE(ProofOptions::argValue("--report", {"q", "--report"}));
}

// Holds what a proof run needs and must outlive the BoardProof, because the callbacks from views()
// capture this object. The tests ensure that by declaring the proof after the rig.
struct ProofRig : GuiApp {
    ProofRig() {
        rig.services.focus = ShowKeymap::focusService();
        rig.start();
    }
    // Members are destroyed in reverse order, so quits would go before the window. The explicit
    // reset takes the window down while everything else is still alive.
    ~ProofRig() { window.reset(); }
    /// With a main window: its content is the board picture; without, the settings surface finds no window.
    app::BoardProofViews views(bool withWindow = true) {
        app::BoardProofViews v;
        if (withWindow) {
            window = std::make_unique<ShellRoot>(*rig.store);
            window->show();
            v.mainWindow = [this]() -> QMainWindow* { return window.get(); };
            v.padTile = test::padTile;
        }
        // Keeps the statuses in order, so a test can check both the value and that quit was called
        // just once.
        v.quit = [this](int status) { quits.push_back(status); };
        return v;
    }
    ProofOptions options(const std::string& surface = {}) {
        ProofOptions o;
        o.picture = rig.folder / "out" / "board.png";
        o.report = rig.folder / "out" / "board-report.txt";
        o.surface = surface;
        o.quitWhenDone = true;
        return o;
    }
    StoreRig rig;
    std::unique_ptr<ShellRoot> window;
    std::vector<int> quits;
};

TEST(Proof, WritesReportAndPictureAfterTheShowSettlesAgainLaterThenTheMarkerAndQuits) {
    ProofRig p;
    const auto o = p.options();
    BoardProof proof(o, p.views());
    proof.scheduleIfRequested(*p.rig.store);
    // The steps bracket the schedule: nothing is written at 1.7 s, report and picture exist by
    // 1.85 s, and the marker and the quit come by 2.45 s. The marker has to be last, since whoever
    // waits for it takes the other files as finished.
    p.rig.advance(1.7);
    EXPECT_FALSE(std::filesystem::exists(o.report));
    EXPECT_FALSE(std::filesystem::exists(o.picture));
    p.rig.advance(0.15);
    EXPECT_TRUE(std::filesystem::exists(o.report));
    EXPECT_TRUE(std::filesystem::exists(o.picture));
    EXPECT_FALSE(std::filesystem::exists(o.marker()));
    EXPECT_TRUE(p.quits.empty());
    p.rig.advance(0.6);
    EXPECT_EQ(storetest::readAll(o.marker()), "ok\n");
    EXPECT_EQ(p.quits, std::vector<int>{0});
    EXPECT_TRUE(proof.failures().empty());

    const QImage board(QString::fromStdString(o.picture.string()));
    EXPECT_EQ(board.size(), QSize(2880, 1800)); // 1440 x 900 at scale 2
    const QImage tile(QString::fromStdString(o.tilePicture().string()));
    EXPECT_EQ(tile.size(), QSize(400, 260)); // 160 x 90 padded by 20, at scale 2
    // Pixel 4 is 2 units in at scale 2, well inside the 20 unit margin, so this is the backdrop
    // and not the card.
    EXPECT_EQ(tile.pixelColor(4, 4), QColor(12, 15, 22));
    // The current page's first pad, drawn as the grid draws it: the card's own colour inside.
    const AppStore& store = *p.rig.store;
    const SoundButton first = store.document().currentPage().buttons.front();
    // Built from the same store and pad at the proof's tile size, only to ask which background
    // colour the card should have.
    const PadTileWidget drawn(store.playback(), store.view(), store.shell(), store.document(), first,
                              p.rig.store->media().checks().missing(first), BoardProof::kTileSize);
    // In unscaled units the card covers x 20 to 180 and y 20 to 110, so (170, 65) lies 10 inside
    // its right edge at half its height.
    EXPECT_EQ(tile.pixelColor(2 * 170, 2 * 65), drawn.look().background);
    board.save("proof-board.png");
    tile.save("proof-tile.png");
    // The window keeps its own size after the picture.
    EXPECT_EQ(p.window->size(), QSize(1440, 900));

    // A window shown again later starts no second run.
    std::filesystem::remove(o.marker());
    // The marker was removed first, so a second run would show itself by writing it again or by
    // adding another quit.
    proof.scheduleIfRequested(*p.rig.store);
    p.rig.advance(3);
    EXPECT_FALSE(std::filesystem::exists(o.marker()));
    EXPECT_EQ(p.quits.size(), 1u);
}

TEST(Proof, TheReportTellsTheShowTheBoardItsPagesAndTheCurrentPagesPads) {
    ProofRig p;
    AppStore& store = *p.rig.store;
    ShowSet show = ShowSet::empty("Finals");
    SoundPage& page = show.groups[0].pages[0];
    page.name = "Main";
    page.isPlaylist = true;
    page.isSpecial = true;
    // 25 pads whose files are nowhere, one without a title, one without a file.
    for (int i = 0; i < 25; ++i) {
        page.buttons[std::size_t(i)].title = "Missing " + std::to_string(i);
        page.buttons[std::size_t(i)].filePath = "/nowhere/qv-missing-" + std::to_string(i) + ".xyz";
    }
    // An empty title is reported as a dash, as the line for pad[0] shows below.
    page.buttons[0].title = "";
    const auto real = p.rig.folder / "real.wav";
    // A real file on disk, so one pad counts as found: of the 48 pads 1 is found, 25 are missing
    // and 22 have no file.
    writeWav(real, {{0.1f, 0.1f}}, 48000, 16);
    page.buttons[25].title = "Real";
    page.buttons[25].filePath = real.string();
    SoundPage second;
    second.name = "Extra";
    // Added after the last use of page: push_back may move the pages in memory and leave that
    // reference dangling.
    show.groups[0].pages.push_back(second);
    store.document().setShow(show);
    store.document().setSetURL(std::nullopt);

    // A fixed date makes the first line predictable, and an empty version is reported as "?".
    const auto text = app::boardProofReport(store, Date{0}, "");
    const auto l = lines(text);
    ASSERT_GT(l.size(), 40u);
    EXPECT_EQ(l[0], "Quorvales board proof 1970-01-01 00:00:00 +0000");
    EXPECT_EQ(l[1], "version ?");
    EXPECT_EQ(l[2], "show Finals");
    EXPECT_EQ(l[3], "setURL (draft)");
    EXPECT_EQ(l[5], "workspace board");
    EXPECT_EQ(l[6], "searchText (empty)");
    EXPECT_EQ(l[7], "groups " + std::to_string(show.groups.size()));
    EXPECT_EQ(l[8], "missingMediaCount 25");
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(l[std::size_t(9 + i)].rfind("  missing A/Main ", 0), 0u) << l[std::size_t(9 + i)];
    EXPECT_EQ(l[29], "selectedBoard A Board A");
    EXPECT_EQ(l[30], "pages 2");
    EXPECT_EQ(l[31], "  page[0] Main buttons=48 P,S(data-only)");
    EXPECT_EQ(l[32], "  page[1] Extra buttons=0 ");
    EXPECT_EQ(l[33], "currentPage Main pathOk=1 pathMiss=25 empty=22");
    EXPECT_EQ(l[34], "  pad[0] title=\u2014 pathExists=no");
    EXPECT_EQ(l[35], "  pad[1] title=Missing 1 pathExists=no");
    // 34 lines come before the pads, and 34 + 12 = 46.
    EXPECT_EQ(l.size(), 46u); // twelve pads listed
    EXPECT_EQ(text.back(), '\n');

    store.document().setShow(ShowSet{});
    // With an empty show the missing pads drop out and later lines move up, so these are searched
    // for instead of read by position.
    const auto none = lines(app::boardProofReport(store, Date{0}, "1.0"));
    EXPECT_EQ(none[1], "version 1.0");
    EXPECT_NE(std::find(none.begin(), none.end(), "selectedBoard (none)"), none.end());
    EXPECT_NE(std::find(none.begin(), none.end(), "currentPage  pathOk=0 pathMiss=0 empty=0"), none.end());
}

TEST(Proof, ASettingsPictureWithNoWindowLeavesNoWindowAndStillWritesReportAndMarker) {
    ProofRig p;
    const auto o = p.options("settings");
    BoardProof proof(o, p.views(false));
    proof.scheduleIfRequested(*p.rig.store);
    // The sheet is opened by the scheduling itself, before the clock has moved, which gives it
    // time to settle before the picture is taken.
    EXPECT_TRUE(p.rig.store->shell().isShown(ShellState::Sheet::showSetup));
    p.rig.advance(2.5);
    EXPECT_EQ(storetest::readAll(o.errorFile()), "NO_WINDOW\n");
    EXPECT_FALSE(std::filesystem::exists(o.picture));
    EXPECT_TRUE(std::filesystem::exists(o.report));
    EXPECT_EQ(storetest::readAll(o.marker()), "ok\n");
    // Having no window is recorded in the error file but is not a failed write, so the status
    // stays 0.
    EXPECT_EQ(p.quits, std::vector<int>{0});
}

TEST(Proof, ASettingsPictureIsOfTheSheet) {
    ProofRig p;
    const auto o = p.options("settings");
    BoardProof proof(o, p.views());
    proof.scheduleIfRequested(*p.rig.store);
    QDialog* sheet = p.window->sheet(ShellState::Sheet::showSetup);
    ASSERT_TRUE(sheet);
    p.rig.advance(2.5);
    const QImage picture(QString::fromStdString(o.picture.string()));
    // A surface is pictured at its own size, one pixel per unit, unlike the board at scale 2.
    EXPECT_EQ(picture.size(), sheet->size());
    EXPECT_GE(picture.width(), 600);
    picture.save("proof-settings.png");
    EXPECT_FALSE(std::filesystem::exists(o.errorFile()));
}

TEST(Proof, AFileThatCannotBeWrittenIsToldAndTheRunEndsWithANonZeroStatus) {
    ProofRig p;
    auto o = p.options();
    std::ofstream(p.rig.folder / "plain-file") << "x";
    o.picture = p.rig.folder / "plain-file" / "board.png"; // a folder that is a file
    // The options alone can tell that the output is unwritable, before a run is scheduled.
    EXPECT_TRUE(o.unwritableOutput());
    BoardProof proof(o, p.views());
    proof.scheduleIfRequested(*p.rig.store);
    // Captured around the advance because the files are written, and the failure is told, while
    // the clock moves.
    testing::internal::CaptureStderr();
    p.rig.advance(2.5);
    const std::string told = testing::internal::GetCapturedStderr();
    EXPECT_NE(told.find("could not write"), std::string::npos) << told;
    EXPECT_FALSE(proof.failures().empty());
    // The report goes to a folder that works, so one failed file must not stop the others; the
    // failure still decides the final status.
    EXPECT_TRUE(std::filesystem::exists(o.report));
    EXPECT_EQ(p.quits, std::vector<int>{BoardProof::kWriteFailedStatus});
    EXPECT_FALSE(p.options().unwritableOutput());
}

} // namespace
} // namespace qv::test
