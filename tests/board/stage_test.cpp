// The centre stage and its stage hero: the hero height drags, collapses and persists; the hero shows the
// pad it names and opens that pad's studio; the board's pieces render together in the main window.
#include <QLabel>
#include <QSlider>

#include "BoardTestSupport.h"
#include "board/BoardParts.h"
#include "board/grid/PadGridView.h"
#include "board/modes/ModeStrip.h"
#include "board/stage/CenterStage.h"
#include "board/stage/HeroClockCells.h"
#include "board/stage/StageHero.h"
#include "engine/AudioEngine.h"
#include "engine/views/RealWaveformView.h"
#include "platform/settings/SettingsStore.h"
#include "shell/InterfaceFrames.h"
#include "shell/ShellRoot.h"
#include "shell/SizeDragHandle.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/theme/QVMotion.h"
#include "shell/top/GameClockPopOut.h"
#include "shell/widgets/LadderMeters.h"
#include "stage/gameclock/GameClockPopoutView.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"
#include "support/BoardViews.h"
#include "support/ShowOptionsEdit.h"

namespace qv {
namespace {

// Builds the hero or the whole centre stage on the fixture's store, acts on it through widgets,
// menus or the store, and checks that the other side followed. Time is the test's own: the rig's
// clock is advanced by hand and an interface frame is then delivered, after which labels and
// clocks can be read. A drag is split into a press with moves and a separate release, so the state
// in between can be examined. The clock tests extend the same fixture with a known game clock and
// shot clock.
struct StageTest : test::BoardFixture {
    // Presses at the handle's centre and moves dy in four equal steps, leaving the button down: 30
    // gives 7.5, 15, 22.5 and 30. Call release, or hide the handle, to end the drag.
    void drag(QWidget* handle, int dy) {
        const QPoint at = handle->rect().center();
        // The handle moves with the hero: the pointer's path is fixed on the screen.
        const QPointF start = handle->mapToGlobal(QPointF(at));
        QTest::mousePress(handle, Qt::LeftButton, {}, at);
        for (int step = 1; step <= 4; ++step) {
            const QPointF global = start + QPointF(0, dy * step / 4.0);
            // The local point is worked out again at every step, since the handle has moved under
            // the pointer since the last one. Global and local positions go in together, so the
            // widget sees one consistent path. A move names no button of its own; the held one is
            // in the buttons argument.
            QMouseEvent move(QEvent::MouseMove, handle->mapFromGlobal(global), global, Qt::NoButton, Qt::LeftButton,
                             {});
            QCoreApplication::sendEvent(handle, &move);
        }
    }
    void release(QWidget* handle) { QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->rect().center()); }
    // The caller owns the menu; the tests put it straight into a unique_ptr. Its items depend on
    // the clock's state when it is built, so a new one is made for each look.
    QMenu* clockMenu() {
        return gameClockContextMenu(store().clocks(), store().document(), store().playback(), store().shell());
    }
    GameClockPopOut& clockPopOut() {
        return GameClockPopOut::of(store().clocks(), store().document(), store().playback(), store().shell());
    }
};

TEST_F(StageTest, TheHeroCollapsesBelow42AndItsHeightDragsAndPersists) {
    // The empty factory leaves the stage without a pad grid of its own kind; this test needs only
    // the hero and its handle.
    CenterStage stage(store().view(), store().document(), store().playback(), store().clocks(), store().shell(),
                      store().media(), store(), {});
    stage.resize(1000, 700);
    stage.show();
    // The two sides of the limit: 41 collapses the hero and 42 does not.
    store().view().setBoardHeroHeight(41);
    EXPECT_TRUE(stage.hero()->collapsed());
    store().view().setBoardHeroHeight(42);
    EXPECT_FALSE(stage.hero()->collapsed());
    EXPECT_EQ(stage.hero()->height(), 42);

    // From 42 the pointer goes 30 down, so the live height is 72 while the stored one stays at 42.
    // Only the release copies it to the store and from there to the settings.
    drag(stage.heroHandle(), 30);
    EXPECT_TRUE(store().view().layoutDragging());
    EXPECT_TRUE(store().engine().suppressUIPublish()) << "meters pause while the divider moves";
    // The live height is optional and set only during a drag, so it is checked before it is read.
    ASSERT_TRUE(stage.liveHeroHeight());
    EXPECT_EQ(*stage.liveHeroHeight(), 72);
    EXPECT_EQ(store().view().boardHeroHeight(), 42) << "the store is not touched while the pointer moves";
    EXPECT_EQ(stage.hero()->height(), 72);
    release(stage.heroHandle());
    EXPECT_FALSE(store().view().layoutDragging());
    EXPECT_FALSE(store().engine().suppressUIPublish());
    EXPECT_EQ(store().view().boardHeroHeight(), 72);
    EXPECT_FALSE(stage.liveHeroHeight());
    EXPECT_EQ(SettingsStore::standard().doubleValue("qv.ui.board.heroH"), 72.0);

    // 72 + 500 is far over the range, and the height stops at 140. From there 500 up would go
    // below zero, and it stops at 28. That is under 42, so the hero collapses while still being
    // dragged.
    drag(stage.heroHandle(), 500);
    EXPECT_EQ(*stage.liveHeroHeight(), 140);
    release(stage.heroHandle());
    drag(stage.heroHandle(), -500);
    EXPECT_EQ(*stage.liveHeroHeight(), 28);
    EXPECT_TRUE(stage.hero()->collapsed());
    // A hide ends the drag too: the meters never stay paused.
    stage.heroHandle()->hide();
    EXPECT_FALSE(store().view().layoutDragging());
    // The hide keeps the drag's last height, 28, just as a release would; it does not fall back to
    // the 140 stored before.
    EXPECT_EQ(store().view().boardHeroHeight(), 28);
}

TEST_F(StageTest, ViewChromeFlagsRemoveThePiecesAndTheOthersMoveUp) {
    CenterStage stage(store().view(), store().document(), store().playback(), store().clocks(), store().shell(),
                      store().media(), store(), [](QWidget* parent) { return new QWidget(parent); });
    stage.resize(1000, 700);
    stage.show();
    // Read while all pieces are shown, as the mark the grid has to rise above.
    const int gridTop = stage.grid()->y();
    // A copy is changed and handed back whole. It is used again below, so the hero is still hidden
    // when the strip and the grid go too.
    ViewChrome vc = store().view().viewChrome();
    vc.showStageHero = false;
    store().view().setViewChrome(vc);
    EXPECT_FALSE(stage.hero()->isVisible());
    EXPECT_FALSE(stage.heroHandle()->isVisible());
    // With the hero and its handle gone, the strip takes the very top of the stage.
    EXPECT_EQ(stage.modeStrip()->y(), 0);
    EXPECT_LT(stage.grid()->y(), gridTop);
    vc.showModeStrip = vc.showBoardGrid = false;
    store().view().setViewChrome(vc);
    EXPECT_FALSE(stage.modeStrip()->isVisible());
    EXPECT_FALSE(stage.grid()->isVisible());
}

TEST_F(StageTest, TheGridIsMadeAfreshForEachPage) {
    int made = 0;
    // The factory counts its calls and returns a plain widget, so the number of grids made can be
    // read without any pads.
    CenterStage stage(store().view(), store().document(), store().playback(), store().clocks(), store().shell(),
                      store().media(), store(), [&](QWidget* parent) {
                          ++made;
                          return new QWidget(parent);
                      });
    stage.show();
    EXPECT_EQ(made, 1);
    // An empty edit still goes through the document's edit path but leaves the page's id as it
    // was, so the grid has to stay.
    store().document().editShow([](ShowSet&) {});
    EXPECT_EQ(made, 1) << "same page, same grid";
    ASSERT_GE(store().document().show().groups[0].pages.size(), 1u);
    // A page is known by its id, not by its position: the same first page with a new id counts as
    // another page and gets a new grid.
    store().document().editShow([](ShowSet& s) { s.groups[0].pages[0].id = Uuid::random(); });
    EXPECT_EQ(made, 2);
}

TEST_F(StageTest, TheHeroShowsTheSoundingPadAndOpensThatPadsStudio) {
    StageHero hero(store().playback(), store().clocks(), store().view(), store().document(), store().shell(),
                   store().media(), store());
    hero.resize(1100, 86);
    hero.show();
    const auto pads = padsWithAudio();
    // One pad is selected and another is fired, so that the checks below can tell which of the two
    // the hero follows.
    store().playback().setSelectedButtonId(pads[1].id);
    fireUntilSounding(pads[0]);
    // Delivers an interface frame by hand, so that the title, waveform and counter show the
    // sounding pad before they are read.
    InterfaceFrames::of(store()).tick();
    EXPECT_EQ(hero.titleLabel()->text().toStdString(), store().playback().nowPlaying().nowPlayingTitle());
    ASSERT_EQ(hero.wavePadId(), pads[0].id) << "the sounding pad, not the selected one";
    EXPECT_NE(hero.counter(1)->text(), "");
    // The double click has to open the studio for the pad in the waveform, which is the sounding
    // one; the selection still points at the other.
    QTest::mouseDClick(hero.waveform(), Qt::LeftButton, {}, hero.waveform()->rect().center());
    ASSERT_TRUE(store().shell().waveformStudioButton());
    EXPECT_EQ(store().shell().waveformStudioButton()->id, pads[0].id);
    EXPECT_TRUE(store().shell().isShown(ShellState::Sheet::showWaveformStudio));

    // 80.5 percent has to read 80%, not 81%.
    store().playback().modes().setMasterVolume(0.805f);
    EXPECT_EQ(hero.masterPercent()->text(), "80%");
    // The slider counts in thousandths, so 500 is a volume of 0.5. Together with the lines above,
    // this checks both directions between the store and the hero.
    hero.masterSlider()->setValue(500);
    EXPECT_FLOAT_EQ(store().playback().modes().masterVolume(), 0.5f);
    test::savePng(hero, "stage_hero_playing");

    // Set on the hero directly, since no stage is there to collapse it from the stored height.
    hero.setCollapsed(true);
    EXPECT_TRUE(hero.collapsedStrip()->isVisible());
    EXPECT_FALSE(hero.waveform()->isVisible());
    EXPECT_FALSE(hero.collapsedGameClock()->isVisible()) << "the game clock is off in the demo show";
    hero.resize(1100, 36);
    test::savePng(hero, "stage_hero_collapsed");
}

TEST_F(StageTest, NothingPlayingShowsDashesAndZeroClocks) {
    StageHero hero(store().playback(), store().clocks(), store().view(), store().document(), store().shell(),
                   store().media(), store());
    hero.show();
    store().playback().setSelectedButtonId(std::nullopt);
    // Clearing the selection is not enough: a pad with a file could still be named as the next
    // one. Without files on the page, both labels have only the dash to show.
    store().document().editShow([](ShowSet& s) {
        for (auto& b : s.groups[0].pages[0].buttons)
            b.filePath.reset();
    });
    InterfaceFrames::of(store()).tick();
    EXPECT_EQ(hero.titleLabel()->text(), "—");
    EXPECT_EQ(hero.nextLabel()->text(), "Next  —");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(hero.counter(i)->text(), "00:00");
    EXPECT_FALSE(hero.wavePadId());
    // With no pad shown, the call leaves a message for the user in the status line.
    hero.openShownPadStudio();
    EXPECT_EQ(store().shell().statusMessage(), "Select a pad with audio first");
}

/// The hero's meter is the shared 20-segment ladder with clip lamps, silent until a pad sounds.
void checkHeroMeter(StageTest& t, bool animated) {
    // Set before the hero is built, so that its meter lives under the one setting from its first
    // frame.
    QVMotion::setAnimationsEnabled(animated);
    StageHero hero(t.store().playback(), t.store().clocks(), t.store().view(), t.store().document(), t.store().shell(),
                   t.store().media(), t.store());
    hero.resize(1100, 86);
    hero.show();
    LiveEngineLadderMeters* meters = hero.meters();
    ASSERT_TRUE(meters);
    EXPECT_EQ(meters->segments(), 20);
    EXPECT_EQ(meters->size(), QSize(40, 52));
    // Levels are not negative, so a sum of exactly 0 means that both channels are silent.
    EXPECT_EQ(meters->levelL() + meters->levelR(), 0.0f) << "silent before anything plays";

    t.fireUntilSounding(t.padsWithAudio()[0]);
    // The order matters: the rig plays 0.2 seconds of the pad, the engine hands on the levels it
    // measured, and the event loop brings them to the meter. Read any earlier, the meter could
    // still be at 0.
    t.rig.advance(0.2);
    t.store().engine().flushMeters();
    QApplication::processEvents();
    EXPECT_GT(meters->levelL() + meters->levelR(), 0.0f);
    test::savePng(hero, animated ? "stage_hero_meter_animated" : "stage_hero_meter");

    // A held peak over the clip threshold lights the lamp above its own column only.
    meters->setLevels(0.5f, 0.5f, 0.95f, 0.2f);
    const QImage face = meters->grab().toImage();
    // The meter is 52 units high, so this is the second unit from the top, in image pixels: 2 at a
    // pixel ratio of 1, and 4 at a ratio of 2, where the image is 104 high. A quarter and three
    // quarters of the width fall in the left and the right column.
    const int lampY = 2 * face.height() / 52;
    EXPECT_EQ(face.pixelColor(face.width() / 4, lampY), QColor(255, 26, 26)) << "left lamp lit";
    EXPECT_NE(face.pixelColor(3 * face.width() / 4, lampY), QColor(255, 26, 26)) << "right lamp dark";

    // At full level every segment lights, and the ladder still ends above the L and R letters.
    meters->setLevels(1, 1, 1, 1);
    const QImage full = meters->grab().toImage();
    // Segments count from 0, so 19 is the last of the 20. Its colour is sought below, down a line
    // through the left column.
    const QColor green = InstrumentLadderMeters::segColor(19);
    // Turns widget units into image pixels, so that the points below stay in place on a
    // high-density display.
    const int dpr = int(full.devicePixelRatio());
    // Beside the letter, at the ladder's bottom edge, the background shows as in the gap between columns.
    EXPECT_EQ(full.pixelColor(dpr, full.height() - 2 * dpr), full.pixelColor(19 * dpr, full.height() - 2 * dpr));
    // Counts the rows in which the line at an eighth of the width, 5 of 40 units, has exactly that
    // colour. One is enough to show the segment lit, whatever its height.
    int greenRows = 0;
    for (int y = 0; y < full.height(); ++y)
        greenRows += full.pixelColor(full.width() / 8, y) == green ? 1 : 0;
    EXPECT_GT(greenRows, 0);
    test::savePng(*meters, animated ? "stage_hero_meter_full_animated" : "stage_hero_meter_full");
    // The switch is one setting for the whole program, so it is turned off again for the tests
    // that follow.
    QVMotion::setAnimationsEnabled(false);
}

TEST_F(StageTest, TheHerosMeterIsTheSharedLadderWithAnimationsOn) { checkHeroMeter(*this, true); }

TEST_F(StageTest, TheHerosMeterIsTheSharedLadderWithAnimationsOff) { checkHeroMeter(*this, false); }

TEST_F(StageTest, ClockCellsShowWhileEnabledAndTheGameClockMenuHidesItsCell) {
    StageHero hero(store().playback(), store().clocks(), store().view(), store().document(), store().shell(),
                   store().media(), store());
    hero.resize(1200, 86);
    hero.show();
    EXPECT_FALSE(hero.gameCell()->isVisible()) << "clocks are off in the demo show";
    EXPECT_FALSE(hero.shotCell()->isVisible());
    // The options are copied, changed and put back whole, so the show's other options keep their
    // values.
    ShowOptions options = store().document().showOptions();
    options.gameClockEnabled = options.shotClockEnabled = true;
    test::seedShowOptions(store().document(), options);
    EXPECT_TRUE(hero.gameCell()->isVisible());
    EXPECT_TRUE(hero.shotCell()->isVisible());
    EXPECT_EQ(hero.gameCell()->stateWord()->text(), "HOLD");
    EXPECT_EQ(hero.gameCell()->time()->text().toStdString(), store().clocks().gameClockDisplay());
    EXPECT_EQ(hero.shotCell()->time()->text().toStdString(), store().clocks().shotClock().formatTenths());
    settle();
    test::savePng(hero, "stage_hero_clocks");

    // Without the now-playing column the first block holds only the clocks.
    ViewChrome vc = store().view().viewChrome();
    vc.showHeroNowPlaying = false;
    store().view().setViewChrome(vc);
    // The block stays because the clocks are in it too; hiding it together with the column would
    // take them away.
    EXPECT_TRUE(hero.nowBlock()->isVisible());
    EXPECT_FALSE(hero.nowColumn()->isVisible());

    std::unique_ptr<QMenu> menu(clockMenu());
    EXPECT_EQ(texts(menu.get()), QStringList({"Start", "Reset", "—", "+1 min", "−1 min", "+5 min", "−5 min", "+10 s",
                                              "−10 s", "—", "Pop Out Game Clock…", "Hide from Stage Hero"}));
    for (QAction* a : menu->actions())
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    // Only the game clock's cell goes. The shot clock stays, and the collapsed strip below obeys
    // the same choice until the store turns it back on.
    action(menu.get(), "Hide from Stage Hero")->trigger();
    EXPECT_FALSE(hero.gameCell()->isVisible());
    EXPECT_TRUE(hero.shotCell()->isVisible());
    hero.setCollapsed(true);
    EXPECT_FALSE(hero.collapsedGameClock()->isVisible());
    store().clocks().setHeroGameClockVisible(true);
    EXPECT_TRUE(hero.collapsedGameClock()->isVisible());
}

// Adds a pair of clocks with known durations and a way to let time pass, so that every expected
// reading can be worked out from the start values.
struct ClockCellTest : StageTest {
    ClockCellTest() { installGameClockPopoutView(); } // the pop-out's content, as the program gives it
    /// A ten-minute game clock counting down and a 24-second shot clock, both in the hero.
    void enableClocks() {
        ShowOptions options = store().document().showOptions();
        options.gameClockEnabled = options.shotClockEnabled = true;
        options.gameClockDirection = GameClockDirection::countDown;
        options.gameClockDurationSec = 600;
        options.shotClockDurationSec = 24;
        test::seedShowOptions(store().document(), options);
        // Both clocks are reset after the options are in place, so that they start from the new
        // durations: 10:00 for the game clock and 24 for the shot clock.
        store().clocks().stopGameClock(true);
        store().clocks().resetShotClock(Clocks::ShotClockResetMode::fullReset);
    }
    /// Runs the store's clock and delivers the interface frame that follows.
    void run(double seconds) {
        // First the time moves, then pending events are handled, and last the frame lets the cells
        // read the clock. With 0 seconds it delivers a frame and no time passes.
        rig.clock->advance(seconds);
        settle();
        InterfaceFrames::of(store()).tick();
    }
    QString gameTime(StageHero& hero) { return hero.gameCell()->time()->text(); }
};

TEST_F(ClockCellTest, ClickingTheGameClocksTimeStartsAndHoldsTheStoresClockAndTheCellFollowsItsTicks) {
    enableClocks();
    StageHero hero(store().playback(), store().clocks(), store().view(), store().document(), store().shell(),
                   store().media(), store());
    hero.resize(1200, 86);
    hero.show();
    EXPECT_EQ(gameTime(hero), "10:00");
    click(hero.gameCell()->time());
    EXPECT_TRUE(store().clocks().gameClock().running());
    EXPECT_EQ(store().shell().statusMessage(), "Game clock · run");
    EXPECT_EQ(hero.gameCell()->stateWord()->text(), "RUN");
    // The word's colour is checked as well as its text, because running and held are told apart by
    // both.
    EXPECT_EQ(hero.gameCell()->stateWord()->palette().color(QPalette::WindowText), QVChrome::play);

    // 600 - 3 = 597 seconds, which is 09:57. The hold below has to keep exactly this reading
    // through another five seconds.
    run(3.0);
    EXPECT_EQ(gameTime(hero), "09:57") << "the cell shows the running clock on the next frame";
    click(hero.gameCell()->time());
    EXPECT_FALSE(store().clocks().gameClock().running());
    EXPECT_EQ(hero.gameCell()->stateWord()->text(), "HOLD");
    EXPECT_EQ(hero.gameCell()->stateWord()->palette().color(QPalette::WindowText), QVChrome::muted);
    run(5.0);
    EXPECT_EQ(gameTime(hero), "09:57") << "a held clock stands still";

    // The collapsed strip's time runs the same start/pause.
    hero.setCollapsed(true);
    // A frame without any time, and then the pending events, so the newly shown strip is up to
    // date and laid out before it is clicked.
    run(0);
    QApplication::processEvents();
    click(hero.collapsedGameClock());
    EXPECT_TRUE(store().clocks().gameClock().running());
    // The strip goes on from the held 597 seconds: two more make 595, or 09:55.
    run(2.0);
    EXPECT_EQ(hero.collapsedGameClock()->text(), "09:55");
    click(hero.collapsedGameClock());
    EXPECT_FALSE(store().clocks().gameClock().running());
}

TEST_F(ClockCellTest, TheGameClocksMenuResetsNudgesAndNeverGoesBelowZero) {
    enableClocks();
    StageHero hero(store().playback(), store().clocks(), store().view(), store().document(), store().shell(),
                   store().media(), store());
    hero.show();
    // Builds a fresh menu, triggers one item and handles what follows. The menu lives until the
    // lambda ends, so the action is not freed while it runs.
    const auto choose = [&](const QString& title) {
        std::unique_ptr<QMenu> menu(clockMenu());
        QAction* a = action(menu.get(), title);
        ASSERT_NE(a, nullptr) << title.toStdString();
        a->trigger();
        settle();
    };
    // Nudges from 10:00, each seen in the cell at once.
    const std::pair<QString, QString> nudges[] = {{"+1 min", "11:00"}, {"−5 min", "06:00"}, {"+5 min", "11:00"},
                                                  {"−1 min", "10:00"}, {"+10 s", "10:10"},  {"−10 s", "10:00"}};
    // Each nudge starts from the result of the one before, so the order of the table matters:
    // 10:00, 11:00, 06:00, 11:00, 10:00, 10:10 and back to 10:00.
    for (const auto& [title, shown] : nudges) {
        choose(title);
        EXPECT_EQ(gameTime(hero), shown) << title.toStdString();
    }
    EXPECT_TRUE(store().document().isDirty()) << "a nudge is a change of the show's clock";

    choose("Start");
    // 600 - 570 leaves 30 seconds on a clock that is still running.
    run(570.0);
    EXPECT_EQ(gameTime(hero), "00:30");
    {
        std::unique_ptr<QMenu> menu(clockMenu());
        EXPECT_EQ(menu->actions().front()->text(), "Pause") << "the first item follows the running clock";
    }
    // Chosen while the clock runs: the reset has to stop it as well as restore the time.
    choose("Reset");
    EXPECT_FALSE(store().clocks().gameClock().running());
    EXPECT_EQ(gameTime(hero), "10:00") << "the full configured duration again";
    EXPECT_EQ(store().shell().statusMessage(), "Game clock · reset");

    choose("Start");
    run(570.0);
    // Again at 30 seconds, so a minute less would be -30; the clock stops at 0 instead.
    choose("−1 min");
    EXPECT_EQ(gameTime(hero), "00:00") << "30 seconds less a minute is zero, not below";
    EXPECT_GE(store().clocks().gameClock().displaySeconds(), 0.0);
}

TEST_F(ClockCellTest, TheShotClockCellStartsAndPausesAndTurnsRedAtFiveSeconds) {
    enableClocks();
    StageHero hero(store().playback(), store().clocks(), store().view(), store().document(), store().shell(),
                   store().media(), store());
    hero.show();
    QVButton* time = hero.shotCell()->time();
    EXPECT_EQ(time->text(), "24");
    EXPECT_EQ(time->look().foreground, QVChrome::warn);
    click(time);
    EXPECT_TRUE(store().clocks().shotClock().running());
    EXPECT_EQ(store().shell().statusMessage(), "Shot clock · run");
    // 24 - 11.3 = 12.7, shown as 12: rounding would give 13 and show a second more than is left.
    run(11.3);
    EXPECT_EQ(time->text(), "12") << "whole seconds from ten up, truncated";
    // 12.7 - 7.6 = 5.1. Below ten the tenths appear, and the colour is still the ordinary one just
    // above the limit.
    run(7.6);
    EXPECT_EQ(time->text(), "5.1");
    EXPECT_EQ(time->look().foreground, QVChrome::warn);
    // One tenth more reaches 5.0, which already counts as the last stretch: the limit itself is
    // included.
    run(0.1);
    EXPECT_EQ(time->text(), "5.0");
    EXPECT_EQ(time->look().foreground, QVChrome::danger);
    click(time);
    EXPECT_FALSE(store().clocks().shotClock().running());
    EXPECT_EQ(store().shell().statusMessage(), "Shot clock · hold");
    run(2.0);
    EXPECT_EQ(time->text(), "5.0");
    test::savePng(hero, "stage_hero_clocks_running");
}

TEST_F(ClockCellTest, TheMenuPopsTheGameClockOutAndClosesItAgain) {
    StageHero hero(store().playback(), store().clocks(), store().view(), store().document(), store().shell(),
                   store().media(), store());
    hero.show();
    {
        // The inner block frees the menu before the next one is built, after the clocks have been
        // enabled.
        std::unique_ptr<QMenu> menu(clockMenu());
        action(menu.get(), "Pop Out Game Clock…")->trigger();
    }
    EXPECT_EQ(store().shell().statusMessage(), "Enable game clock in Settings → Clocks first");
    // With the game clock off, the item can still be chosen, but it only explains itself in the
    // status line; no window opens.
    EXPECT_FALSE(clockPopOut().visible());

    enableClocks();
    {
        std::unique_ptr<QMenu> menu(clockMenu());
        action(menu.get(), "Pop Out Game Clock…")->trigger();
    }
    GameClockPopOut& popOut = clockPopOut();
    ASSERT_TRUE(popOut.visible());
    EXPECT_TRUE(popOut.window()->isWindow());
    EXPECT_EQ(store().shell().statusMessage(), "Game clock pop-out open");
    // The clock is started from the hero while the window is open, so the picture shows the
    // pop-out with a running clock.
    click(hero.gameCell()->time());
    run(1.0);
    settle();
    test::savePng(*popOut.window(), "game_clock_pop_out");
    const QImage face = popOut.window()->grab().toImage();
    // Counts the pixels with a green part over 150 of 255. More than 200 of them can only come
    // from something drawn on the window, so an empty face fails.
    int clockPixels = 0;
    for (int y = 0; y < face.height(); ++y)
        for (int x = 0; x < face.width(); ++x)
            if (QColor(face.pixel(x, y)).green() > 150) ++clockPixels;
    EXPECT_GT(clockPixels, 200) << "the figures are drawn in the game clock's colour";

    // While the window is open, the menu offers to close it; after the closing, a new menu has the
    // pop-out item again.
    std::unique_ptr<QMenu> menu(clockMenu());
    QAction* close = action(menu.get(), "Close Pop-Out Window");
    ASSERT_NE(close, nullptr);
    close->trigger();
    settle();
    EXPECT_FALSE(popOut.visible());
    EXPECT_EQ(store().shell().statusMessage(), "Game clock pop-out closed");
    std::unique_ptr<QMenu> again(clockMenu());
    EXPECT_NE(action(again.get(), "Pop Out Game Clock…"), nullptr);
}

TEST_F(StageTest, TheBoardRendersInTheMainWindow) {
    ShellParts parts;
    // The parts are filled in before the root is built, because the root takes its board pieces
    // from them.
    addBoardParts(parts, test::padGrid);
    ShellRoot root(store(), parts);
    root.resize(1440, 900);
    root.show();
    const auto pads = padsWithAudio();
    store().playback().setSelectedButtonId(pads[1].id);
    fireUntilSounding(pads[0]);
    // Sound is played first, its levels are then published, and the frame after that paints them,
    // so the picture has live meters and a moving waveform position.
    rig.advance(0.3);
    store().engine().flushMeters();
    InterfaceFrames::of(store()).tick();
    settle();
    const QImage image = test::savePng(root, "board_1440x900");
    // Lightness runs from 0 to 255, so this asks for a dark pixel at the middle of the window,
    // four rows above its lower edge.
    EXPECT_LT(image.pixelColor(image.width() / 2, image.height() - 4).lightness(), 80);
    // The same window is made smaller and its events handled before the second picture, so the
    // pieces have been laid out anew.
    root.resize(1280, 800);
    settle();
    test::savePng(root, "board_1280x800");
}

} // namespace
} // namespace qv
