// The editor's clock card over a real store on the manual clock: the readout, the timer presets and when
// they light, start and pause, reset, the nudges, switching the game clock on, and the yellow and red
// wrap-up thresholds with their limits (also from a damaged show); with pictures of the card.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <limits>

#include "LayoutClockCardRig.h"
#include "shell/MotionTestSupport.h"
#include "shell/theme/QVButton.h"

namespace qv {
namespace {

// Each test puts the show and its game clock into a known state, presses the card's controls, and
// compares the stored options, the store's clock and what the card displays. The clock is manual,
// so game time is moved on by pass(), which also lets the card catch up. The configured length and
// the time shown are separate values: counting down, presets and nudges change both, while
// counting up a preset changes only the time shown.
struct ClockCardTest : test::LayoutClockCardRig {
    ClockCardTest() { build(&makeClockCard); }

    /// A stopped count-down (or count-up) game clock of `seconds`, switched on.
    void gameClock(double seconds, GameClockDirection direction = GameClockDirection::countDown,
                   bool enabled = true) {
        editOptions([&](ShowOptions& o) {
            o.gameClockEnabled = enabled;
            o.gameClockDirection = direction;
            o.gameClockDurationSec = seconds;
        });
        // Comes after the edit so that the clock stands at the start value of the new options; a
        // test may call this while the clock from its previous step is still running.
        store().clocks().stopGameClock(true);
        store().clocks().refreshSurfaces();
        settle();
    }
    const GameClockState& clock() { return store().clocks().gameClock(); }
    void pass(double seconds) {
        rig.clock->advance(seconds);
        settle();
    }
    QVButton* preset(int minutes) { return named<QVButton>(QStringLiteral("timerPreset%1").arg(minutes)); }
    // Lit is judged by the fill alone, so if the card's blue changes, this colour must change with
    // it or every preset reads as unlit.
    bool lit(int minutes) { return preset(minutes)->look().background == QColor(46, 107, 255); }
    std::vector<int> litPresets() {
        std::vector<int> out;
        // The fixed ascending order lets tests compare the whole list, which also catches two
        // presets lit at once.
        for (int m : {5, 10, 15})
            if (lit(m)) out.push_back(m);
        return out;
    }
    QPushButton* run() { return named<QPushButton>("clockRun"); }
    QString readout() { return named<QLabel>("clockReadout")->text(); }
    QCheckBox* yellowOn() { return named<QCheckBox>("yellowOn"); }
    QCheckBox* redOn() { return named<QCheckBox>("redOn"); }
    QLineEdit* yellowSeconds() { return named<QLineEdit>("yellowSeconds"); }
    QLineEdit* redSeconds() { return named<QLineEdit>("redSeconds"); }
    // A show without extras reads as the defaults. This is a copy, so changing it does not touch
    // the show.
    DsmStageExtras extras() { return options().dsmExtras.value_or(DsmStageExtras{}); }
};

TEST_F(ClockCardTest, APresetIsLitWithinHalfASecondOfItsLength) {
    // The half second itself is outside: 600.4 and 599.6 are 0.4 s from 600 and light 10, while
    // 600.5 is exactly 0.5 s away and lights nothing.
    const std::vector<std::pair<double, std::vector<int>>> cases{
        {600.4, {10}}, {600.5, {}}, {599.6, {10}}, {299.6, {5}}, {900, {15}}, {61, {}}, {0, {}},
        // From a damaged show: nothing lit, and the readout still draws.
        {std::numeric_limits<double>::quiet_NaN(), {}}, {1e300, {}}, {-300, {}},
    };
    for (const auto& [seconds, presets] : cases) {
        SCOPED_TRACE(seconds);
        gameClock(seconds);
        EXPECT_EQ(litPresets(), presets);
        EXPECT_FALSE(readout().isEmpty());
    }
}

TEST_F(ClockCardTest, PresetsSetTheClockAndARunningClockRunsOnFromThere) {
    gameClock(900);
    EXPECT_EQ(readout(), "15:00");
    // Forgets the change mark left by the setup, so the dirty check below speaks for the preset
    // alone.
    clean();
    click(preset(10));
    EXPECT_EQ(options().gameClockDurationSec, 600);
    EXPECT_EQ(clock().displaySeconds(), 600);
    EXPECT_EQ(readout(), "10:00");
    EXPECT_EQ(litPresets(), std::vector<int>{10});
    EXPECT_TRUE(dirty());

    click(run());
    EXPECT_TRUE(clock().running());
    // The clock has run down to about 597 when the next preset is pressed, so 300 shows that it is
    // set to the preset and not shifted by it.
    pass(3);
    click(preset(5));
    EXPECT_TRUE(clock().running()) << "a preset keeps a running clock running";
    EXPECT_EQ(clock().displaySeconds(), 300);
    pass(2);
    // A running clock is compared with a small tolerance, 300 - 2 = 298; stopped clocks are
    // compared exactly.
    EXPECT_NEAR(clock().displaySeconds(), 298, 0.06);
    EXPECT_EQ(readout(), "04:58");

    // Counting up, a preset sets the time shown and leaves the configured length (and its lit preset).
    gameClock(900, GameClockDirection::countUp);
    click(preset(5));
    EXPECT_EQ(clock().displaySeconds(), 300);
    EXPECT_EQ(options().gameClockDurationSec, 900);
    // The lit preset follows the configured 900 s, not the 300 s now shown.
    EXPECT_EQ(litPresets(), std::vector<int>{15});
}

TEST_F(ClockCardTest, NudgesResetAndNeverBelowZero) {
    gameClock(900);
    click(preset(10));
    click(labelled("+1m"));
    EXPECT_EQ(clock().displaySeconds(), 660);
    EXPECT_EQ(options().gameClockDurationSec, 660) << "a count-down nudge is the new length";
    // 660 s is not the length of any preset.
    EXPECT_TRUE(litPresets().empty());
    // The label has the minus sign U+2212, not a hyphen; with a hyphen, labelled() would find no
    // button and click() would fail.
    click(labelled("\u221210s"));
    EXPECT_EQ(clock().displaySeconds(), 650);
    click(labelled("+10s"));
    click(labelled("+10s"));
    EXPECT_EQ(clock().displaySeconds(), 670);
    click(labelled("\u22121m"));
    EXPECT_EQ(clock().displaySeconds(), 610);

    gameClock(30);
    // 30 - 60 would be -30, so this press must stop at zero; the next one starts from zero
    // already.
    click(labelled("\u22121m"));
    EXPECT_EQ(clock().displaySeconds(), 0);
    click(labelled("\u221210s"));
    EXPECT_EQ(clock().displaySeconds(), 0);

    // Reset stops a running clock at its start value and says so.
    for (GameClockDirection direction : {GameClockDirection::countDown, GameClockDirection::countUp}) {
        gameClock(120, direction);
        click(run());
        // Seven seconds move the display to about 113 counting down or 7 counting up, so a button
        // that only stopped the clock would fail the start value check.
        pass(7);
        ASSERT_TRUE(clock().running());
        click(labelled("Reset"));
        EXPECT_FALSE(clock().running());
        EXPECT_EQ(clock().displaySeconds(), direction == GameClockDirection::countDown ? 120 : 0);
        EXPECT_EQ(status(), "Game clock · reset");
        EXPECT_EQ(run()->text(), "Start");
        // More time must change nothing, which shows that the clock has really stopped and not
        // just changed its label.
        pass(2);
        EXPECT_EQ(clock().displaySeconds(), direction == GameClockDirection::countDown ? 120 : 0);
    }
}

TEST_F(ClockCardTest, ADisabledClockOffersToSwitchItOnAndThenRuns) {
    for (GameClockDirection direction : {GameClockDirection::countDown, GameClockDirection::countUp}) {
        SCOPED_TRACE(direction == GameClockDirection::countDown ? "down" : "up");
        gameClock(480, direction, false);
        click(labelled("+10s")); // nudges still act on a disabled clock
        // Counting down, the nudge has lengthened 480 to 490 and enabling keeps that; counting up,
        // the clock is expected at zero once enabled.
        const double start = direction == GameClockDirection::countDown ? 490 : 0;
        auto* enable = labelled<QPushButton>("Enable game clock");
        ASSERT_NE(enable, nullptr);
        EXPECT_TRUE(enable->isVisible());
        EXPECT_FALSE(run()->isEnabled());
        clean();
        click(enable);
        EXPECT_TRUE(options().gameClockEnabled);
        // Enabling only makes Start available; the operator still has to press it.
        EXPECT_FALSE(clock().running());
        EXPECT_EQ(clock().displaySeconds(), start);
        EXPECT_TRUE(dirty());
        EXPECT_FALSE(enable->isVisible());
        EXPECT_TRUE(run()->isEnabled());

        test::MotionOn motion;
        click(run());
        EXPECT_TRUE(clock().running());
        EXPECT_EQ(run()->text(), "Pause");
        pass(4);
        click(run());
        EXPECT_FALSE(clock().running());
        EXPECT_EQ(run()->text(), "Start");
        EXPECT_EQ(status(), "Game clock · hold");
        // Four seconds from the start value: 490 - 4 = 486 counting down, 0 + 4 = 4 counting up.
        EXPECT_NEAR(clock().displaySeconds(), direction == GameClockDirection::countDown ? 486 : 4, 0.06);
    }
}

TEST_F(ClockCardTest, TheReadoutIsEmptyWhileTheStageShowsNoClockAndThePresetsKeepTheirPlace) {
    gameClock(600);
    // Measured while the readout has text, so the check after it goes blank fails if the empty
    // label gives up its room and the presets slide.
    const int presetX = preset(15)->mapTo(&column, QPoint()).x();
    editOptions([](ShowOptions& o) { o.dsmShowCountdown = o.dsmShowGameClock = false; });
    EXPECT_EQ(readout(), "");
    EXPECT_EQ(preset(15)->mapTo(&column, QPoint()).x(), presetX);
    // The countdown flag stays off: the game clock flag alone is enough to bring the readout back.
    editOptions([](ShowOptions& o) { o.dsmShowGameClock = true; });
    EXPECT_EQ(readout(), "10:00");
}

TEST_F(ClockCardTest, ThresholdsFromNoExtrasStoreACompleteRecordWithTheChange) {
    editOptions([](ShowOptions& o) { o.dsmExtras.reset(); });
    EXPECT_TRUE(yellowOn()->isChecked());
    EXPECT_TRUE(redOn()->isChecked());
    EXPECT_EQ(yellowSeconds()->text(), "60");
    EXPECT_EQ(redSeconds()->text(), "15");
    clean();
    // The spy counts from the rig's construction, so only a rise above this number belongs to the
    // click.
    const int redraws = stageRedraws.count();
    click(redOn());
    // The whole record is compared, so the first edit must store the defaults of everything else
    // along with the one changed switch.
    DsmStageExtras expected;
    expected.wrapRedOn = false;
    ASSERT_TRUE(options().dsmExtras);
    EXPECT_EQ(*options().dsmExtras, expected);
    EXPECT_TRUE(dirty());
    EXPECT_GT(stageRedraws.count(), redraws);
    EXPECT_FALSE(redSeconds()->isEnabled());
    click(redOn());
    EXPECT_EQ(options().dsmExtras->wrapRedOn, true);
    EXPECT_TRUE(redSeconds()->isEnabled());
}

TEST_F(ClockCardTest, TypedSecondsAreStoredWithinTheLimitsOrSwitchTheThresholdOff) {
    struct Case {
        const char* typed;
        bool yellowOn;
        double yellowSec;
        QString shown;
    };
    // Seconds above 3600 are cut to 3600. Zero or less switches the threshold off and keeps the 60
    // stored before; text that is no number, or none at all, changes nothing and the field shows
    // 60 again.
    const std::vector<Case> cases{
        {"45", true, 45, "45"},     {"12.5", true, 12.5, "12.5"}, {"5000", true, 3600, "3600"},
        {"0", false, 60, "60"},     {"-5", false, 60, "60"},      {"nonsense", true, 60, "60"},
        {"", true, 60, "60"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Fresh extras for each case: "0" leaves the row off with its field disabled, and "12.5"
        // would otherwise still be stored when the next case is typed.
        editOptions([](ShowOptions& o) { o.dsmExtras = DsmStageExtras{}; });
        type(yellowSeconds(), QString::fromUtf8(c.typed));
        // An unset switch counts as on, since an entry that changes nothing may leave it unset.
        EXPECT_EQ(extras().wrapYellowOn.value_or(true), c.yellowOn);
        EXPECT_EQ(extras().wrapYellowSec, c.yellowSec);
        EXPECT_EQ(yellowSeconds()->text(), c.shown);
        EXPECT_EQ(yellowSeconds()->isEnabled(), c.yellowOn) << "disabled until the switch is on again";
        EXPECT_EQ(extras().wrapRedSec, 15) << "the other row keeps its value";
    }
    // Switched off by an entry, it comes back with the seconds it had.
    type(yellowSeconds(), "0");
    EXPECT_FALSE(yellowOn()->isChecked());
    click(yellowOn());
    EXPECT_EQ(extras().wrapYellowOn, true);
    EXPECT_EQ(yellowSeconds()->text(), "60");
    type(redSeconds(), "20");
    EXPECT_EQ(extras().wrapRedSec, 20);
}

TEST_F(ClockCardTest, ADamagedStoredThresholdIsLimitedByTheNextThresholdEdit) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Stored values are limited to 0 to 3600, with NaN becoming 0. Unlike a typed -5, a stored -5
    // does not switch its row off here; it becomes 0.
    for (const auto& [red, limited] : std::vector<std::pair<double, double>>{{1e300, 3600}, {-5, 0}, {nan, 0}}) {
        SCOPED_TRACE(red);
        editOptions([&](ShowOptions& o) {
            DsmStageExtras e;
            e.wrapRedSec = red;
            o.dsmExtras = e;
        });
        EXPECT_FALSE(redSeconds()->text().isEmpty()) << "shown as stored, without overflow";
        // The yellow switch is pressed on purpose: an edit to one row also limits the other row's
        // stored seconds.
        click(yellowOn());
        EXPECT_EQ(extras().wrapRedSec, limited);
        EXPECT_EQ(extras().wrapYellowOn, false);
    }
}

TEST_F(ClockCardTest, EveryControlTwiceWithAnimationsOnAndPictures) {
    gameClock(600);
    test::savePng(column, "clock_card");
    expectNothingSqueezed();
    // Controls animate from here on, so each button press below is run to its end before the next.
    test::MotionOn motion;
    for (const QString& label : {QStringLiteral("5"), QStringLiteral("10"), QStringLiteral("15"), QStringLiteral("Start"),
                                 QStringLiteral("Reset"), QStringLiteral("\u22121m"), QStringLiteral("+1m"),
                                 QStringLiteral("\u221210s"), QStringLiteral("+10s")})
        for (int press = 0; press < 2; ++press) {
            SCOPED_TRACE(label.toStdString());
            QAbstractButton* b = labelled(label);
            if (!b && label == "Start") b = run(); // "Pause" after the first press
            click(b);
            test::runToEnd(column);
        }
    // Each box is pressed twice, off and on again, so both thresholds must end stored as on.
    for (QCheckBox* box : {yellowOn(), redOn(), yellowOn(), redOn()})
        click(box);
    EXPECT_EQ(extras().wrapYellowOn, true);
    EXPECT_EQ(extras().wrapRedOn, true);
    // 15 was the last preset pressed and the nudges cancel out, leaving 900 s; this brings the
    // clock back to 10:00 for the picture.
    click(preset(10));
    test::runToEnd(column);
    type(yellowSeconds(), "30");
    click(redOn());
    test::savePng(column, "clock_card_red_off");
    // Disabling shows the enable button, and expectNothingSqueezed measures visible buttons only,
    // so the check is repeated in this state.
    gameClock(600, GameClockDirection::countDown, false);
    test::savePng(column, "clock_card_disabled");
    expectNothingSqueezed();
}

} // namespace
} // namespace qv
