// The Stage menu with the stage-output windows plugged in: every item enabled, each toggle opening and
// closing its window and naming what it will do next, the operator windows brought forward, and the
// identify label on the stage display's screen; every item pressed twice, with animations off and on.
#include <QMenu>

#include "StageOutputsFixture.h"
#include "shell/menus/MenuKit.h"
#include "shell/theme/QVMotion.h"
#include "shell/top/ShellMenus.h"
#include "stage/dsm/DsmSurfaceView.h"
#include "stage/gameclock/GameClockPopoutView.h"
#include "stage/outputs/StageOutputsParts.h"
#include "stage/scoreboard/ScoreboardDeskView.h"
#include "stage/scoreboard/ScoreboardSurfaceView.h"
#include "shell/theme/QVButton.h"

namespace qv {
namespace {

using Surface = SurfacePushController::Surface;

// Puts the fixture's controller behind the real shell menus, so a test can press an item and then
// ask the controller what happened.
struct StageMenuTest : test::StageOutputsFixture {
    StageMenuTest() {
        // The controller is a member of the fixture, so the shared_ptr gets a deleter that does
        // nothing; the default one would delete it a second time. `parts` is destroyed before the
        // base class, so the pointer does not outlive its target.
        parts.windows.push_back(std::shared_ptr<SurfacePushController>(&controller, [](auto*) {}));
        menus = ShellMenus::all(shell::menuServices(store(), parts), &owner);
        // The menu is taken by position. A change in the order of the shell's menus needs a change
        // here; at() throws if there are too few.
        stage = menus.at(3);
    }
    // The switch is global and the last test leaves it on, so it is turned off again for the tests
    // that follow.
    ~StageMenuTest() override { QVMotion::setAnimationsEnabled(false); }
    std::vector<QString> items() {
        // Sends the signal a menu gives before it pops up, so the titles and enabled states are
        // brought up to date without showing the menu.
        emit stage->aboutToShow();
        return ShellMenus::describe(stage);
    }
    static bool contains(const std::vector<QString>& items, const char* title) {
        return std::find(items.begin(), items.end(), QString::fromUtf8(title)) != items.end();
    }
    void press(const char* title) {
        emit stage->aboutToShow();
        QAction* action = ShellMenus::find(stage, QString::fromUtf8(title));
        // An ASSERT in a helper leaves press() alone and not the test: the caller goes on after a
        // failed press, so later failures may just follow from the first.
        ASSERT_TRUE(action) << title;
        ASSERT_TRUE(action->isEnabled()) << title;
        action->trigger();
        settle();
    }

    ShellParts parts;
    QWidget owner;
    std::vector<QMenu*> menus;
    QMenu* stage = nullptr;
};

TEST_F(StageMenuTest, TheStageWindowsArePluggedInOnceWithTheStageDisplayOverTheLiveState) {
    ShellParts own;
    const auto first = addStageOutputs(own);
    // A second call must find the outputs already there and return the same object, since a second
    // controller would mean a second set of windows.
    EXPECT_EQ(addStageOutputs(own), first);
    EXPECT_EQ(own.windows.size(), 1u);
    EXPECT_EQ(own.window<StageOutputs>(), first);

    // The store has to be bound before anything is opened, as without one the windows are refused.
    own.bindStore(&store());
    first->openDsm();
    auto* view = first->window(Surface::dsm)->findChild<DsmSurfaceView*>();
    ASSERT_TRUE(view);
    // Hides the fixture's `host`: this is the live state of the outputs just added, the one their
    // DSM view reads.
    DsmHostState& host = first->host();
    host.setStageMessage("Places please");
    host.setCueLight(DsmCueLight::standby);
    // Read with no settle() in between and after the view was built, so the view has to take the
    // live values when asked and not a copy made at its creation.
    EXPECT_EQ(view->sceneInput().live.stageMessage, "Places please");
    EXPECT_EQ(view->sceneInput().live.cueLight, DsmCueLight::standby);
    settle();
    test::savePng(*first->window(Surface::dsm), "dsm-window-live");
    host.setStageMessage("");
    host.setCueLight(DsmCueLight::automatic);
    first->closeDsm();
}

// The scoreboard, its desk and the game clock window hold their views; the desk pushes the scoreboard
// through the controller and the clock's "Close Window" drops its window.
TEST_F(StageMenuTest, TheScoreboardItsDeskAndTheGameClockHoldTheirViews) {
    editOptions([](ShowOptions& o) { o.gameClockEnabled = true; });
    ShellParts own;
    const auto outputs = addStageOutputs(own);
    own.bindStore(&store());

    outputs->openScoreboardDesk();
    settle();
    auto* desk = outputs->window(Surface::scoreboardDesk)->findChild<ScoreboardDeskView*>();
    ASSERT_TRUE(desk);
    ASSERT_TRUE(desk->pushButton()->isEnabled());
    desk->pushButton()->click();
    settle();
    ASSERT_TRUE(outputs->scoreboardVisible()) << "the desk's push reaches the controller";
    EXPECT_TRUE(outputs->window(Surface::scoreboard)->findChild<ScoreboardSurfaceView*>());
    test::savePng(*outputs->window(Surface::scoreboardDesk), "scoreboard-desk-window");
    test::savePng(*outputs->window(Surface::scoreboard), "scoreboard-window");
    // The same button closes what it opened, so it must follow the scoreboard's state and not keep
    // a count of its own.
    desk->pushButton()->click();
    settle();
    EXPECT_FALSE(outputs->scoreboardVisible());

    // Needed before the window is opened, since the window is searched for this view right
    // afterwards.
    installGameClockPopoutView(); // as the program does
    outputs->openGameClockWindow();
    settle();
    auto* clock = outputs->window(Surface::gameClock)->findChild<GameClockPopoutView*>();
    ASSERT_TRUE(clock);
    test::savePng(*outputs->window(Surface::gameClock), "game-clock-window");
    QMenu* menu = clock->contextMenu(&owner);
    ASSERT_TRUE(menu);
    QAction* close = ShellMenus::find(menu, QStringLiteral("Close Window"));
    ASSERT_TRUE(close);
    // The menu was built but never popped up; triggering its action is enough. The window is
    // dropped by this, so `clock` must not be used afterwards.
    close->trigger();
    settle();
    EXPECT_FALSE(outputs->gameClockVisible());
    EXPECT_EQ(outputs->window(Surface::gameClock), nullptr);
    // The scoreboard desk is still open at this point, so the store is unbound while it and the
    // outputs both still exist.
    own.bindStore(nullptr);
}

TEST_F(StageMenuTest, EveryItemWorksPressedTwiceWithAnimationsOffAndOn) {
    editOptions([](ShowOptions& o) { o.gameClockEnabled = true; });
    using V = std::vector<QString>;
    EXPECT_EQ(items(), (V{"Push DSM", "Edit DSM\u2026", "Identify DSM", "-", "Push Scoreboard", "Scoreboard Desk\u2026",
                          "Pop Out Game Clock\u2026", "-", "Video Desk\u2026"}))
        << "with the stage windows every item is enabled";

    struct Toggle {
        Surface surface;
        const char* push;
        const char* close;
    } toggles[] = {
        {Surface::dsm, "Push DSM", "Close DSM"},
        {Surface::scoreboard, "Push Scoreboard", "Close Scoreboard"},
        {Surface::gameClock, "Pop Out Game Clock\u2026", "Close Game Clock"},
    };
    struct Opener {
        Surface surface;
        const char* title;
    } openers[] = {
        {Surface::dsmEditor, "Edit DSM\u2026"},
        {Surface::scoreboardDesk, "Scoreboard Desk\u2026"},
        {Surface::videoDesk, "Video Desk\u2026"},
    };
    // Four passes in total. The toggled windows start each pass closed and are built anew, while
    // the operator windows stay open from the first pass on, so later presses meet them already
    // visible.
    for (bool animations : {false, true}) {
        QVMotion::setAnimationsEnabled(animations);
        for (int round = 0; round < 2; ++round) {
            for (const Toggle& t : toggles) {
                press(t.push);
                EXPECT_TRUE(controller.isOpen(t.surface)) << t.push;
                EXPECT_TRUE(contains(items(), t.close)) << "the menu offers to close it";
                press(t.close);
                EXPECT_FALSE(controller.isOpen(t.surface)) << t.close;
                EXPECT_EQ(controller.window(t.surface), nullptr) << t.close;
                EXPECT_TRUE(contains(items(), t.push)) << "and to push it again";
            }
            for (const Opener& o : openers) {
                press(o.title);
                QWidget* first = controller.window(o.surface);
                press(o.title);
                EXPECT_TRUE(controller.isOpen(o.surface)) << o.title;
                EXPECT_EQ(controller.window(o.surface), first) << "one window: " << o.title;
            }
            press("Identify DSM");
            press("Identify DSM");
            // Time stands still until elapse(), so both labels are up together. The front one
            // belongs to the first press.
            ASSERT_EQ(controller.identifyPanels().size(), 2u);
            EXPECT_TRUE(onScreen(controller.identifyPanels().front(), 1)) << "the show's DSM screen";
            delays.elapse();
            EXPECT_TRUE(controller.identifyPanels().empty());
        }
        // The DSM's push closes what was pushed by the menu, as shown in the menu's title.
        press("Push DSM");
        test::savePng(*controller.window(Surface::dsm), QString("menu-dsm-animations-%1").arg(animations));
        press("Close DSM");
    }
    EXPECT_EQ(items().front(), "Push DSM");
}

} // namespace
} // namespace qv
