// The game and shot clocks on the store's manual clock: runs, holds, zero with horn, flash and the linked
// shot clock, set and nudge, profiles and presets, and the stage texts that show them.
#include <gtest/gtest.h>

#include "EditingRig.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"
#include "support/PlaybackRig.h"
#include "support/ShowOptionsEdit.h"

using namespace qv;

namespace {

// The sign is dropped because a waveform swings both ways; an empty capture gives 0, which counts
// as silence.
float peak(const std::vector<float>& v) {
    float p = 0;
    for (float x : v)
        p = std::max(p, std::abs(x));
    return p;
}

// Syncing comes after the options are written because the game clock takes its length from them.
// The shot clock's length is left at its default, 24 s in these tests.
void enableClocks(AppStore& store, double game = 900) {
    test::editShowOptions(store.document(), [&](ShowOptions& o) {
        o.gameClockEnabled = true;
        o.gameClockDurationSec = game;
        o.shotClockEnabled = true;
    });
    store.clocks().syncGameClockFromOptions();
}

} // namespace

// The clock is taken through a hold and down to zero, where several things must happen together:
// it stops, the linked shot clock holds, the horn sounds, a MIDI note goes out and the flash
// starts.
TEST(Clocks, ACountDownPausesResumesAndReachesZeroWithHornFlashAndTheShotClockHeld) {
    test::EditingRig rig;
    // The recording MIDI output is put into the services before startBlank, so the store starts
    // out with it.
    auto midi = std::make_shared<test::RecordingMidi>();
    rig.services.midi = midi;
    auto& store = rig.startBlank();
    enableClocks(store);
    int refreshes = 0;
    QObject::connect(&store.clocks(), &Clocks::surfacesRefreshRequested, [&] { ++refreshes; });

    store.clocks().startGameClock();
    EXPECT_EQ(store.shell().statusMessage(), "Game clock · run");
    // At a tick every 0.05 s, 100 s make about 2,000 redraws; the bound of 1,900 leaves some room.
    // The tolerance of 0.06 is just over one tick.
    rig.clock->advance(100);
    EXPECT_NEAR(store.clocks().gameClock().displaySeconds(), 800, 0.06);
    EXPECT_GT(refreshes, 1900) << "every 0.05 s tick redraws the stage";
    store.clocks().pauseGameClock();
    EXPECT_EQ(store.shell().statusMessage(), "Game clock · hold");
    // Time on hold must not count: after these 30 s the clock resumes at 800 s, shown as 13:20.
    rig.clock->advance(30);
    store.clocks().startGameClock();
    EXPECT_NEAR(store.clocks().gameClock().displaySeconds(), 800, 0.06);
    EXPECT_EQ(store.clocks().gameClockDisplay(), "13:20");

    // This leaves 10 s on the game clock. The shot clock starts from 24 s, so it is still running
    // when the game clock ends.
    rig.clock->advance(790);
    store.clocks().startShotClock();
    // With 0.2 s left the clock must still run, which pins the stop to the step below.
    rig.clock->advance(9.8);
    EXPECT_TRUE(store.clocks().gameClock().running());
    // Earlier output is dropped so that a peak found afterwards can come only from the horn.
    rig.hardware->clearCapture();
    // Zero falls 0.2 s into this step and the note-off 0.15 s later, at 0.35 s, so both MIDI
    // events are in by its end. The rig is advanced here, not just the clock, because the device's
    // output is read next.
    rig.advance(0.5);
    EXPECT_FALSE(store.clocks().gameClock().running());
    EXPECT_EQ(store.clocks().gameClock().displaySeconds(), 0);
    EXPECT_EQ(store.shell().statusMessage(), "Shot clock · hold") << "the linked shot clock was running";
    EXPECT_TRUE(store.clocks().clockZeroFlash());
    EXPECT_GT(peak(rig.channel(0)), 0.05f) << "the horn sounds on the device";
    using E = test::MidiEvent;
    EXPECT_EQ(midi->events, (std::vector<E>{{E::noteOn, 1, 76, 110}, {E::noteOff, 1, 76, 0}})); // off 0.15 s later
    // The flash was still on 0.3 s after zero and must be over by 1.5 s.
    rig.clock->advance(1.2);
    EXPECT_FALSE(store.clocks().clockZeroFlash());

    // Started again without a reset: from the period less the time used before the last hold.
    store.clocks().startGameClock();
    // The period of 900 s less the 100 s used before the hold gives 800; the later run down to
    // zero is not taken off.
    EXPECT_NEAR(store.clocks().gameClock().displaySeconds(), 800, 0.06);
}

// With MIDI output off the horn sends no note, and the shot clock keeps its count through holds
// and through a custom reset.
TEST(Clocks, HornWithoutMidiOutputAndShotClockHoldsAndResets) {
    test::EditingRig rig;
    auto midi = std::make_shared<test::RecordingMidi>();
    midi->enabled = false;
    rig.services.midi = midi;
    auto& store = rig.startBlank();
    enableClocks(store);
    store.clocks().playOperatorHorn();
    // Long enough for the note-off too, which would follow 0.15 s after a note-on.
    rig.clock->advance(0.3);
    EXPECT_TRUE(midi->events.empty());

    store.clocks().startShotClock();
    // 24 less 16.7 leaves 7.3 s. The 5 s on hold do not count and one more second of running does,
    // hence 6.3.
    rig.clock->advance(16.7);
    store.clocks().pauseShotClock();
    EXPECT_NEAR(store.clocks().shotClock().displaySeconds(), 7.3, 0.06);
    rig.clock->advance(5);
    store.clocks().startShotClock();
    rig.clock->advance(1);
    EXPECT_NEAR(store.clocks().shotClock().displaySeconds(), 6.3, 0.06);
    // A custom reset stops the clock but leaves the count at 6.3, while an offensive rebound sets
    // it to 14.
    store.clocks().resetShotClock(Clocks::ShotClockResetMode::custom);
    EXPECT_NEAR(store.clocks().shotClock().displaySeconds(), 6.3, 0.06);
    EXPECT_FALSE(store.clocks().shotClock().running());
    EXPECT_EQ(store.shell().statusMessage(), "Shot clock · reset Custom");
    store.clocks().resetShotClock(Clocks::ShotClockResetMode::offensiveRebound);
    EXPECT_EQ(store.clocks().shotClock().displaySeconds(), 14);
    store.clocks().startShotClock();
    // Just past the 14 s, so the clock reaches zero by itself.
    rig.clock->advance(14.1);
    EXPECT_EQ(store.shell().statusMessage(), "Shot clock · zero");
    // The new start uses the full 24 s and not the 14 s of the last reset.
    store.clocks().startShotClock();
    EXPECT_EQ(store.clocks().shotClock().displaySeconds(), 24) << "a clock at zero starts from its length";
}

// Nudging the stopped count-down changes its period in the options, while nudging the running
// count-up moves the count itself.
TEST(Clocks, SetAndNudgeChangeThePeriodOrTheCount) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    enableClocks(store, 600);
    // Cleared so that the flag checked below comes from the nudge and not from the setup.
    store.document().setIsDirty(false);
    store.clocks().nudgeGameClock(-60);
    // 600 less 60 is 540, found both in the options in use and in those stored with the show;
    // otherwise the change would not be saved.
    EXPECT_EQ(store.document().showOptions().gameClockDurationSec, 540);
    EXPECT_EQ(store.document().show().options->gameClockDurationSec, 540);
    EXPECT_TRUE(store.document().isDirty());
    // A negative time is clamped to zero, and a value that is not a number must not reach the
    // display.
    store.clocks().setLiveClock(-5);
    EXPECT_EQ(store.clocks().gameClock().displaySeconds(), 0);
    store.clocks().setLiveClock(std::nan(""));
    EXPECT_EQ(store.clocks().gameClock().displaySeconds(), 0);

    // The direction takes effect with the sync that follows, as the length does.
    test::editShowOptions(store.document(), [](ShowOptions& o) { o.gameClockDirection = GameClockDirection::countUp; });
    store.clocks().syncGameClockFromOptions();
    store.clocks().startGameClock();
    rig.clock->advance(5);
    store.clocks().nudgeGameClock(10);
    EXPECT_NEAR(store.clocks().gameClock().displaySeconds(), 15, 0.06);
    // The second after the nudge shows that it lasts: a tick that worked from the start time alone
    // would bring the count back to 6.
    rig.clock->advance(1);
    EXPECT_NEAR(store.clocks().gameClock().displaySeconds(), 16, 0.06);
}

// Reset goes to the start value of the direction, the full 600 s down or 0 up, and must stop a
// running clock as well as one on hold.
TEST(Clocks, AClickTogglesTheGameClockAndResetStopsItAtItsStartValue) {
    struct Case {
        const char* name;
        GameClockDirection direction;
        bool runningAtReset;
        double startValue;
    };
    for (const Case& c : {Case{"count-down while running", GameClockDirection::countDown, true, 600},
                          Case{"count-down on hold", GameClockDirection::countDown, false, 600},
                          Case{"count-up while running", GameClockDirection::countUp, true, 0}}) {
        SCOPED_TRACE(c.name);
        test::EditingRig rig;
        auto& store = rig.startBlank();
        enableClocks(store, 600);
        test::editShowOptions(store.document(), [&](ShowOptions& o) { o.gameClockDirection = c.direction; });
        store.clocks().syncGameClockFromOptions();

        store.clocks().toggleGameClock();
        EXPECT_TRUE(store.clocks().gameClock().running());
        EXPECT_EQ(store.shell().statusMessage(), "Game clock · run");
        rig.clock->advance(5);
        if (!c.runningAtReset) {
            store.clocks().toggleGameClock();
            EXPECT_FALSE(store.clocks().gameClock().running());
            EXPECT_EQ(store.shell().statusMessage(), "Game clock · hold");
        }
        // Makes sure the clock has moved, to about 595 or 5, so that the reset has something to
        // undo.
        EXPECT_NE(store.clocks().gameClock().displaySeconds(), c.startValue);

        // Connected just before the reset, so the redraws of the running clock are not counted and
        // exactly one is expected.
        int refreshes = 0;
        QObject::connect(&store.clocks(), &Clocks::surfacesRefreshRequested, &store, [&refreshes] { ++refreshes; });
        store.clocks().resetGameClock();
        EXPECT_FALSE(store.clocks().gameClock().running());
        EXPECT_EQ(store.clocks().gameClock().displaySeconds(), c.startValue);
        EXPECT_EQ(store.shell().statusMessage(), "Game clock · reset");
        EXPECT_EQ(refreshes, 1) << "the stage windows show the reset value";
        // A tick still pending after the reset would move the value during this second.
        rig.clock->advance(1);
        EXPECT_EQ(store.clocks().gameClock().displaySeconds(), c.startValue) << "no tick after the reset";
    }
}

// A profile sets lengths, shot clock and period label together; a preset sets the period and turns
// the game clock on.
TEST(Clocks, SportProfilesAndPeriodPresets) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    // The rows share one store, so each profile must also overwrite what the last one set: soccer
    // has to bring football's 40 s shot clock back to 0.
    struct Case {
        SportProfile profile;
        double game, shot, rebound;
        bool shotOn;
        std::string period, status;
    } cases[] = {
        {SportProfile::basketball, 720, 24, 14, true, "1", "Sport · Basketball"},
        {SportProfile::hockey, 1200, 0, 0, false, "1", "Sport · Hockey"},
        {SportProfile::football, 900, 40, 40, true, "1", "Sport · Football"},
        {SportProfile::soccer, 2700, 0, 0, false, "1H", "Sport · Soccer"},
        {SportProfile::generic, 900, 0, 0, false, "1", "Sport · Generic / Event"},
    };
    for (const auto& c : cases) {
        store.clocks().applySportProfile(c.profile);
        const auto& o = store.document().showOptions();
        EXPECT_EQ(o.gameClockDurationSec, c.game);
        EXPECT_EQ(o.shotClockDurationSec, c.shot);
        EXPECT_EQ(o.shotClockOffensiveReboundSec, c.rebound);
        EXPECT_EQ(o.shotClockEnabled, c.shotOn);
        EXPECT_EQ(o.scoreboardPeriodLabel, c.period);
        EXPECT_EQ(store.shell().statusMessage(), c.status);
        // The clock shows the new length without a separate sync from the caller.
        EXPECT_EQ(store.clocks().gameClock().displaySeconds(), c.game);
    }

    store.clocks().applyPeriodPreset({"q", "Quarter", 600});
    EXPECT_TRUE(store.document().showOptions().gameClockEnabled);
    EXPECT_EQ(store.clocks().gameClock().displaySeconds(), 600);
    EXPECT_EQ(store.shell().statusMessage(), "Period · Quarter");
    // Below, at and above the limits: 24 hours are 86,400 s, so 1e9 is too long. Not-a-number has
    // to be refused as well.
    for (double bad : {-60.0, 0.0, 1e9, std::nan("")}) {
        // A copy of all options, so that a preset applied in part is noticed too.
        const ShowOptions before = store.document().showOptions();
        store.clocks().applyPeriodPreset({"x", "Broken", bad});
        EXPECT_EQ(store.document().showOptions(), before) << bad;
        EXPECT_EQ(store.shell().statusMessage(),
                  "Period · Broken not applied — its length must be between 0 and 24 hours");
    }
}

// The stage texts fall back step by step: standby and next titles to a dash, and notes from the
// cue step to the stack and then to the custom text.
TEST(StageTexts, CountdownStandbyNotesAndNext) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    // A length with a fraction: the countdown text drops the half second and shows 01:15, although
    // the tenths style is set.
    enableClocks(store, 75.5);
    test::editShowOptions(store.document(), [](ShowOptions& o) {
        o.gameClockStyle = GameClockDisplayStyle::tenths;
        o.dsmShowGameClock = true;
        o.dsmShowCountdown = false;
        o.dsmCustomText = "Doors at 7";
    });
    store.clocks().syncGameClockFromOptions();
    EXPECT_EQ(store.clocks().dsmCountdownDisplay(), "01:15");
    // With the countdown option off, the text depended on the game clock being enabled, so it goes
    // empty. Turning the countdown option on brings it back.
    test::editShowOptions(store.document(), [](ShowOptions& o) { o.gameClockEnabled = false; });
    EXPECT_EQ(store.clocks().dsmCountdownDisplay(), "");
    test::editShowOptions(store.document(), [](ShowOptions& o) { o.dsmShowCountdown = true; });
    EXPECT_EQ(store.clocks().dsmCountdownDisplay(), "01:15");

    EXPECT_EQ(store.clocks().dsmStandbyTitle(), "—");
    // A blank pad is selected, so the standby text is "Untitled"; the dash is for no selection at
    // all.
    store.playback().setSelectedButtonId(rig.padId(0));
    EXPECT_EQ(store.clocks().dsmStandbyTitle(), "Untitled");
    EXPECT_EQ(store.clocks().dsmNextTitle(), "—");
    EXPECT_EQ(store.clocks().dsmNotesLine(), "Doors at 7");

    // Edited as a copy and set again later, so the second setShow still carries the titles and
    // stack notes given here.
    auto show = store.document().show();
    auto& stack = show.stacks->front();
    stack.notes = "\n Stack notes \t";
    stack.steps.resize(2);
    stack.steps[0].title = "Walk-on";
    // Notes of blanks alone count as none, so the line falls through to the stack's notes, which
    // are shown trimmed.
    stack.steps[0].notes = "   ";
    stack.steps[1].title = "  Anthem ";
    store.document().setShow(show);
    // In stacks mode the titles come from the playhead's step and the one after it, and no longer
    // from the selected pad.
    store.view().setWorkspaceMode(WorkspaceMode::stacks);
    store.stacks().setStackPlayhead(0);
    EXPECT_EQ(store.clocks().dsmStandbyTitle(), "Walk-on");
    EXPECT_EQ(store.clocks().dsmNextTitle(), "Anthem");
    EXPECT_EQ(store.clocks().dsmNotesLine(), "Stack notes");
    // Once the step has notes of its own, they come before the stack's.
    show.stacks->front().steps[0].notes = "  Cue the band\n";
    store.document().setShow(show);
    EXPECT_EQ(store.clocks().dsmNotesLine(), "Cue the band");
    // Index 2 is past the two steps, so there is neither a standby nor a next title.
    store.stacks().setStackPlayhead(2);
    EXPECT_EQ(store.clocks().dsmStandbyTitle(), "—");
    EXPECT_EQ(store.clocks().dsmNextTitle(), "—");

    DsmLayoutRecipe recipe;
    // An unknown base falls back to the "default" template.
    recipe.base = "nonsense";
    recipe.fillClock = false;
    test::editShowOptions(store.document(), [](ShowOptions& o) {
        // The values are put in out of range on purpose. Applying the recipe must bring 5000 down
        // to 3600 and -3 up to 0, and with fillClock false the large clock becomes medium.
        o.dsmExtras = DsmStageExtras{};
        o.dsmExtras->wrapYellowSec = 5000;
        o.dsmExtras->wrapRedSec = -3;
        o.dsmExtras->clockScale = DsmClockScale::large;
    });
    store.clocks().applyDsmLayoutRecipe(recipe);
    EXPECT_EQ(store.document().showOptions().dsmTemplate, "default");
    EXPECT_EQ(store.document().showOptions().dsmExtras->wrapYellowSec, 3600);
    EXPECT_EQ(store.document().showOptions().dsmExtras->wrapRedSec, 0);
    EXPECT_EQ(store.document().showOptions().dsmExtras->clockScale, DsmClockScale::medium);
}
