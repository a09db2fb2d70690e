// Long-press move and swap of board pads and stack steps: arming on the store's clock, hit tests over
// the stack views' reported frames, and what a relocation does to the board, the stack links and the
// selection. (The board's own hit tests are the pad grid's: tests/board_grid/move_targets_test.cpp.)
#include <gtest/gtest.h>

#include "store/core/StorePrompter.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "support/PlaybackRig.h"

using namespace qv;
using namespace qv::test;

namespace {

// Carries a pad or a stack step from the hold, or a direct begin, to the drop, then checks the
// show, the selection and the status line. BoardMove has two filled pads with a step each and one
// empty pad; StepMove has four titled steps and a second, empty stack. The tests call the move
// methods directly, with the rig's clock supplying the hold time and its queued answers the dialog
// choices. The fixtures' pads and steps are copies from SetUp, so results are read back from the
// show.
class BoardMove : public ::testing::Test {
protected:
    void SetUp() override {
        s = &rig.begin();
        a = rig.editPad(0, [](SoundButton& b) {
            b.title = "Anthem";
            b.filePath = "/m/anthem.wav";
        });
        b = rig.editPad(1, [](SoundButton& p) { p.title = "Bell"; });
        empty = rig.pad(2);
        stepA = rig.addStep(a);
        stepB = rig.addStep(b);
    }
    // Reads the show on each call. The members a, b and empty keep their old titles after a move,
    // while their ids go on naming the slots.
    const SoundButton& slot(int i) const { return s->document().show().groups[0].pages[0].buttons[std::size_t(i)]; }
    const StackStep& step(int i) const { return s->document().show().stacks->front().steps[std::size_t(i)]; }

    PlaybackRig rig;
    AppStore* s = nullptr;
    SoundButton a, b, empty;
    StackStep stepA, stepB;
};

TEST_F(BoardMove, AHoldOfASecondPicksUpAPadWithContent) {
    s->playback().boardMove().scheduleBoardMoveArm(empty.id);
    // rfind with position 0 can match at the start only, so this is a starts-with test.
    EXPECT_NE(s->shell().statusMessage().rfind("Hold to move", 0), 0u) << "an empty pad arms nothing";
    s->playback().boardMove().scheduleBoardMoveArm(a.id);
    EXPECT_EQ(s->shell().statusMessage(), "Hold to move “Anthem”…");
    // 0.9 s is short of the hold. The further 0.5 s carries the clock to 1.4 s, where a timer left
    // running would have picked the pad up.
    rig.advance(0.9);
    s->playback().boardMove().cancelBoardMoveArmTimer(); // released early
    rig.advance(0.5);
    EXPECT_FALSE(s->playback().boardMove().boardMoveSourceId());

    s->playback().boardMove().scheduleBoardMoveArm(a.id);
    rig.advance(1.05);
    EXPECT_EQ(s->playback().boardMove().boardMoveSourceId(), a.id);
    EXPECT_EQ(s->playback().selectedButtonId(), a.id);
    EXPECT_EQ(s->shell().statusMessage(), "MOVE · keep holding and drag to another pad");
}

TEST_F(BoardMove, AudioStartingDuringTheHoldRefusesTheMove) {
    const auto path = rig.tone("x.wav", 0.5f, 3);
    rig.cache(path);
    const auto sound = rig.soundPad(4, "X", path, 3);
    // Nothing sounds yet, so the hold is accepted and the refusal must come from a second check
    // when the timer ends. The 3 s tone outlasts the 1.1 s wait.
    s->playback().boardMove().scheduleBoardMoveArm(a.id);
    s->playback().fire(sound);
    rig.advance(1.1);
    EXPECT_FALSE(s->playback().boardMove().boardMoveSourceId());
    EXPECT_EQ(s->shell().statusMessage(), "Stop active playback before moving cues");
}

TEST_F(BoardMove, EmptyPadsAndPlaceholders) {
    s->playback().boardMove().beginBoardMoveMode(empty.id, true);
    EXPECT_EQ(s->shell().statusMessage(), "Choose a cue with content to move");
    // This edit sets neither title nor file: a placeholder counts as content by its kind.
    const auto marker = rig.editPad(5, [](SoundButton& p) { p.kind = ButtonKind::placeholder; });
    EXPECT_FALSE(BoardMoveMode::isBoardPadEmpty(marker));
    s->playback().boardMove().beginBoardMoveMode(marker.id, true);
    EXPECT_EQ(s->playback().boardMove().boardMoveSourceId(), marker.id);
    s->playback().boardMove().beginBoardMoveMode(marker.id, true);
    EXPECT_FALSE(s->playback().boardMove().boardMoveSourceId());
    EXPECT_EQ(s->shell().statusMessage(), "Move cancelled");
    // Replaces the "Move cancelled" left from above, which would hide a repeated message.
    s->shell().setStatusMessage("x");
    s->playback().boardMove().cancelBoardMoveMode(false);
    EXPECT_EQ(s->shell().statusMessage(), "x") << "nothing to cancel, nothing said";
}

TEST_F(BoardMove, DroppingOnAnEmptyPadMovesWithoutAsking) {
    s->playback().boardMove().beginBoardMoveMode(a.id, false);
    s->playback().boardMove().completeBoardMoveDrag(a.id, empty.id);
    EXPECT_TRUE(rig.prompter->alertsAsked.empty());
    // Ids stay with the slots and the content travels: slot 2 keeps its id and takes the title,
    // slot 0 keeps a.id and becomes empty. Whatever names the cue by pad id must therefore be
    // rewritten, as the step and the selection are.
    EXPECT_EQ(slot(2).id, empty.id);
    EXPECT_EQ(slot(2).title, "Anthem");
    EXPECT_EQ(slot(0).id, a.id);
    EXPECT_TRUE(BoardMoveMode::isBoardPadEmpty(slot(0)));
    EXPECT_EQ(step(0).buttonId, empty.id) << "the step follows its cue";
    EXPECT_EQ(s->shell().statusMessage(), "Moved “Anthem”");
    EXPECT_EQ(s->document().undoMenuTitle(), "Undo Move board cue");
    EXPECT_EQ(s->playback().selectedButtonId(), empty.id);
    EXPECT_FALSE(s->playback().boardMove().boardMoveSourceId());
    EXPECT_TRUE(s->document().isDirty());
}

TEST_F(BoardMove, SwapAndReplaceRewriteTheStackLinks) {
    // A third step with no pad; the relinking must leave it unlinked.
    auto unlinked = stepA;
    unlinked.id = Uuid::random();
    unlinked.buttonId.reset();
    s->document().editShow([&](ShowSet& show) { show.stacks->front().steps.push_back(unlinked); });

    rig.prompter->alertAnswers = {"Swap"};
    EXPECT_TRUE(s->playback().boardMove().proposeBoardCueRelocation(a.id, b.id));
    EXPECT_EQ(rig.prompter->alertsAsked.back().message, "“Anthem” → “Bell”.\n\nSwap exchanges both pads.\nReplace "
                                                        "deletes the destination cue and moves this one there.");
    EXPECT_EQ(slot(0).title, "Bell");
    EXPECT_EQ(slot(1).title, "Anthem");
    // The links cross over with the content: step 0 goes from a.id to b.id and step 1 the other
    // way. Two passes, a to b and then b to a, would leave both steps on a.id.
    EXPECT_EQ(step(0).buttonId, b.id);
    EXPECT_EQ(step(1).buttonId, a.id);
    EXPECT_EQ(step(2).buttonId, std::nullopt);
    EXPECT_EQ(s->shell().statusMessage(), "Swapped “Anthem” ↔ “Bell”");

    // Replace takes two answers because it deletes a cue: one in the proposal, one in the critical
    // alert that follows.
    rig.prompter->alertAnswers = {"Replace…", "Replace"};
    EXPECT_TRUE(
        s->playback().boardMove().proposeBoardCueRelocation(b.id, a.id)); // Anthem (now in slot 1) over Bell (slot 0)
    EXPECT_EQ(rig.prompter->alertsAsked.back().style, StoreAlert::Style::critical);
    EXPECT_EQ(slot(0).title, "Anthem");
    EXPECT_TRUE(BoardMoveMode::isBoardPadEmpty(slot(1)));
    EXPECT_EQ(slot(1).id, b.id);
    // Step 0 goes from b.id to a.id, the very id that step 1 loses. Relinking first and then
    // clearing every a.id would unlink Anthem's step too.
    EXPECT_EQ(step(0).buttonId, a.id) << "Anthem's step followed it";
    EXPECT_EQ(step(1).buttonId, std::nullopt) << "Bell's step lost its link";
    EXPECT_EQ(s->shell().statusMessage(), "Replaced “Bell” with “Anthem”");
}

TEST_F(BoardMove, ACancelledProposalKeepsTheSourcePickedUp) {
    s->playback().boardMove().beginBoardMoveMode(a.id, false);
    // One round backs out at the proposal, the other at the confirmation. The move is begun once,
    // before the loop, so the second round also relies on the pickup surviving the first.
    for (const auto& answers : {std::deque<std::string>{"Cancel"}, std::deque<std::string>{"Replace…", "Cancel"}}) {
        rig.prompter->alertAnswers = answers;
        EXPECT_FALSE(s->playback().boardMove().proposeBoardCueRelocation(a.id, b.id));
        EXPECT_EQ(slot(0).title, "Anthem");
        EXPECT_EQ(s->playback().boardMove().boardMoveSourceId(), a.id);
    }
}

TEST_F(BoardMove, ARunningStackRefusesEvenInSilence) {
    // Sets the running state with no voice started. An empty target needs no answer, so the false
    // result is the refusal and not a cancelled dialog.
    s->stacks().setStackRunning(true);
    EXPECT_FALSE(s->playback().boardMove().proposeBoardCueRelocation(a.id, empty.id));
    EXPECT_EQ(s->shell().statusMessage(), "Stop active playback before moving cues");
    EXPECT_EQ(slot(0).title, "Anthem");
}

TEST_F(BoardMove, AMoveToAnotherPageShowsThatPage) {
    SoundPage second;
    second.name = "Second";
    second.columns = 2;
    second.rows = 1;
    // Fills the 2 by 1 grid with pads, so that buttons[1] exists and has an id to aim at.
    second.ensureCapacity();
    const Uuid target = second.buttons[1].id;
    s->document().editShow([&](ShowSet& show) { show.groups[0].pages.push_back(second); });
    EXPECT_TRUE(s->playback().boardMove().proposeBoardCueRelocation(a.id, target));
    EXPECT_EQ(s->document().show().groups[0].selectedPageIndex, 1);
    EXPECT_EQ(s->document().currentPage().buttons[1].title, "Anthem");
    EXPECT_EQ(s->playback().selectedButtonId(), target);
}

// ---- Stack step move mode -----------------------------------------------------------------------------

class StepMove : public ::testing::Test {
protected:
    // Show mode goes off because it refuses rearranging. The steps share one pad and differ by
    // their own titles; each is copied after its title is set, so the copies can restore the stack
    // between cases.
    void SetUp() override {
        s = &rig.begin();
        s->stacks().setStackShowMode(false);
        const auto pad = rig.pad(0);
        for (const char* t : {"A", "B", "C", "D"}) {
            rig.addStep(pad);
            s->document().editShow([&](ShowSet& show) { show.stacks->front().steps.back().title = t; });
            steps.push_back(s->document().show().stacks->front().steps.back());
        }
        s->stacks().addStack("Other");
        other = *s->stacks().activeStackId();
        s->stacks().selectStack(s->document().show().stacks->front().id);
        // Rows 20 high from y = 0; the rail beside them.
        std::map<Uuid, QRectF> rows;
        // Row i covers y from 20i to 20i + 20. Rows start at x = 200 and the rail ends at 150, so
        // no point hits both unless a test reports other frames.
        for (int i = 0; i < 4; ++i)
            rows[steps[std::size_t(i)].id] = QRectF(200, 20 * i, 400, 20);
        s->stacks().setStackStepGlobalFrames(rows);
        s->stacks().setStackRailGlobalFrames(
            {{s->document().show().stacks->front().id, QRectF(0, 0, 150, 30)}, {other, QRectF(0, 30, 150, 30)}});
    }
    std::string order() const {
        std::string o;
        for (const auto& st : s->document().show().stacks->front().steps)
            o += st.title;
        return o;
    }

    PlaybackRig rig;
    AppStore* s = nullptr;
    std::vector<StackStep> steps;
    Uuid other;
};

TEST_F(StepMove, DropsLandBeforeOrAfterTheRowUnderThePointer) {
    struct Case {
        int source;
        QPointF at;
        std::string order;
    };
    // y = 50 is exactly the middle of C (40 to 60) and counts as after it: BCD without A becomes
    // BCAD. y = 21 is above B's middle of 30, so D goes before B. (10, 10) is in the first stack's
    // rail row, so B is appended to ACD.
    for (const Case& c : {Case{0, QPointF(300, 50), "BCAD"}, // lower half of C: after it
                          Case{3, QPointF(300, 21), "ADBC"}, // upper half of B: before it
                          Case{1, QPointF(10, 10), "ACDB"}}) // its own stack in the rail: the end
    {
        // Restores the order changed by the previous case. It precedes the drop, so the undo title
        // below is the drop's own.
        s->document().editShow([&](ShowSet& show) { show.stacks->front().steps = steps; });
        s->stacks().beginStackMoveMode(steps[std::size_t(c.source)].id, false);
        s->stacks().completeStackMoveDrag(steps[std::size_t(c.source)].id, c.at);
        EXPECT_EQ(order(), c.order);
        EXPECT_FALSE(s->stacks().stackMoveSourceId());
        EXPECT_EQ(s->document().undoMenuTitle(), "Undo Move stack step");
    }
}

TEST_F(StepMove, HoverPrefersTheRailAndMarksTheHalf) {
    s->stacks().beginStackMoveMode(steps[0].id, false);
    s->stacks().updateStackMoveHover(QPointF(300, 30), steps[0].id);
    EXPECT_EQ(s->stacks().stackMoveHoverStepId(), steps[1].id);
    EXPECT_TRUE(s->stacks().stackMoveInsertAfter()) << "the exact middle counts as the lower half";
    s->stacks().updateStackMoveHover(QPointF(300, 29.9), steps[0].id);
    EXPECT_FALSE(s->stacks().stackMoveInsertAfter());
    // This rail frame covers the rows too, so the same point now hits both. The rail wins and the
    // step target is cleared, leaving a single destination.
    s->stacks().setStackRailGlobalFrames({{other, QRectF(0, 0, 1000, 1000)}});
    s->stacks().updateStackMoveHover(QPointF(300, 30), steps[0].id);
    EXPECT_EQ(s->stacks().stackMoveHoverStackId(), other);
    EXPECT_FALSE(s->stacks().stackMoveHoverStepId());
    s->stacks().completeStackMoveDrag(steps[0].id, QPointF(300, 10)); // over its own row, inside the rail
    EXPECT_EQ(s->stacks().activeStackId(), other);
    EXPECT_EQ(s->stacks().stackPlayhead(), 0);
    EXPECT_EQ(s->stacks().selectedStackStepId(), steps[0].id);
    EXPECT_EQ(s->shell().statusMessage(), "Moved “A” → Other · #1");
    EXPECT_EQ(s->document().show().stacks->back().steps.at(0).id, steps[0].id) << "the step moved whole";
}

TEST_F(StepMove, ATapOnARailStackTakesTheMovedStepThereOrSelectsIt) {
    struct Case {
        const char* name;
        std::optional<int> source; // the step being moved, if any
        bool tapOther;             // the tap lands on "Other", else on the first stack
        std::string firstOrder, otherOrder, status;
        std::int64_t playhead;
    };
    // With no move armed a tap just selects the stack. With one armed it appends the step: B lands
    // at index 0 of the empty Other, while A leaves its own stack first, so the end is index 3,
    // shown as #4.
    for (const Case& c : {Case{"select other", std::nullopt, true, "ABCD", "", "", 0},
                          Case{"move to other", 1, true, "ACD", "B", "Moved “B” → Other · #1", 0},
                          Case{"move to its own end", 0, false, "BCDA", "", "Moved “A” → Main Stack · #4", 3}}) {
        SCOPED_TRACE(c.name);
        s->document().editShow([&](ShowSet& show) {
            show.stacks->front().steps = steps;
            show.stacks->back().steps.clear();
        });
        s->stacks().selectStack(s->document().show().stacks->front().id);
        // A value that no case expects, so a playhead left untouched fails the check.
        s->stacks().setStackPlayhead(2);
        if (c.source) s->stacks().beginStackMoveMode(steps[std::size_t(*c.source)].id, false);
        s->shell().setStatusMessage("");
        const Uuid target = c.tapOther ? other : s->document().show().stacks->front().id;
        s->stacks().tapStack(target);
        EXPECT_EQ(order(), c.firstOrder);
        std::string otherOrder;
        for (const auto& st : s->document().show().stacks->back().steps)
            otherOrder += st.title;
        EXPECT_EQ(otherOrder, c.otherOrder);
        EXPECT_EQ(s->stacks().activeStackId(), target);
        EXPECT_EQ(s->stacks().stackPlayhead(), c.playhead);
        EXPECT_EQ(s->shell().statusMessage(), c.status);
        EXPECT_FALSE(s->stacks().stackMoveSourceId());
        const std::optional<Uuid> selected =
            c.source ? std::optional<Uuid>(steps[std::size_t(*c.source)].id) : std::nullopt; // Other has no step
        EXPECT_EQ(s->stacks().selectedStackStepId(), selected);
    }
}

TEST_F(StepMove, RefusalsAndMisses) {
    s->stacks().setStackShowMode(true);
    s->stacks().scheduleStackMoveArm(steps[0].id);
    EXPECT_EQ(s->shell().statusMessage(), "Exit show mode to rearrange steps");
    s->stacks().setStackShowMode(false);
    s->stacks().setStackRunning(true);
    s->stacks().beginStackMoveMode(steps[0].id, false);
    EXPECT_EQ(s->shell().statusMessage(), "Stop the running stack before moving steps");
    s->stacks().setStackRunning(false);

    s->stacks().scheduleStackMoveArm(steps[0].id);
    EXPECT_EQ(s->shell().statusMessage(), "Hold to move “A”…");
    // The hold was already accepted, so the state has to be checked again when the timer ends.
    s->stacks().setStackRunning(true); // a stack starts during the hold
    rig.advance(1.1);
    EXPECT_FALSE(s->stacks().stackMoveSourceId());
    EXPECT_EQ(s->shell().statusMessage(), "Stop the running stack before moving steps");
    s->stacks().setStackRunning(false);

    s->stacks().beginStackMoveMode(steps[0].id, false);
    s->stacks().completeStackMoveDrag(steps[0].id, QPointF(300, 5)); // only its own row
    EXPECT_EQ(s->shell().statusMessage(), "Move still armed · drag onto another step or a stack in the left rail");
    // The frame's id belongs to no stack in the show. The step must not leave its own stack for a
    // target that can't be found.
    s->stacks().setStackRailGlobalFrames({{Uuid::random(), QRectF(0, 0, 150, 30)}});
    s->stacks().completeStackMoveDrag(steps[0].id, QPointF(10, 10)); // a stale rail row
    EXPECT_EQ(order(), "ABCD");

    // The index is clamped: -5 becomes 0 and puts D first, 99 becomes the end and puts it last
    // again.
    s->stacks().moveStackStep(steps[3].id, s->document().show().stacks->front().id, -5);
    EXPECT_EQ(order(), "DABC");
    s->stacks().moveStackStep(steps[3].id, s->document().show().stacks->front().id, 99);
    EXPECT_EQ(order(), "ABCD");
    s->stacks().beginStackMoveMode(steps[1].id, false);
    s->stacks().cancelStackMoveMode(false);
    EXPECT_EQ(s->shell().statusMessage(), "Move cancelled");
    EXPECT_FALSE(s->stacks().stackMoveInsertAfter());
}

TEST_F(StepMove, SoundingAudioDoesNotBlockMoves) {
    const auto path = rig.tone("x.wav", 0.5f, 3);
    rig.cache(path);
    // X sounds throughout the hold. That blocks a pad move, but steps are held back by a running
    // stack, not by audio.
    s->playback().fire(rig.soundPad(4, "X", path, 3));
    s->stacks().scheduleStackMoveArm(steps[2].id);
    rig.advance(1.1);
    EXPECT_EQ(s->stacks().stackMoveSourceId(), steps[2].id);
}

} // namespace
