// The push controller's windows over a real store on four offscreen screens: one window per surface
// across pushes with its title, size, floor, level, focus and status; the stage display and scoreboard
// flags persisted without dirtying the show; the close button only hiding; the game clock refused while
// disabled; the video desk's close announced; nothing without a store; the show reached only through
// the controller's StageShow; identify covering a screen exactly and gone after 1.4 s.
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include "StageOutputsFixture.h"
#include "platform/settings/Settings.h"
#include "store/clocks/Clocks.h"

namespace qv {
namespace {

using Surface = SurfacePushController::Surface;

// Counts release() calls in an int the test owns. The counter is held by reference, so the total
// can still be read once the host has let go of the object and it is destroyed.
struct ReleasedVideo final : DsmHostVideo {
    explicit ReleasedVideo(int& released) : released(released) {}
    void release() override { ++released; }
    int& released;
};

// An empty screen list given to a single controller. Qt itself still has its four screens, so the
// result depends on the controller asking this list and not QGuiApplication.
struct NoScreens final : ScreenList {
    std::vector<Screen> screens() const override { return {}; }
};

struct PushControllerTest : test::StageOutputsFixture {
    /// The window sits centred over the main show window (to a pixel of rounding).
    void expectOverMain(QWidget* w, const char* what) {
        // QRect::center() works in whole pixels: a frame 960 px wide at x 0 spans 0 to 959 and
        // gets centre 479, so two well-centred frames can still differ by a pixel on each axis.
        const QPoint offset = w->frameGeometry().center() - main.frameGeometry().center();
        // manhattanLength() is |dx| + |dy|, so an offset of (1, 1) gives 2 and passes, while (2,
        // 1) gives 3 and fails.
        EXPECT_LE(offset.manhattanLength(), 2) << what;
        // The centre check is relative to the main window. This one pins the screen itself, so
        // both windows drifting together to another screen would be caught.
        EXPECT_TRUE(onScreen(w, 1)) << what;
    }
};

TEST_F(PushControllerTest, EachSurfaceHasOneWindowAcrossPushesWithItsSizeLevelFocusAndStatus) {
    // An ASSERT, so the test ends here under another layout: the screen index used by
    // expectOverMain would mean nothing there.
    ASSERT_EQ(QGuiApplication::screens().size(), 4) << "the offscreen platform takes the four-screen layout";
    // The game clock row needs this. With the option off its window is refused, and the ASSERT on
    // the window would end the loop before the operator windows are reached.
    editOptions([](ShowOptions& o) { o.gameClockEnabled = true; });
    struct Row {
        Surface surface;
        void (SurfacePushController::*open)();
        const char* title;
        QSize size;
        QSize minimum;
        const char* status;
        bool key;
        bool onTop;
    } rows[] = {
        {Surface::dsm, &SurfacePushController::openDsm, "Quorvales \u00b7 DSM", {960, 540}, {}, "DSM pushed", true,
         true},
        {Surface::scoreboard, &SurfacePushController::openScoreboard, "Quorvales \u00b7 Scoreboard", {1024, 576}, {},
         "Scoreboard pushed", true, true},
        {Surface::gameClock, &SurfacePushController::openGameClockWindow, "Quorvales \u00b7 Game Clock", {520, 280},
         {360, 200}, "Game clock pop-out open", true, true},
        {Surface::dsmEditor, &SurfacePushController::openDsmEditor, "Quorvales \u00b7 Edit DSM", {1080, 720},
         {1080, 720}, "DSM editor", true, false},
        {Surface::scoreboardDesk, &SurfacePushController::openScoreboardDesk, "Quorvales \u00b7 Scoreboard Desk",
         {624, 416}, {624, 416}, "Scoreboard desk", false, false},
        {Surface::videoDesk, &SurfacePushController::openVideoDesk, "Quorvales \u00b7 Video Desk", {820, 640},
         {820, 640}, "Video desk", false, false},
    };
    // Windows opened by earlier rows stay up while later rows run, so the first check of each row
    // also shows that opening one surface does not open the next.
    for (const Row& row : rows) {
        EXPECT_FALSE(controller.isOpen(row.surface)) << row.title;
        // A known text goes in first, so the status check below cannot pass on something left by
        // the previous row.
        store().shell().setStatusMessage("before");
        (controller.*row.open)();
        settle();
        QWidget* w = controller.window(row.surface);
        ASSERT_TRUE(w) << row.title;
        EXPECT_TRUE(controller.isOpen(row.surface)) << row.title;
        EXPECT_EQ(w->windowTitle(), QString::fromUtf8(row.title));
        EXPECT_EQ(w->size(), row.size) << row.title;
        // A `{}` in the table is a default QSize of (-1, -1), which isEmpty() reports as empty.
        // The DSM and scoreboard rows therefore claim nothing about a minimum size.
        if (!row.minimum.isEmpty()) {
            EXPECT_EQ(w->minimumSize(), row.minimum) << row.title;
        }
        EXPECT_EQ(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint), row.onTop) << row.title;
        // `key` says whether the window takes the focus, and the attribute is its opposite. It is
        // separate from `onTop`: the DSM editor takes the focus but does not float above other
        // windows.
        EXPECT_EQ(w->testAttribute(Qt::WA_ShowWithoutActivating), !row.key) << row.title;
        EXPECT_EQ(status(), row.status);
        expectOverMain(w, row.title);

        // Pushed again, with the operator's resize and close in between: the same window, brought
        // forward, and no status.
        w->resize(row.size + QSize(40, 30));
        // This is QWidget::close(), what the window's own button does, and not the controller's
        // close call. The pointer `w` must stay valid after it, since the same window is expected
        // back.
        w->close();
        EXPECT_FALSE(controller.isOpen(row.surface)) << row.title;
        EXPECT_EQ(controller.window(row.surface), w) << "the close button only hides " << row.title;
        // Two opens follow: the first shows a hidden window, the second meets one already visible.
        // Neither may replace this text.
        store().shell().setStatusMessage("between");
        (controller.*row.open)();
        (controller.*row.open)();
        settle();
        EXPECT_EQ(controller.window(row.surface), w) << row.title;
        EXPECT_TRUE(w->isVisible()) << row.title;
        EXPECT_EQ(status(), "between") << row.title;
        // Counts windows by title, because window() returns just one per surface and would not
        // reveal a duplicate left on the screen.
        EXPECT_EQ(windowsTitled(QString::fromUtf8(row.title)), 1) << row.title;
        // Picks the rows whose minimum equals their size: the editor and the two desks. The editor
        // was stretched to 1120 x 750 above and must return at 1080 x 720. The game clock has a
        // minimum of 360 x 200 against a size of 520 x 280, so its size is not checked here.
        if (!row.minimum.isEmpty() && row.minimum == row.size) {
            EXPECT_EQ(w->size(), row.size) << "an operator window comes back at its size: " << row.title;
        }
        test::savePng(*w, QString("window-%1").arg(int(row.surface)));
    }
}

TEST_F(PushControllerTest, PushAndCloseRecordTheFlagWithoutDirtyingTheShow) {
    struct Row {
        const char* what;
        void (SurfacePushController::*open)();
        void (SurfacePushController::*close)();
        Surface surface;
        bool ShowOptions::*flag;
        const char* pushed;
        const char* closed;
    } rows[] = {
        {"stage display", &SurfacePushController::openDsm, &SurfacePushController::closeDsm, Surface::dsm,
         &ShowOptions::dsmEnabled, "DSM pushed", "DSM closed"},
        {"scoreboard", &SurfacePushController::openScoreboard, &SurfacePushController::closeScoreboard,
         Surface::scoreboard, &ShowOptions::scoreboardEnabled, "Scoreboard pushed", "Scoreboard closed"},
    };
    // Reads the settings afresh at each call, so it sees what was written and not the document's
    // copy. With nothing stored it falls back to the default ShowOptions. The plain return type
    // copies the bool out of the temporary.
    const auto stored = [](bool ShowOptions::*flag) {
        return readStoredShowOptions(Settings::standard().store()).value_or(ShowOptions{}).*flag;
    };
    for (const Row& row : rows) {
        // Cleared for each row, so that a dirty mark found later can come only from the push or
        // close under test.
        store().document().setIsDirty(false);
        QSignalSpy published(&store().document(), &ShowDocument::showOptionsChanged);
        (controller.*row.open)();
        EXPECT_TRUE(options().*row.flag) << row.what;
        EXPECT_TRUE(stored(row.flag)) << "in the settings copy: " << row.what;
        // An ASSERT, since the next line dereferences these options and must not run when the show
        // carries none.
        ASSERT_TRUE(store().document().show().options) << row.what;
        EXPECT_TRUE((*store().document().show().options).*row.flag) << "in the show's copy: " << row.what;
        EXPECT_FALSE(store().document().isDirty()) << row.what;
        // At least one signal is asked for, not an exact number, so a push may publish more than
        // once.
        EXPECT_GE(published.count(), 1) << row.what;
        EXPECT_EQ(status(), row.pushed);

        // Its own close button hides it and leaves the flag; a push brings the same window back.
        QWidget* w = controller.window(row.surface);
        // Hiding by the window's own button and closing through the controller differ: here the
        // flag stays on and the window is kept, while the controller's close below clears the flag
        // and drops the window.
        w->close();
        EXPECT_TRUE(options().*row.flag) << row.what;
        (controller.*row.open)();
        EXPECT_EQ(controller.window(row.surface), w) << row.what;
        EXPECT_EQ(status(), row.pushed);

        (controller.*row.close)();
        // From here the controller no longer holds `w`, so the pointer is not used again. The next
        // open is checked for a window of any address, as a new one could land where the old one
        // was.
        EXPECT_EQ(controller.window(row.surface), nullptr) << row.what;
        EXPECT_FALSE(options().*row.flag) << row.what;
        EXPECT_FALSE(stored(row.flag)) << row.what;
        EXPECT_FALSE(store().document().isDirty()) << row.what;
        EXPECT_EQ(status(), row.closed);
        (controller.*row.open)();
        EXPECT_NE(controller.window(row.surface), nullptr) << "a closed surface is made anew: " << row.what;
        (controller.*row.close)();
    }
}

TEST_F(PushControllerTest, ClosingTheStageDisplayStopsItsVideoAndKeepsTheMessage) {
    int released = 0;
    controller.openDsm();
    host.setStageMessage("Places please");
    host.setCueLight(DsmCueLight::standby);
    // The host takes ownership of the video, which is why the test keeps just the counter to look
    // at afterwards.
    host.setVideo(std::make_unique<ReleasedVideo>(released));
    host.setVideoActive(true);
    controller.closeDsm();
    // Exactly one: 0 would mean the video was left running, 2 that it was released twice.
    EXPECT_EQ(released, 1);
    EXPECT_FALSE(host.videoActive());
    // The message and the cue light belong to the host state and not to the window, so they
    // outlast it and are there for the next push.
    EXPECT_EQ(host.stageMessage(), "Places please");
    EXPECT_EQ(host.cueLight(), DsmCueLight::standby);
    EXPECT_EQ(status(), "DSM closed");
}

TEST_F(PushControllerTest, TheGameClockPopsOutOnlyWhileItIsEnabled) {
    editOptions([](ShowOptions& o) { o.gameClockEnabled = false; });
    controller.openGameClockWindow();
    EXPECT_EQ(controller.window(Surface::gameClock), nullptr);
    EXPECT_EQ(status(), "Enable game clock in Settings \u2192 Clocks first");

    // The same controller now opens the window, so the option is read at each open and not once
    // when the controller is built.
    editOptions([](ShowOptions& o) { o.gameClockEnabled = true; });
    controller.openGameClockWindow();
    QWidget* w = controller.window(Surface::gameClock);
    ASSERT_TRUE(w);
    // QColor keeps 16 bits per channel and compares them exactly, so the expected colour is built
    // from the same fractions. 0.06 is stored as 3932, whereas the nearest 8-bit value, 15, would
    // be stored as 3855 and compare unequal.
    EXPECT_EQ(w->palette().color(QPalette::Window), QColor::fromRgbF(0.06f, 0.08f, 0.11f));
    controller.closeGameClockWindow();
    EXPECT_EQ(controller.window(Surface::gameClock), nullptr);
    EXPECT_EQ(status(), "Game clock pop-out closed");
}

TEST_F(PushControllerTest, TheVideoDesksCloseIsAnnouncedAndTheDeskKept) {
    QSignalSpy refresh(&store().clocks(), &Clocks::surfacesRefreshRequested);
    QSignalSpy windows(&controller, &SurfacePushController::windowsChanged);
    controller.openVideoDesk();
    QWidget* desk = controller.window(Surface::videoDesk);
    ASSERT_TRUE(desk);
    EXPECT_TRUE(controller.videoDeskVisible());
    // Both spies heard the opening too. Clearing them makes the counts below start at the close.
    refresh.clear();
    windows.clear();
    std::vector<bool> openWhenHeard;
    // Notes the desk's visibility at the moment of each signal. Checking after close() returns
    // would miss a signal sent while the desk still read as open.
    const auto heard = QObject::connect(&controller, &SurfacePushController::windowsChanged, &controller,
                                        [&] { openWhenHeard.push_back(controller.videoDeskVisible()); });
    desk->close();
    // Disconnected before the desk is opened again, as that would add true entries to the list.
    QObject::disconnect(heard);
    EXPECT_FALSE(controller.videoDeskVisible());
    // Compares against a list of the same length filled with false, so the number of signals is
    // left open. With no signal at all it would hold trivially, which is why the count of
    // `windows` is checked as well.
    EXPECT_EQ(openWhenHeard, std::vector<bool>(openWhenHeard.size(), false)) << "listeners read it closed";
    EXPECT_EQ(refresh.count(), 1) << "the Video pill redraws at once";
    EXPECT_GE(windows.count(), 1);
    controller.openVideoDesk();
    EXPECT_EQ(controller.window(Surface::videoDesk), desk);
    // The spy was not cleared in between: one refresh from the close plus one from the reopening
    // makes 2.
    EXPECT_EQ(refresh.count(), 2) << "a re-present announces too";
    controller.closeVideoDesk();
    EXPECT_FALSE(controller.videoDeskVisible());
    // Unlike closeDsm and closeScoreboard, after which window() is null, closing this desk through
    // the controller keeps the window.
    EXPECT_EQ(controller.window(Surface::videoDesk), desk) << "hidden, kept";
}

TEST_F(PushControllerTest, ARefreshWithNothingOpenOnlyAnnounces) {
    QSignalSpy refresh(&store().clocks(), &Clocks::surfacesRefreshRequested);
    controller.refreshSurfaces();
    EXPECT_EQ(refresh.count(), 1);
    // Casts each index to a Surface, so the enumerators must run from 0 without gaps up to
    // kSurfaceCount.
    for (int s = 0; s < int(SurfacePushController::kSurfaceCount); ++s)
        EXPECT_EQ(controller.window(Surface(s)), nullptr);
}

TEST_F(PushControllerTest, WithoutAStoreNothingOpensAndClosingStillClearsTheStage) {
    DsmHostState otherHost;
    // Its StageShow is never attached to a store. It also has a host of its own, so the fixture's
    // controller and live state play no part in the first half.
    SurfacePushController detached(std::make_shared<StoreStageShow>(), otherHost, ScreenList::system());
    int released = 0;
    otherHost.setVideo(std::make_unique<ReleasedVideo>(released));
    store().shell().setStatusMessage("untouched");
    detached.openDsm();
    detached.openScoreboard();
    detached.openGameClockWindow();
    detached.openDsmEditor();
    detached.openScoreboardDesk();
    detached.openVideoDesk();
    for (int s = 0; s < int(SurfacePushController::kSurfaceCount); ++s)
        EXPECT_EQ(detached.window(Surface(s)), nullptr);
    // No window was ever opened, yet the close must still release the video. The status stays as
    // it was, since there is no store to write it to.
    detached.closeDsm();
    EXPECT_EQ(released, 1);
    EXPECT_EQ(status(), "untouched");

    // A store that goes takes the windows built over it.
    controller.openDsm();
    // A QPointer turns null when its widget is destroyed. No event loop runs between attach() and
    // the check, so a deletion merely put off with deleteLater() would fail here.
    QPointer<QWidget> dsm = controller.window(Surface::dsm);
    show->attach(nullptr);
    EXPECT_TRUE(dsm.isNull());
    controller.openDsm();
    EXPECT_EQ(controller.window(Surface::dsm), nullptr);
}

// A show of its own, no store behind it: what the controller reads and writes of the show.
struct RecordingShow final : StageShow {
    ShowOptions options;
    std::vector<std::pair<StageSurface, bool>> pushed;
    std::vector<std::string> statuses;
    int refreshes = 0;
    // Hands out the address of the member, so the controller reads the current options for as long
    // as this object lives.
    const ShowOptions* showOptions() const override { return &options; }
    void recordPushed(StageSurface output, bool on) override { pushed.emplace_back(output, on); }
    void setStatus(const std::string& text) override { statuses.push_back(text); }
    void requestSurfacesRefresh() override { ++refreshes; }
    GameClockPopOut* gameClock() const override { return nullptr; }
    // The label is made with the given parent, which then owns it. Surfaces other than the
    // scoreboard get null, meaning the show has no content for them.
    QWidget* content(StageSurface surface, QWidget* parent) override {
        return surface == StageSurface::scoreboard ? new QLabel("HOME 3 : 1 AWAY", parent) : nullptr;
    }
};

TEST_F(PushControllerTest, TheWindowsReachTheShowOnlyThroughTheirStageShow) {
    auto fake = std::make_shared<RecordingShow>();
    SurfacePushController own(fake, host, ScreenList::system());
    store().shell().setStatusMessage("untouched");
    own.openScoreboard();
    QPointer<QWidget> scoreboard = own.window(Surface::scoreboard);
    ASSERT_TRUE(scoreboard);
    ASSERT_TRUE(scoreboard->findChild<QLabel*>());
    EXPECT_EQ(scoreboard->findChild<QLabel*>()->text(), "HOME 3 : 1 AWAY");
    // The DSM was not open here. Closing it still records the push as off, sets the status and
    // asks for a refresh, so the lists below hold two entries each.
    own.closeDsm();
    using Pushed = std::vector<std::pair<StageSurface, bool>>;
    EXPECT_EQ(fake->pushed, (Pushed{{StageSurface::scoreboard, true}, {StageSurface::dsm, false}}));
    EXPECT_EQ(fake->statuses, (std::vector<std::string>{"Scoreboard pushed", "DSM closed"}));
    EXPECT_EQ(fake->refreshes, 2);
    own.openGameClockWindow();
    EXPECT_EQ(own.window(Surface::gameClock), nullptr) << "no pop-out without the show's";
    EXPECT_EQ(status(), "untouched") << "the fixture's store is not this show";

    // Rebound: the windows built over the old show go, and the outputs redraw.
    emit fake->rebound();
    // Checked straight after the signal, with no event loop in between: the window has to be gone
    // by the time the emit returns.
    EXPECT_TRUE(scoreboard.isNull());
    EXPECT_EQ(fake->refreshes, 3);
}

TEST_F(PushControllerTest, AWindowMovedToAnotherScreenStaysThereUntilThatScreenIsLost) {
    controller.openDsm();
    settle(); // the pinned re-checks after presenting
    QWidget* dsm = controller.window(Surface::dsm);
    // The screens are not numbered from left to right: the far right one has index 2, though there
    // is an index 3 as well.
    dsm->move(3400, 200); // the far right screen
    settle();
    dsm->close();
    controller.openDsm();
    settle();
    EXPECT_TRUE(onScreen(dsm, 2)) << "re-presented where the operator put it";
    dsm->close();
    // Moved while hidden, so the controller meets the bad position at the next open, where it has
    // to choose the main window over the remembered place.
    dsm->move(-5000, 200); // as if its screen were gone
    controller.openDsm();
    settle();
    expectOverMain(dsm, "brought back over the main window");
}

TEST_F(PushControllerTest, AWindowPushedOffEveryScreenRightAfterItsPresentComesBack) {
    controller.openScoreboard();
    settle(); // the re-checks on the next turns are done
    QWidget* scoreboard = controller.window(Surface::scoreboard);
    // Nothing calls the controller after this move, so the window can come back only through a
    // check that was already scheduled when it was presented.
    scoreboard->move(-5000, -5000); // as a window manager might, while mapping it
    QTRY_VERIFY_WITH_TIMEOUT(onScreen(scoreboard, 1), 5000);
    expectOverMain(scoreboard, "the check 0.2 s later");
}

TEST_F(PushControllerTest, WithoutTheMainWindowTheFirstShownOfTheWidestPlainWindowsIsTheAnchor) {
    main.hide();
    // `later` is constructed first but shown second, so creation order and showing order disagree.
    // Both are 1280 wide, which leaves the order of showing to decide: an anchor picked by
    // creation would put the DSM at x 100 and fail.
    QWidget later(nullptr, Qt::Window), earlier(nullptr, Qt::Window);
    for (auto [w, x] : {std::pair{&earlier, 3300}, std::pair{&later, 100}}) {
        w->setWindowTitle("Plain");
        w->setGeometry(x, 100, 1280, 800);
        w->show();
    }
    controller.openDsm();
    QWidget* dsm = controller.window(Surface::dsm);
    EXPECT_TRUE(onScreen(dsm, 2)) << "over the one shown first, though Qt may list them either way";
    const QPoint offset = dsm->frameGeometry().center() - earlier.frameGeometry().center();
    EXPECT_LE(offset.manhattanLength(), 4) << "centred, to the rounding of two frames";
}

TEST_F(PushControllerTest, EachWindowHoldsItsContentOrAPlainLabel) {
    // Set before the window is opened, so that the scoreboard is built with this content. The DSM
    // gets none and shows the fallback label.
    show->setContent(Surface::scoreboard, [](AppStore&, QWidget* parent) -> QWidget* {
        auto* view = new QLabel("HOME 3 : 1 AWAY", parent);
        view->setObjectName("ScoreboardView");
        return view;
    });
    controller.openScoreboard();
    controller.openDsm();
    QWidget* scoreboard = controller.window(Surface::scoreboard);
    EXPECT_NE(scoreboard->findChild<QLabel*>("ScoreboardView"), nullptr);
    EXPECT_EQ(scoreboard->findChild<QLabel*>("StagePlaceholder"), nullptr);
    const auto* placeholder = controller.window(Surface::dsm)->findChild<QLabel*>("StagePlaceholder");
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(placeholder->text(), "DSM");
}

TEST_F(PushControllerTest, IdentifyCoversTheChosenScreenExactlyAndIsGoneAfter1_4s) {
    struct Case {
        int asked;
        int screen;
        const char* label;
        const char* status;
    } cases[] = {
        {1, 1, "DISPLAY 2", "Identify \u00b7 display 2"},
        {-3, 0, "MAIN DISPLAY", "Identify \u00b7 display 1"},
        {7, 3, "DISPLAY 4", "Identify \u00b7 display 4"},
        {2, 2, "DISPLAY 3", "Identify \u00b7 display 3"},
    };
    // The asked index is clamped to the screens there are, 0 to 3: -3 becomes 0 and 7 becomes 3.
    // Screen 0 is labelled as the main display, the others by index plus one, while the status
    // counts from one for screen 0 too.
    for (const Case& c : cases) {
        controller.identifyDisplay(c.asked);
        settle();
        const auto panels = controller.identifyPanels();
        ASSERT_EQ(panels.size(), 1u) << c.asked;
        QWidget* panel = panels.front();
        EXPECT_TRUE(panel->isVisible());
        // The frame, and not just the inner area, equals the screen's geometry, so window
        // decorations would make this fail.
        EXPECT_EQ(panel->frameGeometry(), screenAt(c.screen)->geometry()) << c.asked;
        EXPECT_EQ(panel->screen(), screenAt(c.screen)) << "made on it: " << c.asked;
        EXPECT_EQ(panel->windowTitle(), c.label);
        EXPECT_EQ(status(), c.status);
        test::savePng(*panel, QString("identify-%1").arg(c.screen));
        ASSERT_EQ(delays.pending.size(), 1u);
        // Each pending entry pairs a delay in milliseconds with the call to make. Nothing waits in
        // real time: elapse() runs what is queued.
        EXPECT_EQ(delays.pending.front().first, 1400);
        delays.elapse();
        EXPECT_TRUE(controller.identifyPanels().empty()) << c.asked;
    }

    // Two in a row: each goes with its own delay.
    controller.identifyDisplay(0);
    controller.identifyDisplay(1);
    EXPECT_EQ(controller.identifyPanels().size(), 2u);
    // The second label's call is taken out of the queue, so elapse() runs the first one alone.
    // What remains must be DISPLAY 2, which shows that a delay removes its own panel and not
    // simply the newest or every one.
    auto second = std::move(delays.pending.back());
    delays.pending.pop_back();
    delays.elapse();
    ASSERT_EQ(controller.identifyPanels().size(), 1u);
    EXPECT_EQ(controller.identifyPanels().front()->windowTitle(), "DISPLAY 2");
    second.second();
    EXPECT_TRUE(controller.identifyPanels().empty());

    // With no screen there is nothing to label.
    auto blindShow = std::make_shared<StoreStageShow>();
    SurfacePushController blind(blindShow, host, std::make_shared<NoScreens>());
    // Attached to a working store on purpose: the unchanged status then comes from the lack of
    // screens and not from the lack of a store.
    blindShow->attach(&store());
    store().shell().setStatusMessage("untouched");
    blind.identifyDisplay(0);
    EXPECT_TRUE(blind.identifyPanels().empty());
    EXPECT_EQ(status(), "untouched");
}

TEST_F(PushControllerTest, TheIdentifyLabelGoesOnItsOwnTimer) {
    // This controller is not handed the fixture's `delays`, so a real timer has to remove the
    // label. Its show has no store either, which shows that identify works without one.
    SurfacePushController timed(std::make_shared<StoreStageShow>(), host, ScreenList::system());
    timed.identifyDisplay(1);
    ASSERT_EQ(timed.identifyPanels().size(), 1u);
    QPointer<QWidget> panel = timed.identifyPanels().front();
    // Polls while running the event loop, which the timer needs in order to fire. 5 s is a
    // generous limit for a 1.4 s label.
    QTRY_VERIFY_WITH_TIMEOUT(panel.isNull(), 5000);
}

} // namespace
} // namespace qv
