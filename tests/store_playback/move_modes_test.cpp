// Long-press move and swap of board pads and stack steps: arming on the store's clock, hit tests over
// the reported frames, and what a relocation does to the board, the stack links and the selection.
#include <gtest/gtest.h>

#include "support/PlaybackRig.h"

using namespace qv;
using namespace qv::test;

namespace {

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
        // Tiles 100 x 50 in a row; a larger frame under tile 1 to check that the smallest wins.
        s->setBoardPadGlobalFrames({{a.id, QRectF(0, 0, 100, 50)},
                                    {b.id, QRectF(100, 0, 100, 50)},
                                    {empty.id, QRectF(200, 0, 100, 50)},
                                    {rig.pad(3).id, QRectF(90, 0, 300, 200)}});
        stepA = rig.addStep(a);
        stepB = rig.addStep(b);
    }
    const SoundButton& slot(int i) const { return s->show().groups[0].pages[0].buttons[std::size_t(i)]; }
    const StackStep& step(int i) const { return s->show().stacks->front().steps[std::size_t(i)]; }

    PlaybackRig rig;
    AppStore* s = nullptr;
    SoundButton a, b, empty;
    StackStep stepA, stepB;
};

TEST_F(BoardMove, AHoldOfASecondPicksUpAPadWithContent) {
    s->scheduleBoardMoveArm(empty.id);
    EXPECT_NE(s->statusMessage().rfind("Hold to move", 0), 0u) << "an empty pad arms nothing";
    s->scheduleBoardMoveArm(a.id);
    EXPECT_EQ(s->statusMessage(), "Hold to move “Anthem”…");
    rig.advance(0.9);
    s->cancelBoardMoveArmTimer(); // released early
    rig.advance(0.5);
    EXPECT_FALSE(s->boardMoveSourceId());

    s->scheduleBoardMoveArm(a.id);
    rig.advance(1.05);
    EXPECT_EQ(s->boardMoveSourceId(), a.id);
    EXPECT_EQ(s->selectedButtonId(), a.id);
    EXPECT_EQ(s->statusMessage(), "MOVE · keep holding and drag to another pad");
}

TEST_F(BoardMove, AudioStartingDuringTheHoldRefusesTheMove) {
    const auto path = rig.tone("x.wav", 0.5f, 3);
    rig.cache(path);
    const auto sound = rig.soundPad(4, "X", path, 3);
    s->scheduleBoardMoveArm(a.id);
    s->fire(sound);
    rig.advance(1.1);
    EXPECT_FALSE(s->boardMoveSourceId());
    EXPECT_EQ(s->statusMessage(), "Stop active playback before moving cues");
}

TEST_F(BoardMove, EmptyPadsAndPlaceholders) {
    s->beginBoardMoveMode(empty.id, true);
    EXPECT_EQ(s->statusMessage(), "Choose a cue with content to move");
    const auto marker = rig.editPad(5, [](SoundButton& p) { p.kind = ButtonKind::placeholder; });
    EXPECT_FALSE(AppStore::isBoardPadEmpty(marker));
    s->beginBoardMoveMode(marker.id, true);
    EXPECT_EQ(s->boardMoveSourceId(), marker.id);
    s->beginBoardMoveMode(marker.id, true);
    EXPECT_FALSE(s->boardMoveSourceId());
    EXPECT_EQ(s->statusMessage(), "Move cancelled");
    s->setStatusMessage("x");
    s->cancelBoardMoveMode(false);
    EXPECT_EQ(s->statusMessage(), "x") << "nothing to cancel, nothing said";
}

TEST_F(BoardMove, HoverAndDropHitTheSmallestFrameButNeverTheSource) {
    s->beginBoardMoveMode(a.id, false);
    s->updateBoardMoveHover(QPointF(150, 10), a.id);
    EXPECT_EQ(s->boardMoveHoverTargetId(), b.id) << "tile 1, not the larger frame behind it";
    s->updateBoardMoveHover(QPointF(10, 10), a.id);
    EXPECT_FALSE(s->boardMoveHoverTargetId());
    s->completeBoardMoveDrag(a.id, QPointF(10, 10));
    EXPECT_EQ(s->statusMessage(), "Move still armed · drag onto another pad, or long-press again to cancel");
    EXPECT_EQ(s->boardMoveSourceId(), a.id);
    EXPECT_EQ(s->boardPadId(QPointF(100, 0), std::nullopt), b.id) << "left and top edges belong to the frame";
    EXPECT_EQ(s->boardPadId(QPointF(99.9, 49.9), std::nullopt), a.id);
}

TEST_F(BoardMove, DroppingOnAnEmptyPadMovesWithoutAsking) {
    s->beginBoardMoveMode(a.id, false);
    s->completeBoardMoveDrag(a.id, QPointF(250, 10));
    EXPECT_TRUE(rig.prompter->alertsAsked.empty());
    EXPECT_EQ(slot(2).id, empty.id);
    EXPECT_EQ(slot(2).title, "Anthem");
    EXPECT_EQ(slot(0).id, a.id);
    EXPECT_TRUE(AppStore::isBoardPadEmpty(slot(0)));
    EXPECT_EQ(step(0).buttonId, empty.id) << "the step follows its cue";
    EXPECT_EQ(s->statusMessage(), "Moved “Anthem”");
    EXPECT_EQ(s->undoMenuTitle(), "Undo Move board cue");
    EXPECT_EQ(s->selectedButtonId(), empty.id);
    EXPECT_FALSE(s->boardMoveSourceId());
    EXPECT_TRUE(s->isDirty());
}

TEST_F(BoardMove, SwapAndReplaceRewriteTheStackLinks) {
    auto unlinked = stepA;
    unlinked.id = Uuid::random();
    unlinked.buttonId.reset();
    s->editShow([&](ShowSet& show) { show.stacks->front().steps.push_back(unlinked); });

    rig.prompter->alertAnswers = {"Swap"};
    EXPECT_TRUE(s->proposeBoardCueRelocation(a.id, b.id));
    EXPECT_EQ(rig.prompter->alertsAsked.back().message, "“Anthem” → “Bell”.\n\nSwap exchanges both pads.\nReplace "
                                                        "deletes the destination cue and moves this one there.");
    EXPECT_EQ(slot(0).title, "Bell");
    EXPECT_EQ(slot(1).title, "Anthem");
    EXPECT_EQ(step(0).buttonId, b.id);
    EXPECT_EQ(step(1).buttonId, a.id);
    EXPECT_EQ(step(2).buttonId, std::nullopt);
    EXPECT_EQ(s->statusMessage(), "Swapped “Anthem” ↔ “Bell”");

    rig.prompter->alertAnswers = {"Replace…", "Replace"};
    EXPECT_TRUE(s->proposeBoardCueRelocation(b.id, a.id)); // Anthem (now in slot 1) over Bell (slot 0)
    EXPECT_EQ(rig.prompter->alertsAsked.back().style, StoreAlert::Style::critical);
    EXPECT_EQ(slot(0).title, "Anthem");
    EXPECT_TRUE(AppStore::isBoardPadEmpty(slot(1)));
    EXPECT_EQ(slot(1).id, b.id);
    EXPECT_EQ(step(0).buttonId, a.id) << "Anthem's step followed it";
    EXPECT_EQ(step(1).buttonId, std::nullopt) << "Bell's step lost its link";
    EXPECT_EQ(s->statusMessage(), "Replaced “Bell” with “Anthem”");
}

TEST_F(BoardMove, ACancelledProposalKeepsTheSourcePickedUp) {
    s->beginBoardMoveMode(a.id, false);
    for (const auto& answers : {std::deque<std::string>{"Cancel"}, std::deque<std::string>{"Replace…", "Cancel"}}) {
        rig.prompter->alertAnswers = answers;
        EXPECT_FALSE(s->proposeBoardCueRelocation(a.id, b.id));
        EXPECT_EQ(slot(0).title, "Anthem");
        EXPECT_EQ(s->boardMoveSourceId(), a.id);
    }
}

TEST_F(BoardMove, ARunningStackRefusesEvenInSilence) {
    s->setStackRunning(true);
    EXPECT_FALSE(s->proposeBoardCueRelocation(a.id, empty.id));
    EXPECT_EQ(s->statusMessage(), "Stop active playback before moving cues");
    EXPECT_EQ(slot(0).title, "Anthem");
}

TEST_F(BoardMove, AMoveToAnotherPageShowsThatPage) {
    SoundPage second;
    second.name = "Second";
    second.columns = 2;
    second.rows = 1;
    second.ensureCapacity();
    const Uuid target = second.buttons[1].id;
    s->editShow([&](ShowSet& show) { show.groups[0].pages.push_back(second); });
    EXPECT_TRUE(s->proposeBoardCueRelocation(a.id, target));
    EXPECT_EQ(s->show().groups[0].selectedPageIndex, 1);
    EXPECT_EQ(s->currentPage().buttons[1].title, "Anthem");
    EXPECT_EQ(s->selectedButtonId(), target);
}

// ---- Stack step move mode -----------------------------------------------------------------------------

class StepMove : public ::testing::Test {
protected:
    void SetUp() override {
        s = &rig.begin();
        s->setStackShowMode(false);
        const auto pad = rig.pad(0);
        for (const char* t : {"A", "B", "C", "D"}) {
            rig.addStep(pad);
            s->editShow([&](ShowSet& show) { show.stacks->front().steps.back().title = t; });
            steps.push_back(s->show().stacks->front().steps.back());
        }
        s->addStack("Other");
        other = *s->activeStackId();
        s->selectStack(s->show().stacks->front().id);
        // Rows 20 high from y = 0; the rail beside them.
        std::map<Uuid, QRectF> rows;
        for (int i = 0; i < 4; ++i)
            rows[steps[std::size_t(i)].id] = QRectF(200, 20 * i, 400, 20);
        s->setStackStepGlobalFrames(rows);
        s->setStackRailGlobalFrames(
            {{s->show().stacks->front().id, QRectF(0, 0, 150, 30)}, {other, QRectF(0, 30, 150, 30)}});
    }
    std::string order() const {
        std::string o;
        for (const auto& st : s->show().stacks->front().steps)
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
    for (const Case& c : {Case{0, QPointF(300, 50), "BCAD"}, // lower half of C: after it
                          Case{3, QPointF(300, 21), "ADBC"}, // upper half of B: before it
                          Case{1, QPointF(10, 10), "ACDB"}}) // its own stack in the rail: the end
    {
        s->editShow([&](ShowSet& show) { show.stacks->front().steps = steps; });
        s->beginStackMoveMode(steps[std::size_t(c.source)].id, false);
        s->completeStackMoveDrag(steps[std::size_t(c.source)].id, c.at);
        EXPECT_EQ(order(), c.order);
        EXPECT_FALSE(s->stackMoveSourceId());
        EXPECT_EQ(s->undoMenuTitle(), "Undo Move stack step");
    }
}

TEST_F(StepMove, HoverPrefersTheRailAndMarksTheHalf) {
    s->beginStackMoveMode(steps[0].id, false);
    s->updateStackMoveHover(QPointF(300, 30), steps[0].id);
    EXPECT_EQ(s->stackMoveHoverStepId(), steps[1].id);
    EXPECT_TRUE(s->stackMoveInsertAfter()) << "the exact middle counts as the lower half";
    s->updateStackMoveHover(QPointF(300, 29.9), steps[0].id);
    EXPECT_FALSE(s->stackMoveInsertAfter());
    s->setStackRailGlobalFrames({{other, QRectF(0, 0, 1000, 1000)}});
    s->updateStackMoveHover(QPointF(300, 30), steps[0].id);
    EXPECT_EQ(s->stackMoveHoverStackId(), other);
    EXPECT_FALSE(s->stackMoveHoverStepId());
    s->completeStackMoveDrag(steps[0].id, QPointF(300, 10)); // over its own row, inside the rail
    EXPECT_EQ(s->activeStackId(), other);
    EXPECT_EQ(s->stackPlayhead(), 0);
    EXPECT_EQ(s->selectedStackStepId(), steps[0].id);
    EXPECT_EQ(s->statusMessage(), "Moved “A” → Other · #1");
    EXPECT_EQ(s->show().stacks->back().steps.at(0).id, steps[0].id) << "the step moved whole";
}

TEST_F(StepMove, RefusalsAndMisses) {
    s->setStackShowMode(true);
    s->scheduleStackMoveArm(steps[0].id);
    EXPECT_EQ(s->statusMessage(), "Exit show mode to rearrange steps");
    s->setStackShowMode(false);
    s->setStackRunning(true);
    s->beginStackMoveMode(steps[0].id, false);
    EXPECT_EQ(s->statusMessage(), "Stop the running stack before moving steps");
    s->setStackRunning(false);

    s->scheduleStackMoveArm(steps[0].id);
    EXPECT_EQ(s->statusMessage(), "Hold to move “A”…");
    s->setStackRunning(true); // a stack starts during the hold
    rig.advance(1.1);
    EXPECT_FALSE(s->stackMoveSourceId());
    EXPECT_EQ(s->statusMessage(), "Stop the running stack before moving steps");
    s->setStackRunning(false);

    s->beginStackMoveMode(steps[0].id, false);
    s->completeStackMoveDrag(steps[0].id, QPointF(300, 5)); // only its own row
    EXPECT_EQ(s->statusMessage(), "Move still armed · drag onto another step or a stack in the left rail");
    s->setStackRailGlobalFrames({{Uuid::random(), QRectF(0, 0, 150, 30)}});
    s->completeStackMoveDrag(steps[0].id, QPointF(10, 10)); // a stale rail row
    EXPECT_EQ(order(), "ABCD");

    s->moveStackStep(steps[3].id, s->show().stacks->front().id, -5);
    EXPECT_EQ(order(), "DABC");
    s->moveStackStep(steps[3].id, s->show().stacks->front().id, 99);
    EXPECT_EQ(order(), "ABCD");
    s->beginStackMoveMode(steps[1].id, false);
    s->cancelStackMoveMode(false);
    EXPECT_EQ(s->statusMessage(), "Move cancelled");
    EXPECT_FALSE(s->stackMoveInsertAfter());
}

TEST_F(StepMove, SoundingAudioDoesNotBlockMoves) {
    const auto path = rig.tone("x.wav", 0.5f, 3);
    rig.cache(path);
    s->fire(rig.soundPad(4, "X", path, 3));
    s->scheduleStackMoveArm(steps[2].id);
    rig.advance(1.1);
    EXPECT_EQ(s->stackMoveSourceId(), steps[2].id);
}

} // namespace
