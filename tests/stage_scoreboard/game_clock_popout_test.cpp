// The game clock pop-out's view over a real store: its readouts and labels follow the clocks wherever they
// are started from, every button and menu item calls its clock operation, the shot clock line comes and
// goes with the option, the zero flash, Space while its window is active (and only then), and PNGs with
// animations on and off.
#include <QAction>
#include <QLabel>
#include <QMenu>

#include "StageScoreboardFixture.h"
#include "shell/MotionTestSupport.h"
#include "shell/ShowKeymap.h"
#include "shell/theme/QVButton.h"
#include "shell/top/GameClockPopOut.h"
#include "stage/gameclock/GameClockPopoutView.h"
#include "store/core/LiveSound.h"
#include "store/playback/Playback.h"
#include "support/ShowOptionsEdit.h"

namespace qv {
namespace {

// Sets the clocks and options of a real store, acts on the game clock view and checks what it
// shows. The base fixture supplies the clocks, the document, the options and the tick, click and
// settle helpers. open() builds a view over them and must run before menuTitles(), trigger() or
// gameText(), which read through the view pointer. A test then acts through a button, a menu item,
// a key or the clocks themselves, and reads back the labels and the status line. PopoutSpaceTest
// works on the real pop-out window instead, with a second window beside it to receive keys.
struct PopoutTest : test::StageScoreboardFixture {
    // Replaces the view of an earlier call, so a reference from that call is no longer valid. The
    // callback that asks the host to close is a mere counter here.
    GameClockPopoutView& open() {
        view = std::make_unique<GameClockPopoutView>(clocks(), document(), [this] { ++closeCalls; });
        view->resize(520, 280);
        view->show();
        settle();
        return *view;
    }
    // Builds a new menu at each call, so the titles are those for the clock's state at that
    // moment. The menu has no parent, which makes the unique_ptr its owner. Separators come out as
    // a bar so that a test can compare the grouping as well.
    QStringList menuTitles() {
        std::unique_ptr<QMenu> m(view->contextMenu(nullptr));
        QStringList out;
        for (QAction* a : m->actions())
            out << (a->isSeparator() ? QStringLiteral("|") : a->text());
        return out;
    }
    // Fires the first item with exactly this title. The title has to fit the clock's current
    // state: the top item is Start while the clock is held and Pause while it runs, and asking for
    // the wrong one ends in the failure below.
    void trigger(const QString& title) {
        std::unique_ptr<QMenu> m(view->contextMenu(nullptr));
        for (QAction* a : m->actions())
            if (a->text() == title) {
                a->trigger();
                // Settles while the menu is still alive, since returning deletes it together with
                // the action.
                settle();
                return;
            }
        // ADD_FAILURE marks the test as failed but lets it go on, so later expectations may fail
        // as a result of the missing item.
        ADD_FAILURE() << "no menu item " << title.toStdString();
    }
    QString gameText() { return view->gameReadout()->text(); }
    std::unique_ptr<GameClockPopoutView> view;
    int closeCalls = 0;
};

// The sizes are the design window's: at any size the window allows the whole view is laid out at its
// scale, every control whole and apart from the others, and the time fills the room the other rows leave.
TEST_F(PopoutTest, TheWholeViewScalesWithItsWindowAndNothingIsCutOrOverlaps) {
    // 754.3 seconds is 12:34.3, so the minutes take two full digits.
    enableClocks(754.3);
    open();
    const auto readoutPoints = [&] { return view->gameReadout()->labelFont().pointSizeF(); };
    // Both are filled in by the design pass of the loop and read after it. The list must keep an
    // entry equal to kDesignSize, or the closing comparisons lose their base.
    double designPoints = 0, designButton = 0;
    struct Shown {
        QSize size;
        const char* name;
    };
    for (const Shown& shown : {Shown{view->minimumSize(), "minimum"}, Shown{GameClockPopoutView::kDesignSize, "design"},
                               Shown{{1200, 700}, "large"}, Shown{{1280, 800}, "laptop"},
                               Shown{{1920, 1080}, "house"}}) {
        SCOPED_TRACE(shown.name);
        view->resize(shown.size);
        // The geometry below is read back from the widgets, so the resize has to be carried
        // through first.
        settle();
        // The smaller ratio wins, so that the layout fits both ways: at 1920 by 1080 the width
        // gives 3.69 and the height 3.86, and 3.69 is expected.
        const double scale = std::min(shown.size.width() / 520.0, shown.size.height() / 280.0);
        EXPECT_NEAR(view->layoutScale(), scale, 1e-6);
        if (shown.size == GameClockPopoutView::kDesignSize) {
            designPoints = readoutPoints();
            designButton = view->startPauseButton()->labelFont().pointSizeF();
        }
        // The order matters: the three readouts come first and the buttons start at index 3, which
        // the width check and its cast to QVButton rely on.
        std::vector<QWidget*> parts{view->stateWord(), view->gameReadout(), view->shotReadout(),
                                    view->startPauseButton(), view->resetButton()};
        for (QVButton* b : view->nudgeButtons()) parts.push_back(b);
        for (std::size_t i = 0; i < parts.size(); ++i) {
            // geometry() is in the parent's coordinates, so comparing it with the view's rect and
            // with the other parts needs them all to be direct children of the view.
            const QRect r = parts[i]->geometry();
            EXPECT_TRUE(view->rect().contains(r)) << i;
            // A control shows its whole text: none is narrower than it asks.
            if (i >= 3) {
                EXPECT_GE(r.width(), parts[i]->sizeHint().width()) << qobject_cast<QVButton*>(parts[i])->text().toStdString();
            }
            // Starting at i + 1 takes each pair once and keeps a part from being compared with
            // itself, which would count as an overlap.
            for (std::size_t j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(r.intersects(parts[j]->geometry())) << i << " lies on " << j;
        }
        EXPECT_LE(view->gameReadout()->sizeHint().width(), view->width()) << "the whole time";
        test::savePng(*view, QStringLiteral("game_clock_popout_scaled_%1_%2x%3")
                                 .arg(shown.name)
                                 .arg(shown.size.width())
                                 .arg(shown.size.height()));
    }
    // At this size the scale is 1200 / 520, about 2.31, which leaves room for the time to pass
    // twice its design size.
    view->resize(1200, 700);
    settle();
    EXPECT_GT(readoutPoints(), 2 * designPoints) << "the time grows with a large window";
    EXPECT_NEAR(view->startPauseButton()->labelFont().pointSizeF(), designButton * view->layoutScale(), 0.01)
        << "and so do its controls";
}

TEST_F(PopoutTest, LabelsFollowTheClockWhereverItIsStartedAndHeld) {
    enableClocks();
    open();
    // The first title names what a click would do, not the state the clock is in.
    const QStringList held{"Start", "Reset", "|", "+1 min", "−1 min", "+5 min", "−5 min", "|", "Close Window"};
    EXPECT_EQ(menuTitles(), held);
    EXPECT_EQ(view->stateWord()->text(), "HOLD");
    EXPECT_EQ(view->startPauseButton()->text(), "Start");
    EXPECT_EQ(gameText(), "10:00");
    // From the main window, not from this view.
    clocks().startGameClock();
    // Two seconds off ten minutes turns 10:00 into 09:58, with the leading zero kept.
    tick(2.0);
    EXPECT_EQ(view->stateWord()->text(), "RUN");
    EXPECT_EQ(view->startPauseButton()->text(), "Pause");
    EXPECT_EQ(menuTitles().front(), "Pause");
    EXPECT_EQ(gameText(), "09:58");
    clocks().pauseGameClock();
    settle();
    EXPECT_EQ(view->stateWord()->text(), "HOLD");
    EXPECT_EQ(menuTitles().front(), "Start");
    // The nudge buttons' labels carry the minus sign, not a hyphen.
    QStringList nudges;
    for (QVButton* b : view->nudgeButtons())
        nudges << b->text();
    EXPECT_EQ(nudges, QStringList({"−5m", "−1m", "+1m", "+5m"}));
}

// One view serves all the cases, so each case sets its own start and leaves the clock held for the
// next. No case ticks, so a running clock still shows the figure it was started at or nudged to.
TEST_F(PopoutTest, EveryControlCallsItsClockOperation) {
    struct Case {
        const char* name;
        double startAt; // held count-down showing this
        bool running;   // started first
        std::function<void(PopoutTest&)> press;
        const char* shows;
        bool runsAfter;
        const char* statusAfter; // null: not checked
    };
    // The widget is picked when the case runs and not when the table is built, because there is no
    // view until open() below.
    const auto button = [](auto pick) { return [pick](PopoutTest& t) { t.click(pick(*t.view)); }; };
    // The titles hold the minus sign as UTF-8 bytes, hence fromUtf8 to match the action's text.
    const auto menu = [](const char* title) { return [title](PopoutTest& t) { t.trigger(QString::fromUtf8(title)); }; };
    // The nudge buttons 0 to 3 are −5m, −1m, +1m and +5m. In the floor case 240 s less five
    // minutes would be −60 s, which has to show as 00:00.
    const std::vector<Case> cases{
        {"readout starts", 600, false, button([](auto& v) { return v.gameReadout(); }), "10:00", true,
         "Game clock · run"},
        {"readout holds", 600, true, button([](auto& v) { return v.gameReadout(); }), "10:00", false,
         "Game clock · hold"},
        {"button starts", 600, false, button([](auto& v) { return v.startPauseButton(); }), "10:00", true, nullptr},
        {"menu holds", 600, true, menu("Pause"), "10:00", false, "Game clock · hold"},
        {"−5m floors at zero", 240, false, button([](auto& v) { return v.nudgeButtons()[0]; }), "00:00", false,
         nullptr},
        {"−1m", 600, false, button([](auto& v) { return v.nudgeButtons()[1]; }), "09:00", false, nullptr},
        {"+1m", 600, false, button([](auto& v) { return v.nudgeButtons()[2]; }), "11:00", false, nullptr},
        {"+5m", 600, false, button([](auto& v) { return v.nudgeButtons()[3]; }), "15:00", false, nullptr},
        {"menu +1 min", 600, false, menu("+1 min"), "11:00", false, nullptr},
        {"menu −1 min", 600, false, menu("−1 min"), "09:00", false, nullptr},
        {"menu +5 min", 600, false, menu("+5 min"), "15:00", false, nullptr},
        {"menu −5 min", 600, false, menu("−5 min"), "05:00", false, nullptr},
        {"+1m while running keeps it running", 600, true, button([](auto& v) { return v.nudgeButtons()[2]; }), "11:00",
         true, nullptr},
    };
    open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sets the count-down afresh, which undoes the nudge of the case before: from the 09:00
        // left by −1m, the next +1m would give 10:00 and not 11:00.
        enableClocks(c.startAt);
        if (c.running) clocks().startGameClock();
        settle();
        c.press(*this);
        EXPECT_EQ(gameText(), c.shows);
        EXPECT_EQ(clocks().gameClock().running(), c.runsAfter);
        if (c.statusAfter) {
            EXPECT_EQ(status(), c.statusAfter);
        }
        clocks().pauseGameClock();
    }
    // Reads what the last case left: 600 s plus one minute is 660. A case added after it changes
    // the figure expected here.
    EXPECT_EQ(options().gameClockDurationSec, 660) << "a count-down's nudge moves the configured length too";
}

TEST_F(PopoutTest, ResetStopsARunningCountUpAtZeroAndSaysSo) {
    // Counting up for 65 s stays well short of the 600 s length, so it is the reset that stops the
    // clock.
    enableClocks(600, GameClockDirection::countUp);
    open();
    // The first round uses the buttons and the second the menu. The second also proves the first
    // reset, since 65 s counted from anything but zero would not read 01:05.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        round == 0 ? click(view->startPauseButton()) : trigger("Start");
        tick(65.0);
        EXPECT_EQ(gameText(), "01:05");
        round == 0 ? click(view->resetButton()) : trigger("Reset");
        EXPECT_FALSE(clocks().gameClock().running());
        EXPECT_EQ(gameText(), "00:00");
        EXPECT_EQ(status(), "Game clock · reset");
    }
}

TEST_F(PopoutTest, ADisabledClockShowsADashAndDoesNotStart) {
    enableClocks();
    editOptions([](ShowOptions& o) { o.gameClockEnabled = false; });
    open();
    EXPECT_EQ(gameText(), "—");
    EXPECT_EQ(view->stateWord()->text(), "HOLD");
    // The click leaves the clock off. The scoreboard desk's clock button differs: it switches a
    // disabled clock on and starts it.
    click(view->startPauseButton());
    EXPECT_FALSE(clocks().gameClock().running());
    EXPECT_EQ(gameText(), "—");
}

TEST_F(PopoutTest, TheShotClockLineFollowsTheOptionAndRunsOnAClick) {
    enableClocks();
    editOptions([](ShowOptions& o) { o.shotClockEnabled = false; });
    open();
    // isVisible() is false for every child of a window that is not shown, so this says something
    // about the option just because open() has shown the view.
    EXPECT_FALSE(view->shotReadout()->isVisible());
    test::editShowOptions(document(), [](ShowOptions& o) { o.shotClockEnabled = true; });
    settle();
    // Fatal on failure, because the clicks below need the readout on screen.
    ASSERT_TRUE(view->shotReadout()->isVisible()) << "without reopening the window";
    EXPECT_EQ(view->shotReadout()->text(), "24");
    click(view->shotReadout());
    EXPECT_TRUE(clocks().shotClock().running());
    EXPECT_EQ(status(), "Shot clock · run");
    // 24 less 15.5 is 8.5: the readout now carries tenths, where the full 24 had none.
    tick(15.5);
    EXPECT_EQ(view->shotReadout()->text(), "8.5");
    click(view->shotReadout());
    EXPECT_FALSE(clocks().shotClock().running());
    EXPECT_EQ(status(), "Shot clock · hold");
}

TEST_F(PopoutTest, TheZeroFlashTurnsTheTimeRedForItsMoment) {
    // With a two second clock, 2.1 s of ticking goes past zero, and the further 1.3 s ends 1.4 s
    // after zero, by when the flash must be over.
    enableClocks(2);
    editOptions([](ShowOptions& o) { o.gameClockFlashOnZero = true; });
    open();
    // Taken before the start, as the resting colour that the flash has to leave and come back to.
    const QColor teal = view->gameReadout()->look().foreground;
    clocks().startGameClock();
    tick(2.1);
    EXPECT_EQ(status(), "Game clock · zero");
    EXPECT_EQ(gameText(), "00:00");
    EXPECT_NE(view->gameReadout()->look().foreground, teal);
    EXPECT_EQ(view->gameReadout()->look().foreground, QColor(224, 69, 69));
    test::savePng(*view, "game_clock_popout_zero_flash");
    tick(1.3);
    EXPECT_EQ(view->gameReadout()->look().foreground, teal);
}

TEST_F(PopoutTest, CloseWindowAsksItsHost) {
    enableClocks();
    open();
    trigger("Close Window");
    EXPECT_EQ(closeCalls, 1);
}

/// The pop-out as the hero menu and the settings open it, with the show keyboard in place.
struct PopoutSpaceTest : PopoutTest {
    PopoutSpaceTest() {
        installGameClockPopoutView();
        // Clears a keymap that may still be installed, so that the next line ties a new one to
        // this fixture's playback and shell.
        ShowKeymap::uninstallForTesting();
        ShowKeymap::install(store().playback(), store().shell());
        // Gives the show's Space an effect that can be seen, the Paused status, so a test can tell
        // who took the key.
        store().playback().modes().setSpaceBarAction(SpaceBarAction::pause);
        mainWindow.resize(400, 300);
        mainWindow.show();
    }
    // Runs before the base fixture and its store are destroyed. The pop-out and the keymap were
    // both given parts of that store, so they have to be closed and removed here.
    ~PopoutSpaceTest() override {
        popOut().close();
        settle();
        ShowKeymap::uninstallForTesting();
    }
    // Asked for anew at each use: the tests count on getting the same pop-out back, as when one
    // call opens it and the next asks whether it is visible.
    GameClockPopOut& popOut() { return GameClockPopOut::of(clocks(), document(), store().playback(), store().shell()); }
    // Waits until the window is reported active, because who gets Space depends on it. A failed
    // assertion returns from this helper alone, and the calling test goes on.
    void activate(QWidget* w) {
        w->activateWindow();
        QApplication::setActiveWindow(w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    QWidget mainWindow;
};

TEST_F(PopoutSpaceTest, SpaceRunsAndHoldsTheClockOnlyWhileThePopOutIsActive) {
    enableClocks();
    popOut().open();
    settle();
    ASSERT_TRUE(popOut().visible());
    QWidget* window = popOut().window();
    auto* content = window->findChild<GameClockPopoutView*>();
    ASSERT_NE(content, nullptr) << "the pop-out shows the stage folder's view";
    EXPECT_EQ(window->windowTitle(), "Quorvales · Game Clock");
    activate(window);
    // The second round shows that Space starts the clock again after holding it.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        QTest::keyClick(window, Qt::Key_Space);
        settle();
        EXPECT_TRUE(clocks().gameClock().running());
        EXPECT_EQ(content->startPauseButton()->text(), "Pause");
        QTest::keyClick(window, Qt::Key_Space);
        settle();
        EXPECT_FALSE(clocks().gameClock().running());
        EXPECT_EQ(status(), "Game clock · hold");
    }
    EXPECT_FALSE(store().live().isPaused()) << "the show's Space did nothing meanwhile";
    activate(&mainWindow);
    QTest::keyClick(&mainWindow, Qt::Key_Space);
    settle();
    EXPECT_FALSE(clocks().gameClock().running()) << "another window's Space is the show's";
    EXPECT_EQ(status(), "Paused");

    // The view's "Close Window" closes the pop-out it sits in.
    std::unique_ptr<QMenu> menu(content->contextMenu(nullptr));
    // Close Window is the last item. The menu has no parent, so it does not depend on the view
    // that the close may take away.
    menu->actions().back()->trigger();
    settle();
    EXPECT_FALSE(popOut().visible());
    EXPECT_EQ(status(), "Game clock pop-out closed");
}

TEST_F(PopoutSpaceTest, RendersThePopOutWithAnimationsOnAndOff) {
    enableClocks(754.3);
    editOptions([](ShowOptions& o) { o.gameClockStyle = GameClockDisplayStyle::mmSs; });
    popOut().open();
    settle();
    QWidget* window = popOut().window();
    auto* content = window->findChild<GameClockPopoutView*>();
    ASSERT_NE(content, nullptr);
    for (bool animations : {true, false}) {
        SCOPED_TRACE(animations);
        // Motion is on for as long as this object lives. In the second pass the pointer is null
        // and motion stays off.
        std::unique_ptr<test::MotionOn> motion = animations ? std::make_unique<test::MotionOn>() : nullptr;
        // Starts and holds the clock twice, so it ends held, with two minutes added by the two +1m
        // clicks. The click on the readout below therefore starts it.
        for (int i = 0; i < 2; ++i) {
            click(content->startPauseButton());
            click(content->nudgeButtons()[2]);
        }
        click(content->gameReadout());
        click(content->shotReadout());
        tick(3.6);
        // Brings the animations to their end, so that the picture is not a frame in between.
        if (motion) test::runToEnd(*window);
        const QString suffix = animations ? "_animations_on" : "_animations_off";
        const QImage image = test::savePng(*window, "game_clock_popout" + suffix);
        int teal = 0;
        // Counts pixels with much green and little red. White has its red at 255 and the zero
        // flash is 224, 69, 69, so neither is counted.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (const QColor c(image.pixel(x, y)); c.green() > 150 && c.red() < 120) ++teal;
        EXPECT_GT(teal, 500) << "the big figures in the game clock's colour";
        // Holds both clocks again; if they were left running, the clicks of the second pass would
        // hold them where they are meant to start them.
        click(content->gameReadout());
        click(content->shotReadout());
    }
    // The narrowest window still shows the whole time, above the shot clock and the buttons.
    window->resize(360, 200);
    settle();
    test::savePng(*window, "game_clock_popout_smallest");
    const QRect game = content->gameReadout()->geometry();
    // At 360 by 200 the width sets the scale, 360 / 520 or about 0.69 against 0.71 for the height,
    // so the time is tightest across.
    EXPECT_LE(content->gameReadout()->sizeHint().width(), content->width());
    EXPECT_GE(game.top(), content->stateWord()->geometry().bottom());
    EXPECT_LE(game.bottom(), content->shotReadout()->geometry().top());
    EXPECT_LE(content->shotReadout()->geometry().bottom(), content->startPauseButton()->geometry().top());
}

} // namespace
} // namespace qv
