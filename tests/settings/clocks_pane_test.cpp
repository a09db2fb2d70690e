// The Clocks pane over a store on the manual clock: option controls write the show's options (and the
// stored copy) with the dirty mark where they should; the run, reset and nudge buttons; the Duration
// steppers; the sport's period presets; the shot clock's fields; the pop-out window.
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include "PanesRig.h"
#include "model/ShowOptions.h"
#include "settings/panes/AdaptiveButtonGrid.h"
#include "settings/panes/ClocksPane.h"
#include "shell/top/GameClockPopOut.h"
#include "store/clocks/Clocks.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"
#include "support/ShowOptionsEdit.h"

using namespace qv;

namespace {

// Drives the pane through its named controls and checks the results in the document's options, the
// stored copy, the pane's labels and the status line. Each test calls open() before it looks up a
// control. Clock time passes through tick(), which moves the rig's manual clock and lets the rig
// settle, so readings are exact and nothing waits in real time. Tests that check the dirty mark
// call clean() beforehand, so that a mark left by an earlier step, such as switching the clock on,
// cannot decide the result.
struct ClocksPaneTest : test::PaneFixture {
    ClocksPane& open() {
        return showPane(
            new ClocksPane(store().document(), store().clocks(), store().view(), store().playback(), store().shell()));
    }
    const ShowOptions& options() { return store().document().showOptions(); }
    /// The options as stored for the next launch.
    ShowOptions storedOptions() { return *readStoredShowOptions(*rig.settings); }
    // Reads the label and not the clock, so a comparison also covers the display style and the
    // redraw.
    QString reading() { return control<QLabel>("gameClockReading")->text(); }
    QString status() { return QString::fromStdString(store().shell().statusMessage()); }
    // The control is a toggle, so the check comes first: a click on a clock that is already on
    // would switch it off.
    void enableGameClock() {
        if (!options().gameClockEnabled) click("gameClockEnabled");
    }
    /// The clocks run on the store's clock; minutes of it need no sound rendered.
    void tick(double seconds) {
        // Time moves first and the rig settles after, so that a reading taken once tick returns
        // belongs to the new time.
        rig.clock->advance(seconds);
        rig.settle();
    }
    // Picks a direction as the operator would. QComboBox emits activated only for a user's choice,
    // not for setCurrentIndex, so the signal is emitted by hand; index 0 is count down and 1 is
    // count up.
    void setDirection(GameClockDirection d) {
        auto* box = control<QComboBox>("gameClockDirection");
        const int index = d == GameClockDirection::countDown ? 0 : 1;
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    void clean() { store().document().setIsDirty(false); }
};

} // namespace

// Clicks each toggle twice and follows the value into the live options, the stored copy, the check
// box and the show's own options. The two hero choices must arrive in all of them as well, yet
// leave the show unmarked.
TEST_F(ClocksPaneTest, OptionTogglesWriteTheShowsOptionsAndMarkItOnlyForShowChoices) {
    struct Row {
        const char* control;
        // A pointer to member lets one loop read a different option for each row.
        bool ShowOptions::*option;
        bool marksShow = true;
    };
    // dsmGameClock has two rows because that one control writes two options; each row checks one
    // of them.
    const std::vector<Row> rows{
        {"scoreboardGameClock", &ShowOptions::gameClockShowOnScoreboard},
        {"gameClockHorn", &ShowOptions::gameClockHornOnZero},
        {"gameClockFlash", &ShowOptions::gameClockFlashOnZero},
        {"shotClockHorn", &ShowOptions::shotClockHornOnZero},
        {"gameClockAutoStart", &ShowOptions::gameClockAutoStartOnStackGo},
        {"shotClockPauseWithGame", &ShowOptions::shotClockPauseWithGameClock},
        {"dsmGameClock", &ShowOptions::dsmShowGameClock},
        {"dsmGameClock", &ShowOptions::gameClockShowOnDsm},
        {"heroGameClock", &ShowOptions::gameClockShowInHero, false},
        {"heroShotClock", &ShowOptions::shotClockShowInHero, false},
        {"gameClockEnabled", &ShowOptions::gameClockEnabled},
        {"shotClockEnabled", &ShowOptions::shotClockEnabled},
    };
    open();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.control);
        const bool start = options().*row.option;
        // An option that starts false is expected to be true and then false again. The second
        // click puts it back, so a row leaves nothing changed for the rows after it.
        for (bool expected : {!start, start}) {
            // Cleared before each click, so switching on and switching off must each set the mark
            // by themselves.
            clean();
            click(row.control);
            EXPECT_EQ(options().*row.option, expected);
            EXPECT_EQ(storedOptions().*row.option, expected);
            EXPECT_EQ(control<QCheckBox>(row.control)->isChecked(), expected);
            // Compares with the row's flag, so a hero toggle that did mark the show would fail
            // too.
            EXPECT_EQ(store().document().isDirty(), row.marksShow);
            EXPECT_EQ((*store().document().show().options).*row.option, expected);
        }
    }
    EXPECT_EQ(options().dsmShowGameClock, options().gameClockShowOnDsm);
}

// Works on the default options, in which the game clock is off; nothing here switches it on.
TEST_F(ClocksPaneTest, AGameClockThatIsOffShowsADashHoldsAndDisablesRunAndWindowButNotResetAndNudges) {
    open();
    EXPECT_FALSE(options().gameClockEnabled);
    EXPECT_EQ(reading(), "—");
    EXPECT_EQ(control<QLabel>("gameClockRunState")->text(), "HOLD");
    EXPECT_FALSE(control<QPushButton>("gameClockRun")->isEnabled());
    EXPECT_FALSE(control<QPushButton>("gameClockPopOut")->isEnabled());
    EXPECT_TRUE(control<QPushButton>("gameClockReset")->isEnabled());

    // A count-down nudge while off still changes the configured length.
    click(QStringLiteral("nudge −1m"));
    // The default 900 s less 60 s is 840 s, which the minutes box shows as 14.
    EXPECT_EQ(options().gameClockDurationSec, 840);
    EXPECT_EQ(control<QSpinBox>("durationMinutes")->value(), 14);
}

// The same button starts and pauses: its text, the run state label and the status line must change
// together with the clock.
TEST_F(ClocksPaneTest, RunPauseAndResetFollowTheStoresClock) {
    open();
    enableGameClock();
    EXPECT_EQ(reading(), "15:00");
    click("gameClockRun");
    EXPECT_EQ(status(), "Game clock · run");
    EXPECT_EQ(control<QPushButton>("gameClockRun")->text(), "Pause");
    EXPECT_EQ(control<QLabel>("gameClockRunState")->text(), "RUN");
    tick(2.0);
    EXPECT_EQ(reading(), "14:58");
    click("gameClockRun");
    EXPECT_EQ(status(), "Game clock · hold");
    EXPECT_EQ(control<QLabel>("gameClockRunState")->text(), "HOLD");
    // Time passing during a hold must not count, so the reading stays at 14:58 and does not drop
    // to 14:56.
    tick(2.0);
    EXPECT_EQ(reading(), "14:58");
    // Switching the clock on marked the show, so the mark is cleared before the reset is judged.
    clean();
    click("gameClockReset");
    EXPECT_EQ(status(), "Game clock · reset");
    EXPECT_EQ(reading(), "15:00");
    EXPECT_FALSE(store().document().isDirty()); // Start, Pause and Reset are not show edits

    // Switching the clock off while it runs stops it at its start; on again does not start it.
    click("gameClockRun");
    // Leaves the clock at 14:57, so the 15:00 at the end shows a real return to the start.
    tick(3.0);
    click("gameClockEnabled");
    // Checked before the clock is switched on again, so the stop must come from switching it off.
    EXPECT_FALSE(store().clocks().gameClock().running());
    click("gameClockEnabled");
    EXPECT_FALSE(store().clocks().gameClock().running());
    EXPECT_EQ(reading(), "15:00");
}

TEST_F(ClocksPaneTest, NudgesMoveTheRunningClockInEitherDirectionAndNeverBelowZero) {
    open();
    enableGameClock();
    // Count-down from 15:00, running at 10:00: +1m gives 11:00, still running; Reset returns to 11:00.
    click("gameClockRun");
    // 300 s off the 900 s length leaves 600 s, which reads 10:00.
    tick(300);
    EXPECT_EQ(reading(), "10:00");
    clean();
    click(QStringLiteral("nudge +1m"));
    EXPECT_EQ(reading(), "11:00");
    EXPECT_TRUE(store().clocks().gameClock().running());
    EXPECT_TRUE(store().document().isDirty());
    // On a count-down the nudge also sets the configured length, to 660 s here. That is why the
    // reset below returns to 11:00 and not to 15:00 or 16:00.
    EXPECT_EQ(control<QSpinBox>("durationMinutes")->value(), 11);
    EXPECT_EQ(control<QSpinBox>("durationSeconds")->value(), 0);
    tick(1.0);
    EXPECT_EQ(reading(), "10:59");
    click("gameClockReset");
    EXPECT_EQ(reading(), "11:00");

    // Count-up at 5:00: +1m carries on from 6:00.
    setDirection(GameClockDirection::countUp);
    // A count-up starts from zero, whatever length is configured.
    EXPECT_EQ(reading(), "00:00");
    click("gameClockRun");
    tick(300);
    EXPECT_EQ(reading(), "05:00");
    click(QStringLiteral("nudge +1m"));
    EXPECT_EQ(reading(), "06:00");
    tick(1.0);
    EXPECT_EQ(reading(), "06:01");

    // −5m at 2:00 stops at zero, in both directions.
    for (GameClockDirection d : {GameClockDirection::countUp, GameClockDirection::countDown}) {
        SCOPED_TRACE(d == GameClockDirection::countUp ? "count up" : "count down");
        // The first round arrives with the count-up still running at 06:01, so the clock is reset
        // before it is placed at 02:00.
        click("gameClockReset");
        setDirection(d);
        // Places the clock at 120 s directly, in either direction, without running it there.
        store().clocks().setLiveClock(120);
        EXPECT_EQ(reading(), "02:00");
        // The name holds a true minus sign, not a hyphen; the lookup needs the same character. 120
        // s less 300 s would be −180 s, which must show as zero.
        click(QStringLiteral("nudge −5m"));
        EXPECT_EQ(reading(), "00:00");
    }
}

TEST_F(ClocksPaneTest, DurationSteppersResetACountUpAndGoOnStageAtOnceOnACountDown) {
    open();
    enableGameClock();
    auto* minutes = control<QSpinBox>("durationMinutes");
    auto* seconds = control<QSpinBox>("durationSeconds");
    // The unit is part of the spin box's text, so later checks compare value() when they want the
    // number alone.
    EXPECT_EQ(minutes->text(), "15 min");
    EXPECT_EQ(seconds->text(), "0 sec");

    // Count-down, running: the new length shows at once and the clock carries on from it.
    click("gameClockRun");
    tick(10);
    clean();
    seconds->stepBy(30);
    // 15 min and 30 sec make 930 s. The 10 s already run are dropped: the clock shows 15:30 and
    // not 15:20.
    EXPECT_EQ(options().gameClockDurationSec, 930);
    EXPECT_EQ(reading(), "15:30");
    EXPECT_TRUE(store().clocks().gameClock().running());
    EXPECT_TRUE(store().document().isDirty());
    tick(1);
    EXPECT_EQ(reading(), "15:29");

    // Count-up stopped at 3:20: a step puts the clock back to zero.
    click("gameClockRun");
    setDirection(GameClockDirection::countUp);
    store().clocks().setLiveClock(200);
    EXPECT_EQ(reading(), "03:20");
    minutes->stepBy(-1);
    // The seconds box still holds the 30 from the step above, so one minute less gives 870 s.
    EXPECT_EQ(options().gameClockDurationSec, 14 * 60 + 30);
    EXPECT_EQ(reading(), "00:00");

    // The steppers stop at 0…180 minutes and 0…59 seconds; a fractional length shows its whole seconds.
    minutes->stepBy(500);
    seconds->stepBy(500);
    // 14 + 500 minutes stops at 180 and 30 + 500 seconds stops at 59, which makes 10859 s.
    EXPECT_EQ(options().gameClockDurationSec, 180 * 60 + 59);
    // This edit goes to the document and not through the boxes, so it checks that they follow a
    // change from elsewhere. 75.6 s is 1 min 15.6 s: the seconds are cut to 15, not rounded to 16.
    test::editShowOptions(store().document(), [](ShowOptions& o) { o.gameClockDurationSec = 75.6; });
    EXPECT_EQ(minutes->value(), 1);
    EXPECT_EQ(seconds->value(), 15);
}

// Typing and committing are separate: the digits stay in the box while the clock redraws the pane,
// and the option changes only on Return.
TEST_F(ClocksPaneTest, AMinuteEntryBeingTypedSurvivesTheRunningClocksRedraws) {
    open();
    enableGameClock();
    click("gameClockRun");
    auto* minutes = control<QSpinBox>("durationMinutes");
    minutes->setFocus();
    // With the old text selected the typed digits replace it and are not added to it.
    minutes->selectAll();
    QTest::keyClicks(minutes, "20");
    tick(1.0); // twenty ticks, each redrawing the pane
    EXPECT_TRUE(minutes->text().startsWith("20")) << minutes->text().toStdString();
    // Still the old 15 minutes, since nothing has been committed yet.
    EXPECT_EQ(options().gameClockDurationSec, 900);
    QTest::keyClick(minutes, Qt::Key_Return);
    EXPECT_EQ(options().gameClockDurationSec, 1200);
    EXPECT_EQ(reading(), "20:00");
}

TEST_F(ClocksPaneTest, DirectionAndDisplayPickersStoreTheirChoice) {
    open();
    enableGameClock();
    auto* display = control<QComboBox>("gameClockDisplay");
    struct Row {
        int index;
        GameClockDisplayStyle style;
        QString reading;
    };
    // Style 0 comes last because the clock starts in it: each row is then a real change, and the
    // readings after the loop are in minutes and seconds again.
    for (const Row& r :
         {Row{1, GameClockDisplayStyle::hhMmSs, "00:15:00"}, Row{2, GameClockDisplayStyle::tenths, "15:00.0"},
          Row{0, GameClockDisplayStyle::mmSs, "15:00"}}) {
        SCOPED_TRACE(r.index);
        clean();
        display->setCurrentIndex(r.index);
        emit display->activated(r.index);
        EXPECT_EQ(options().gameClockStyle, r.style);
        EXPECT_EQ(storedOptions().gameClockStyle, r.style);
        EXPECT_TRUE(store().document().isDirty());
        EXPECT_EQ(reading(), r.reading);
    }
    setDirection(GameClockDirection::countUp);
    EXPECT_EQ(storedOptions().gameClockDirection, GameClockDirection::countUp);
    EXPECT_EQ(reading(), "00:00");
    setDirection(GameClockDirection::countDown);
    // Back on count-down the clock starts from the full length again, not from the count-up's
    // zero.
    EXPECT_EQ(reading(), "15:00");
}

// Checks the buttons for each sport first, then what a press does to a clock that is off and to
// one that runs.
TEST_F(ClocksPaneTest, PeriodPresetsFollowTheSportAndLoadTheirLength) {
    open();
    auto* grid = control<panes::AdaptiveButtonGrid>("periodPresets");
    struct Sport {
        SportProfile profile;
        QStringList labels;
    };
    const std::vector<Sport> sports{
        {SportProfile::generic, {"15:00", "10:00", "5:00", "1:00"}},
        {SportProfile::basketball, {"Q 12:00", "Q 10:00", "Q 8:00", "OT 5:00"}},
        {SportProfile::hockey, {"Period 20:00", "OT 5:00"}},
        {SportProfile::football, {"Q 15:00", "OT 10:00"}},
        {SportProfile::soccer, {"Half 45:00", "ET 15:00"}},
    };
    for (const Sport& s : sports) {
        store().clocks().applySportProfile(s.profile);
        QStringList shown;
        for (auto* b : grid->buttons())
            shown << b->text();
        // The whole list is compared in order, so a button left over from the sport before would
        // fail, as when basketball's four give way to hockey's two.
        EXPECT_EQ(shown, s.labels);
    }
    // Soccer, the last sport in the table, has two presets and so two columns; basketball's four
    // get four.
    EXPECT_EQ(grid->columnCount(), 2);

    // A preset switches a game clock that is off on, and stops one that runs, at the new length.
    store().clocks().applySportProfile(SportProfile::basketball);
    EXPECT_EQ(grid->columnCount(), 4);
    test::editShowOptions(store().document(), [](ShowOptions& o) { o.gameClockEnabled = false; });
    clean();
    // The preset has to switch the clock on by itself, set 10 × 60 = 600 s and mark the show.
    click("preset q10");
    EXPECT_TRUE(options().gameClockEnabled);
    EXPECT_EQ(options().gameClockDurationSec, 600);
    EXPECT_EQ(reading(), "10:00");
    EXPECT_EQ(status(), "Period · Q 10:00");
    EXPECT_TRUE(store().document().isDirty());
    click("gameClockRun");
    tick(5);
    click("preset ot5");
    // The clock was running at 09:55; the preset must both stop it and load the new five minutes.
    EXPECT_FALSE(store().clocks().gameClock().running());
    EXPECT_EQ(reading(), "05:00");
    EXPECT_EQ(status(), "Period · OT 5:00");
}

TEST_F(ClocksPaneTest, ShotClockFieldsKeepAtLeastOneSecondAndRefuseText) {
    open();
    click("shotClockEnabled");
    struct Row {
        const char* field;
        QString typed;
        double stored;
        double ShowOptions::*option;
    };
    // The order of the rows matters. Refused entries keep what the row before stored: "abc" leaves
    // the 1 that "-5" was raised to, and the empty entry leaves 12.5. Numbers below one second,
    // such as 0.2, are stored as 1.
    const std::vector<Row> rows{
        {"shotClockFull", "30", 30, &ShowOptions::shotClockDurationSec},
        {"shotClockFull", "0", 1, &ShowOptions::shotClockDurationSec},
        {"shotClockFull", "-5", 1, &ShowOptions::shotClockDurationSec},
        {"shotClockFull", "abc", 1, &ShowOptions::shotClockDurationSec},
        {"shotClockRebound", "12.5", 12.5, &ShowOptions::shotClockOffensiveReboundSec},
        {"shotClockRebound", "", 12.5, &ShowOptions::shotClockOffensiveReboundSec},
        {"shotClockRebound", "0.2", 1, &ShowOptions::shotClockOffensiveReboundSec},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.field) + " " + r.typed.toStdString());
        type(r.field, r.typed);
        EXPECT_EQ(options().*r.option, r.stored);
        EXPECT_EQ(storedOptions().*r.option, r.stored);
        // The field is rewritten with the stored value, so "abc" turns back into "1". The text is
        // formatted by QLocale because the decimal sign depends on the locale.
        EXPECT_EQ(control<QLineEdit>(r.field)->text(),
                  QLocale().toString(r.stored, 'f', QLocale::FloatingPointShortest));
    }
    // A stopped shot clock shows the full time the field set.
    EXPECT_EQ(control<QLabel>("shotClockReading")->text(), "1.0");
}

TEST_F(ClocksPaneTest, ShotClockRunsResetsAndKeepsRunningWhenSwitchedOff) {
    open();
    click("shotClockEnabled");
    EXPECT_EQ(control<QLabel>("shotClockReading")->text(), "24");
    click("shotClockRun");
    EXPECT_EQ(status(), "Shot clock · run");
    // 24 s less 15 s is 9 s, which is shown with a tenth, while the 24 and 14 are shown without.
    tick(15.0);
    EXPECT_EQ(control<QLabel>("shotClockReading")->text(), "9.0");
    click("shotClockEnabled");
    // Unlike the game clock, which stops when switched off, the shot clock runs on and only its
    // run button is disabled.
    EXPECT_TRUE(store().clocks().shotClock().running());
    EXPECT_FALSE(control<QPushButton>("shotClockRun")->isEnabled());
    // The reset works while the shot clock is switched off: it stops the running clock and loads
    // the 14 s rebound time.
    click("shotClockRebound");
    EXPECT_FALSE(store().clocks().shotClock().running());
    EXPECT_EQ(control<QLabel>("shotClockReading")->text(), "14");
    EXPECT_EQ(status(), "Shot clock · reset Offensive rebound");
    click("shotClockFullReset");
    EXPECT_EQ(control<QLabel>("shotClockReading")->text(), "24");
    EXPECT_EQ(status(), "Shot clock · reset Full reset");
}

TEST_F(ClocksPaneTest, PopOutButtonOpensAndClosesTheGameClockWindow) {
    open();
    auto* button = control<QPushButton>("gameClockPopOut");
    EXPECT_EQ(button->text(), "Pop Out Window…");
    // The window button is disabled while the game clock is off, so the clock comes on first;
    // clean() then removes the mark that left.
    enableGameClock();
    clean();
    auto& popOut = GameClockPopOut::of(store().clocks(), store().document(), store().playback(), store().shell());
    // The second round shows that the window opens again after it has been closed.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        click("gameClockPopOut");
        EXPECT_TRUE(popOut.visible());
        EXPECT_EQ(button->text(), "Close Pop-Out");
        EXPECT_EQ(status(), "Game clock pop-out open");
        click("gameClockPopOut");
        EXPECT_FALSE(popOut.visible());
        EXPECT_EQ(button->text(), "Pop Out Window…");
        EXPECT_EQ(status(), "Game clock pop-out closed");
    }
    EXPECT_FALSE(store().document().isDirty());
}

TEST_F(ClocksPaneTest, RendersWithAnimationsOnAndOff) {
    open();
    savePng("clocks_pane_off"); // run and window buttons disabled, the reading a dash
    store().clocks().applySportProfile(SportProfile::basketball);
    enableGameClock();
    click("gameClockRun");
    tick(83.4);
    for (bool animations : {true, false}) {
        QVMotion::setAnimationsEnabled(animations);
        // The two passes save under different names, so the still picture does not overwrite the
        // animated one.
        const QImage image = savePng(animations ? "clocks_pane" : "clocks_pane_still");
        EXPECT_EQ(image.width(), 700);
    }
}
