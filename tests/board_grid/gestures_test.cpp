// Presses on tiles as the operator makes them: a click selects or fires, a double click fires (or is two
// presses where a click fires), a one-second hold picks a pad up, a drag or a tap moves, swaps or replaces it (with
// the cue-stack steps following their cues), and a press that is neither does nothing.
#include <gmock/gmock.h>

#include <QScrollArea>
#include <QScrollBar>

#include "GridTestSupport.h"
#include "engine/AudioEngine.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv::test {
namespace {

using ::testing::HasSubstr;

struct Gestures : GridFixture {
    SoundButton a, b;
    void SetUp() override {
        GridFixture::SetUp();
        a = rig.cachedPad(0, "Alpha", 0.25f, 3.0);
        b = rig.cachedPad(1, "Bravo", 0.5f, 3.0);
        settle();
    }
    bool playing(const SoundButton& pad) const { return s->engine().isButtonPlaying(pad.id); }
};

TEST_F(Gestures, AClickFiresWithInstantPlayAndArmsWithout) {
    click(0);
    EXPECT_EQ(s->playback().selectedButtonId(), a.id);
    EXPECT_TRUE(playing(a));
    s->playback().stopAllSounds(false);
    rig.advance(0.1);

    s->playback().modes().setInstantPlay(false);
    click(1);
    EXPECT_EQ(s->playback().selectedButtonId(), b.id);
    EXPECT_FALSE(playing(b));
    EXPECT_EQ(s->shell().statusMessage(), "Armed · Bravo · Space to fire");
    EXPECT_EQ(grid->lookAt(1).badge, "ARMED");
}

// A double click never opens the Cue Editor (its menu item and the inspector's button do, without firing):
// arming, it fires the pad once; firing, each of its two clicks is a press of the pad, as two clicks are.
TEST_F(Gestures, ADoubleClickFiresWhenArmingAndIsTwoPressesWhenFiring) {
    s->playback().modes().setInstantPlay(false);
    doubleClick(1);
    EXPECT_TRUE(playing(b)) << "instant play off: the double click fires";
    EXPECT_EQ(s->engine().voices().size(), 1u) << "once";
    EXPECT_FALSE(s->shell().isShown(ShellState::Sheet::showAEM));
    s->playback().stopAllSounds(false);
    rig.advance(0.1);

    s->playback().modes().setInstantPlay(true);
    click(0);
    click(0);
    const auto twoClicks = s->engine().voices().size();
    EXPECT_TRUE(playing(a));
    s->playback().stopAllSounds(false);
    rig.advance(0.1);

    doubleClick(0);
    EXPECT_FALSE(s->shell().isShown(ShellState::Sheet::showAEM)) << "no editor over a firing board";
    EXPECT_TRUE(playing(a));
    EXPECT_EQ(s->engine().voices().size(), twoClicks) << "the second click is a press like the first";
}

TEST_F(Gestures, HoldingOneSecondPicksThePadUpAndAShorterHoldDoesNothing) {
    // Released after half a second: neither a click nor a move.
    hold(0, 0.5);
    release(centre(0));
    settle();
    EXPECT_FALSE(playing(a));
    EXPECT_EQ(s->playback().boardMove().boardMoveSourceId(), std::nullopt);
    EXPECT_EQ(s->shell().statusMessage(), "Hold to move “Alpha”…");
    rig.advance(1.0);
    EXPECT_EQ(s->playback().boardMove().boardMoveSourceId(), std::nullopt) << "the arm was cancelled at the release";

    // A full second: the pad is the move source; releasing without a drag keeps it armed.
    hold(0, 1.0);
    EXPECT_EQ(s->playback().boardMove().boardMoveSourceId(), a.id);
    EXPECT_EQ(grid->lookAt(0).badge, "MOVE");
    release(centre(0));
    settle();
    EXPECT_EQ(s->playback().boardMove().boardMoveSourceId(), a.id);
    EXPECT_EQ(s->shell().statusMessage(), "MOVE · hold 1s, then drag onto another pad — or tap a destination");
    EXPECT_TRUE(grid->pointerAt(0).suppressNextPrimaryClick);
    EXPECT_FALSE(playing(a));

    // A click on the source does not fire it.
    click(0);
    EXPECT_FALSE(playing(a));
    EXPECT_EQ(s->playback().boardMove().boardMoveSourceId(), a.id);
    savePng(*grid, "move_source");
}

TEST_F(Gestures, DraggingOntoAnEmptyPadMovesTheCueAndItsStepsFollow) {
    const auto step = rig.addStep(a);
    const Uuid emptyId = rig.pad(5).id;
    hold(0, 1.0);
    dragTo(centre(0) + QPoint(4, 0));
    settle();
    EXPECT_FALSE(grid->pointerAt(0).isMoveDragging) << "below 6 points the tile stays";
    dragTo(centre(5));
    settle();
    EXPECT_TRUE(grid->pointerAt(0).isMoveDragging);
    EXPECT_EQ(grid->moveTargets().hoverTargetId(), emptyId);
    EXPECT_EQ(grid->lookAt(5).strokeWidth, 2.5);
    savePng(*grid, "move_drag");
    release(centre(5));
    settle();

    EXPECT_EQ(s->playback().boardMove().boardMoveSourceId(), std::nullopt);
    EXPECT_EQ(rig.pad(5).title, "Alpha");
    EXPECT_EQ(rig.pad(5).id, emptyId) << "ids stay with their slots";
    EXPECT_TRUE(BoardMoveMode::isBoardPadEmpty(rig.pad(0)));
    EXPECT_EQ(s->document().show().stacks->front().steps.front().id, step.id);
    EXPECT_EQ(s->document().show().stacks->front().steps.front().buttonId, emptyId) << "the step follows its cue";
}

TEST_F(Gestures, DraggingOntoAFilledPadAsksAndSwaps) {
    rig.prompter->alertAnswers = {"Swap"};
    hold(0, 1.0);
    dragTo(centre(1));
    release(centre(1));
    settle();
    ASSERT_EQ(rig.prompter->alertsAsked.size(), 1u);
    EXPECT_EQ(rig.prompter->alertsAsked[0].title, "Pad already has a cue");
    EXPECT_EQ(rig.pad(0).title, "Bravo");
    EXPECT_EQ(rig.pad(1).title, "Alpha");
}

TEST_F(Gestures, DraggingOntoNothingKeepsTheMoveArmed) {
    hold(0, 1.0);
    dragTo(QPoint(2, 2));
    release(QPoint(2, 2));
    settle();
    EXPECT_EQ(s->playback().boardMove().boardMoveSourceId(), a.id);
    EXPECT_EQ(s->shell().statusMessage(), "Move still armed · drag onto another pad, or long-press again to cancel");
}

TEST_F(Gestures, AMoveFindsItsTileWhereverTheBoardSitsInTheWindow) {
    // The grid in a scroll view, scrolled while the pad is dragged and the window moved before a tap: the
    // pointer is taken in the grid's own coordinates, so the drop and the tap land on the tile under it.
    QScrollArea area;
    area.setWidget(grid.get());
    area.resize(grid->width() + 40, grid->height() - 80);
    area.show();
    settle();
    const Uuid emptyId = rig.pad(5).id;
    hold(0, 1.0);
    dragTo(centre(0) + QPoint(20, 0));
    settle(); // the grid is up to date before it is scrolled
    area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
    settleEvents();
    ASSERT_LT(grid->y(), -40) << "the grid moved in the window since the press";
    dragTo(centre(5));
    EXPECT_EQ(grid->moveTargets().hoverTargetId(), emptyId);
    release(centre(5));
    settleEvents();
    EXPECT_EQ(rig.pad(5).title, "Alpha");
    EXPECT_EQ(s->playback().boardMove().boardMoveSourceId(), std::nullopt);

    hold(5, 1.0);
    release(centre(5));
    area.move(area.pos() + QPoint(120, 90));
    area.verticalScrollBar()->setValue(0);
    settleEvents();
    click(7);
    EXPECT_EQ(rig.pad(7).title, "Alpha");
    EXPECT_TRUE(BoardMoveMode::isBoardPadEmpty(rig.pad(5)));
    area.takeWidget();
}

TEST_F(Gestures, TappingADestinationReplacesOrMovesWithoutFiringIt) {
    // A filled destination: Replace… then its confirmation.
    rig.prompter->alertAnswers = {"Replace…", "Replace"};
    hold(0, 1.0);
    release(centre(0));
    click(1);
    EXPECT_FALSE(playing(b)) << "a tap in move mode is a destination, not a fire";
    EXPECT_EQ(rig.prompter->alertsAsked.size(), 2u);
    EXPECT_EQ(rig.pad(1).title, "Alpha");
    EXPECT_TRUE(BoardMoveMode::isBoardPadEmpty(rig.pad(0)));

    // An empty destination takes the pad on a plain click (the press handler is off on empty slots).
    hold(1, 1.0);
    release(centre(1));
    click(7);
    EXPECT_EQ(rig.pad(7).title, "Alpha");
    EXPECT_EQ(s->playback().boardMove().boardMoveSourceId(), std::nullopt);
}

TEST_F(Gestures, AClickOnAnEmptySlotNeitherSelectsNorFires) {
    click(9);
    EXPECT_EQ(s->playback().selectedButtonId(), std::nullopt);
    EXPECT_FALSE(s->engine().isPlaying());
    EXPECT_EQ(s->playback().boardMove().boardMoveSourceId(), std::nullopt);
}

TEST_F(Gestures, WhileAudioPlaysAHoldIsRefusedButAClickStillActs) {
    s->playback().modes().setPadSecondPress(PadSecondPressAction::stop);
    click(0);
    ASSERT_TRUE(playing(a));
    rig.advance(0.2);
    press(centre(0));
    settle();
    EXPECT_EQ(s->shell().statusMessage(), "Stop active playback before moving cues");
    release(centre(0));
    settle();
    rig.advance(1.5); // the default fade-out
    EXPECT_FALSE(playing(a)) << "the second click took the pad's second-press action";
    EXPECT_EQ(s->playback().boardMove().boardMoveSourceId(), std::nullopt);
}

TEST_F(Gestures, ALostPressCancelsThePendingHold) {
    press(centre(0));
    settle();
    grid->hide();
    rig.advance(1.2);
    EXPECT_EQ(s->playback().boardMove().boardMoveSourceId(), std::nullopt);
    EXPECT_FALSE(grid->pointerAt(0).pressFingerDown);
}

} // namespace
} // namespace qv::test
