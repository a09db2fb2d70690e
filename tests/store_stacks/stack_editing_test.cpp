// Managing stacks and editing their steps: what each operation leaves in the show, the selection and
// the history, and what it leaves alone.
#include <gtest/gtest.h>

#include <functional>

#include "engine/AudioEngine.h"
#include "store/document/ShowDocument.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "support/PlaybackRig.h"

using namespace qv;
using namespace qv::test;

namespace {

// Runs the cue-stack store through edits on a test rig and reads the results back from the show
// document. Steps are mostly seeded straight into the document, then changed through the stacks
// object, and the outcome is checked in the stored steps, the active and selected ids, the status
// message and the undo depth. Tests that compare undo depth read it after their setup, because
// seeding goes through the same document. The helpers look at the front stack or the active stack,
// which are the same only until another stack is added or selected.
class StackEditing : public PlaybackTest {
protected:
    // Dereferences the show's optional stack list, so it must not be called while that list is
    // reset. The reference points into the live document and shows later edits at once.
    const std::vector<Quorvale>& stacks() const { return *s->document().show().stacks; }
    const Quorvale& first() const { return stacks().front(); }
    // Joins the step titles of the active stack, not the front one. With one-letter titles, a
    // whole order reads as a single word such as "BACD".
    std::string order() const {
        std::string o;
        const auto stack = s->stacks().activeStack();
        for (const auto& st : stack->steps)
            o += st.title;
        return o;
    }
    // Adds one step per letter, each through its own document edit and each linked to pad 0. It
    // bypasses appendStep, so these steps get no automatic cue number and do not take the stack's
    // default continue mode.
    void addSteps(const std::string& titles) {
        for (char t : titles) {
            StackStep st;
            st.title = std::string(1, t);
            st.buttonId = rig.pad(0).id;
            // The steps land in the front stack even when another stack is active.
            s->document().editShow([&](ShowSet& show) { show.stacks->front().steps.push_back(st); });
        }
    }
};

TEST_F(StackEditing, AddDuplicateAndDelete) {
    s->stacks().addStack("New Stack");
    s->stacks().addStack("New Stack");
    // The show starts with one stack, so two additions make three. Equal names are accepted and
    // not made unique.
    ASSERT_EQ(stacks().size(), 3u);
    EXPECT_EQ(s->stacks().activeStackId(), stacks()[2].id);
    EXPECT_EQ(stacks()[1].name, stacks()[2].name);

    s->stacks().selectStack(first().id);
    addSteps("AB");
    // This is a copy of the step. Nothing changes in the show until it is handed back through
    // updateStackStep.
    auto numbered = first().steps[0];
    numbered.cueNumber = "7";
    numbered.hotkey = "x";
    s->stacks().updateStackStep(numbered);
    // Moves the playhead off the top, so that the 0 expected after duplicating proves the copy
    // starts with a playhead of its own.
    s->stacks().setStackPlayhead(1);
    s->stacks().duplicateActiveStack();
    // A reference into the stack list. The next duplicate grows that list, so it must not be used
    // after that call; later checks fetch back() again.
    const auto& copy = stacks().back();
    EXPECT_EQ(copy.name, "Main Stack copy");
    EXPECT_EQ(s->shell().statusMessage(), "Duplicated stack “Main Stack copy”");
    EXPECT_EQ(s->stacks().activeStackId(), copy.id);
    EXPECT_EQ(s->stacks().stackPlayhead(), 0);
    EXPECT_EQ(s->stacks().selectedStackStepId(), copy.steps[0].id);
    // Copied steps get fresh ids, while the cue number, hotkey and pad link are carried over
    // unchanged.
    EXPECT_NE(copy.steps[0].id, first().steps[0].id);
    EXPECT_EQ(copy.steps[0].cueNumber, "7");
    EXPECT_EQ(copy.steps[0].hotkey, "x");
    EXPECT_EQ(copy.steps[0].buttonId, first().steps[0].buttonId);
    s->stacks().duplicateActiveStack();
    EXPECT_EQ(stacks().back().name, "Main Stack copy copy");

    // Index 1 is the first "New Stack", which has no steps, so there is nothing in the copy to
    // select.
    s->stacks().selectStack(stacks()[1].id);
    s->stacks().duplicateActiveStack(); // an empty stack
    EXPECT_EQ(s->stacks().selectedStackStepId(), std::nullopt);

    s->stacks().selectStack(first().id);
    // The id is taken before the delete, because deleting the front stack shifts the others down
    // by one index.
    const auto second = stacks()[1].id;
    s->stacks().deleteActiveStack();
    EXPECT_EQ(s->stacks().activeStackId(), second) << "the former second stack";
    // The other edge: no stack follows the deleted one, so the stack at the same index cannot take
    // over.
    s->stacks().selectStack(stacks().back().id);
    s->stacks().deleteActiveStack();
    EXPECT_EQ(s->stacks().activeStackId(), stacks().front().id) << "deleting the last makes the first active";
}

TEST_F(StackEditing, TheLastStackStays) {
    const auto before = s->document().undoDepth();
    // A marker text. If the refused delete wrote any status, the marker would be gone.
    s->shell().setStatusMessage("x");
    s->stacks().deleteActiveStack();
    EXPECT_EQ(stacks().size(), 1u);
    EXPECT_EQ(s->document().undoDepth(), before);
    EXPECT_EQ(s->shell().statusMessage(), "x");
}

TEST_F(StackEditing, RenameNotesAndDefaultContinue) {
    // An empty name is stored as it is, with no fallback text.
    s->stacks().renameActiveStack("");
    EXPECT_EQ(first().name, "");
    addSteps("A");
    // The default is applied when appendStep creates a step. It is not written back into steps
    // that exist.
    s->stacks().setActiveStackDefaultContinue(StackContinueMode::afterEnd);
    EXPECT_EQ(first().steps[0].continueMode, StackContinueMode::stop) << "existing steps keep theirs";
    s->stacks().appendStep(rig.pad(1));
    EXPECT_EQ(first().steps.back().continueMode, StackContinueMode::afterEnd);

    // Notes typed in bursts: edits within 0.65 s merge.
    const auto depth = s->document().undoDepth();
    s->stacks().updateActiveStackNotes("a");
    // 0.3 s lies inside the merge window, so "a" and "ab" share one undo entry. The 1.0 s pause
    // further down lies outside it, so "abc" opens a second one.
    rig.advance(0.3);
    s->stacks().updateActiveStackNotes("ab");
    EXPECT_EQ(s->document().undoDepth(), depth + 1);
    rig.advance(1.0);
    s->stacks().updateActiveStackNotes("abc");
    EXPECT_EQ(s->document().undoDepth(), depth + 2);
    EXPECT_EQ(first().notes, "abc");

    // Points the active id at a stack that does not exist. The edits that follow must not fall
    // back to the first stack.
    s->stacks().setActiveStackId(Uuid::random());
    const auto d = s->document().undoDepth();
    s->stacks().renameActiveStack("nope");
    s->stacks().updateActiveStackNotes("nope");
    s->stacks().setActiveStackDefaultContinue(StackContinueMode::stop);
    EXPECT_EQ(s->document().undoDepth(), d) << "no active stack: nothing";
}

TEST_F(StackEditing, OnlyAChangeOfTheActiveStackEndsARunningSequence) {
    // Sets the running flag by hand, without a GO, so the test covers only which edits clear it.
    s->stacks().setStackRunning(true);
    s->stacks().renameActiveStack("T");
    s->stacks().updateActiveStackNotes("n");
    s->stacks().setActiveStackDefaultContinue(StackContinueMode::afterEnd);
    EXPECT_TRUE(s->stacks().stackRunning());
    // The order matters: the delete comes last, when the add and the duplicate have left three
    // stacks. With a single stack it would be refused and the flag would stay set.
    for (const auto& change : std::vector<std::function<void()>>{[&] { s->stacks().addStack("S"); },
                                                                 [&] { s->stacks().duplicateActiveStack(); },
                                                                 [&] { s->stacks().deleteActiveStack(); }}) {
        // Set again on each round, since the previous change has just cleared it.
        s->stacks().setStackRunning(true);
        change();
        EXPECT_FALSE(s->stacks().stackRunning());
    }
}

TEST_F(StackEditing, ResolvingTheActiveStackMakesOne) {
    // Leaves the show with no stack list at all. Resolving has to come before first(), which would
    // otherwise dereference an empty optional.
    s->document().editShow([](ShowSet& show) { show.stacks.reset(); });
    EXPECT_EQ(s->stacks().resolvedActiveStackIndex(), 0u);
    EXPECT_EQ(first().name, "Main Stack");
}

TEST_F(StackEditing, StepEditsMergePerStepAndReorderMovesBlocks) {
    addSteps("ABCD");
    const auto depth = s->document().undoDepth();
    auto a = first().steps[0];
    a.notes = "x";
    // Two edits of the same step with no time between them share one undo entry. Editing B right
    // afterwards opens another, so merging is keyed to the step and not only to the time.
    s->stacks().updateStackStep(a);
    a.notes = "xy";
    s->stacks().updateStackStep(a);
    EXPECT_EQ(s->document().undoDepth(), depth + 1);
    auto b = first().steps[1];
    b.notes = "z";
    s->stacks().updateStackStep(b);
    EXPECT_EQ(s->document().undoDepth(), depth + 2);

    // The target counts gaps in the order before the move. Moving index 1 to gap 3 puts B in front
    // of D and gives ACBD. Moving 0 and 2 to gap 4 puts A and C at the end as a block, giving
    // BDAC. Gap 2 lies inside the block 1 and 2, so the order stays.
    struct Case {
        std::set<std::size_t> from;
        std::size_t to;
        std::string order;
    };
    // A copy, not a reference, because each case restores ABCD from it after the previous move.
    const auto steps = first().steps;
    for (const auto& c :
         {Case{{1}, 0, "BACD"}, Case{{1}, 3, "ACBD"}, Case{{0, 2}, 4, "BDAC"}, Case{{1, 2}, 2, "ABCD"}}) {
        s->document().editShow([&](ShowSet& show) { show.stacks->front().steps = steps; });
        s->stacks().moveStackSteps(c.from, c.to);
        EXPECT_EQ(order(), c.order);
        // Checked for the last case as well, where the order comes out unchanged.
        EXPECT_EQ(s->document().undoMenuTitle(), "Undo Reorder stack");
    }
}

TEST_F(StackEditing, DuplicateAndRemoveSteps) {
    addSteps("ABC");
    // A gets 3 and B gets 4, so the copy of A cannot take the next whole number and falls back to
    // 3.1.
    auto a = first().steps[0];
    a.cueNumber = "3";
    s->stacks().updateStackStep(a);
    auto b = first().steps[1];
    b.cueNumber = "4";
    s->stacks().updateStackStep(b);
    s->stacks().setStackPlayhead(2);
    s->stacks().duplicateStackStep(a.id);
    EXPECT_EQ(order(), "AABC");
    EXPECT_EQ(first().steps[1].cueNumber, "3.1") << "4 is taken";
    EXPECT_EQ(s->stacks().selectedStackStepId(), first().steps[1].id);
    // The playhead is kept as an index. It stays 2 although the inserted copy pushes C to index 3
    // and B now stands there.
    EXPECT_EQ(s->stacks().stackPlayhead(), 2);
    s->stacks().duplicateStackStep(first().steps[3].id); // unnumbered C
    EXPECT_EQ(first().steps[4].cueNumber, std::nullopt);

    s->stacks().setSelectedStackStepId(first().steps[2].id);
    // The steps are now A, A, B, C, C and B is selected. After its removal the selection goes to
    // the first step, not to a neighbour.
    s->stacks().removeStackStep(first().steps[2].id);
    EXPECT_EQ(s->stacks().selectedStackStepId(), first().steps[0].id);
    // Cuts the stack to one step, so the next removal empties it and leaves nothing to select.
    s->document().editShow([](ShowSet& show) { show.stacks->front().steps.resize(1); });
    s->stacks().setSelectedStackStepId(first().steps[0].id);
    s->stacks().removeStackStep(first().steps[0].id);
    EXPECT_EQ(s->stacks().selectedStackStepId(), std::nullopt);
}

TEST_F(StackEditing, RenameWithAndWithoutThePad) {
    const auto pad = rig.editPad(0, [](SoundButton& p) { p.title = "Old"; });
    addSteps("A");
    const auto step = first().steps[0];
    // The answer is padded with spaces to show that titles are trimmed before they are stored. The
    // second argument of the rename decides whether the linked pad is renamed too.
    rig.prompter->textAnswers = {std::string("  Goal Horn  ")};
    EXPECT_TRUE(s->stacks().promptRenameStackStep(step.id, true));
    EXPECT_EQ(rig.prompter->textsAsked.back().text, "A");
    EXPECT_EQ(rig.prompter->textsAsked.back().message, "Updates this stack step and the linked pad title.");
    EXPECT_EQ(first().steps[0].title, "Goal Horn");
    EXPECT_EQ(rig.pad(0).title, "Goal Horn");
    EXPECT_EQ(s->shell().statusMessage(), "Renamed track · Goal Horn");

    // An answer of blanks is still an answer: it trims to nothing, the step becomes "Untitled" and
    // the call returns true.
    rig.prompter->textAnswers = {std::string("   ")};
    EXPECT_TRUE(s->stacks().promptRenameStackStep(step.id, false));
    EXPECT_EQ(first().steps[0].title, "Untitled");
    EXPECT_EQ(rig.pad(0).title, "Goal Horn");

    // No answer stands for a cancelled prompt. The call returns false and the title stays.
    rig.prompter->textAnswers = {std::nullopt};
    EXPECT_FALSE(s->stacks().promptRenameStackStep(step.id, true));
    EXPECT_EQ(first().steps[0].title, "Untitled");

    // Gives the pad a new id, so the step's link matches no pad even though the pad is still on
    // the board.
    s->document().editShow([&](ShowSet& show) { show.groups[0].pages[0].buttons[0].id = Uuid::random(); });
    rig.prompter->textAnswers = {std::string("Solo")};
    EXPECT_TRUE(s->stacks().promptRenameStackStep(step.id, true)) << "a step whose pad is gone is renamed alone";
    EXPECT_EQ(s->shell().statusMessage(), "Renamed track · Solo");
    (void)pad;
}

TEST_F(StackEditing, TitlesFromPads) {
    rig.editPad(0, [](SoundButton& p) { p.title = "A"; });
    addSteps("AA");
    const auto depth = s->document().undoDepth();
    // Clears the dirty flag first, so the later check shows whether the refresh set it. A refresh
    // that changes no title still adds one undo entry but leaves the flag clear.
    s->document().setIsDirty(false);
    s->stacks().refreshStepTitlesFromPads();
    EXPECT_EQ(s->shell().statusMessage(), "Titles already match pads");
    EXPECT_EQ(s->document().undoDepth(), depth + 1);
    EXPECT_FALSE(s->document().isDirty());
    rig.editPad(0, [](SoundButton& p) { p.title = "Horn"; });
    s->stacks().refreshStepTitlesFromPads();
    EXPECT_EQ(s->shell().statusMessage(), "Updated 2 titles from pads");
    EXPECT_EQ(order(), "HornHorn");
    rig.editPad(0, [](SoundButton& p) { p.title = ""; });
    s->stacks().refreshStepTitlesFromPads();
    EXPECT_EQ(order(), "HornHorn") << "a pad without a title leaves the step's";
}

TEST_F(StackEditing, FireOneStepAloneIgnoresItsSequencing) {
    const auto path = rig.tone("a.wav", 0.5f, 2);
    rig.cache(path);
    const auto pad = rig.soundPad(0, "Alpha", path, 2);
    // The step has a 1 s pre-wait and auto-continue and is then disarmed. In a normal GO each of
    // these would change what happens.
    auto step = rig.addStep(pad, StackContinueMode::afterDelay, 1.0, 0.0);
    step.armed = false;
    s->stacks().updateStackStep(step);
    // Nothing is selected yet, so the first call only reports that a step is needed.
    s->stacks().fireSelectedStackStepOnly();
    EXPECT_EQ(s->shell().statusMessage(), "Select a linked step to fire");
    s->stacks().setSelectedStackStepId(step.id);
    s->stacks().fireSelectedStackStepOnly();
    EXPECT_EQ(s->shell().statusMessage(), "Fired “Alpha” (solo)");
    EXPECT_TRUE(s->engine().isButtonPlaying(pad.id)) << "at once, disarmed, without its pre-wait";
    EXPECT_EQ(s->stacks().stackPlayhead(), 0);
    EXPECT_FALSE(s->stacks().stackRunning());
}

TEST_F(StackEditing, ArmAndDisarmAll) {
    addSteps("AB");
    s->stacks().setAllStepsArmed(false);
    EXPECT_EQ(s->shell().statusMessage(), "All steps disarmed");
    EXPECT_FALSE(first().steps[1].armed);
    EXPECT_EQ(s->document().undoMenuTitle(), "Undo Disarm all steps");
    s->stacks().setAllStepsArmed(true);
    EXPECT_TRUE(first().steps[0].armed);
    // The stack still exists but no id is active, and arming does not fall back to the first
    // stack.
    s->stacks().setActiveStackId(std::nullopt);
    s->stacks().setAllStepsArmed(false);
    EXPECT_TRUE(first().steps[0].armed) << "without an active id nothing happens";
}

TEST_F(StackEditing, ToggleArmedOrFlaggedFlipsTheStepAsTheStackHoldsItNow) {
    // Member pointers let one test body cover both toggles, each paired with the flag it must
    // flip.
    struct Case {
        const char* name;
        void (CueStacks::*toggle)(const Uuid&);
        bool StackStep::*flag;
    };
    for (const Case& c : {Case{"armed", &CueStacks::toggleStepArmed, &StackStep::armed},
                          Case{"flagged", &CueStacks::toggleStepFlagged, &StackStep::flagged}}) {
        SCOPED_TRACE(c.name);
        s->document().editShow([](ShowSet& show) { show.stacks->front().steps.clear(); });
        addSteps("AB");
        // Read from step B but also compared with step A at the end, which works because both
        // steps start with the same default.
        const bool before = first().steps[1].*c.flag;
        // Edited since a menu read it: the edit stays.
        auto edited = first().steps[1];
        edited.title = "Edited";
        edited.preWait = 2;
        // The toggle receives only an id, so it has to read the step as stored now. Working from
        // an older copy would undo this title and pre-wait.
        s->stacks().updateStackStep(edited);

        (s->stacks().*c.toggle)(edited.id);
        EXPECT_EQ(first().steps[1].*c.flag, !before);
        EXPECT_EQ(first().steps[1].title, "Edited");
        EXPECT_DOUBLE_EQ(first().steps[1].preWait, 2);
        EXPECT_EQ(first().steps[0].*c.flag, before) << "only that step";
        EXPECT_EQ(s->document().undoMenuTitle(), "Undo Edit stack step");
        (s->stacks().*c.toggle)(edited.id);
        EXPECT_EQ(first().steps[1].*c.flag, before);

        // A copy of the whole list, so the comparison covers each field of each step, not just the
        // flag.
        const auto unchanged = first().steps;
        (s->stacks().*c.toggle)(Uuid::random());
        EXPECT_EQ(first().steps, unchanged) << "a step that is gone changes nothing";
    }
}

// ---- Cue numbers on steps ----------------------------------------------------------------------------

TEST_F(StackEditing, SettingACueNumber) {
    addSteps("ABC");
    const auto a = first().steps[0].id, b = first().steps[1].id;
    // Numbers are trimmed before they are stored and compared. Matching is on the whole text, so
    // "12a" is free while "12" is taken.
    EXPECT_TRUE(s->stacks().setStackCueNumber(a, "  12 "));
    EXPECT_EQ(first().steps[0].cueNumber, "12");
    EXPECT_FALSE(s->stacks().setStackCueNumber(b, "12"));
    EXPECT_EQ(s->shell().statusMessage(), "12 is already used in this stack");
    EXPECT_EQ(first().steps[1].cueNumber, std::nullopt);
    EXPECT_TRUE(s->stacks().setStackCueNumber(b, "12a"));
    EXPECT_TRUE(s->stacks().setStackCueNumber(a, "12")) << "a step may keep its own number";
    // A blank number is accepted and clears the field, leaving the step unnumbered.
    EXPECT_TRUE(s->stacks().setStackCueNumber(a, "   "));
    EXPECT_EQ(first().steps[0].cueNumber, std::nullopt);
    EXPECT_FALSE(s->stacks().setStackCueNumber(Uuid::random(), "1"));

    // Another stack's numbers do not count.
    s->stacks().addStack("Other");
    // The number 12a belongs to a step in the first stack, so accepting it here shows that
    // uniqueness is checked within one stack.
    s->document().editShow([](ShowSet& show) { show.stacks->back().steps.push_back(StackStep{}); });
    EXPECT_TRUE(s->stacks().setStackCueNumber(stacks().back().steps[0].id, "12a"));
}

TEST_F(StackEditing, Renumbering) {
    s->stacks().renumberActiveStack("1", 1, "", "", false);
    EXPECT_EQ(s->shell().statusMessage(), "No numbered cues to renumber");
    addSteps("ABC");
    // With the last argument false, only steps that already have a number are renumbered, and so
    // far none has one.
    s->stacks().renumberActiveStack("1", 1, "", "", false);
    EXPECT_EQ(s->shell().statusMessage(), "No numbered cues to renumber");
    s->stacks().setStackCueNumber(first().steps[1].id, "x");
    // A blank start counts as 1, and the prefix is put in front, which gives "Q 1".
    s->stacks().renumberActiveStack("   ", 1, "Q ", "", false);
    EXPECT_EQ(s->shell().statusMessage(), "Renumbered 1 cues");
    EXPECT_EQ(first().steps[1].cueNumber, "Q 1");
    EXPECT_EQ(first().steps[0].cueNumber, std::nullopt) << "blank steps stay blank";
    // With the last argument true, blank steps are numbered too: the three steps become 10, 20 and
    // 30.
    s->stacks().renumberActiveStack("10", 10, "", "", true);
    EXPECT_EQ(first().steps[2].cueNumber, "30");
    EXPECT_EQ(s->document().undoMenuTitle(), "Undo Renumber stack");
    const auto depth = s->document().undoDepth();
    s->shell().setStatusMessage("x");
    // Adding 1e-20 to 1 gives 1 again in double precision, so the steps would share a number. The
    // call refuses before any edit, which is why the undo depth must not move.
    s->stacks().renumberActiveStack("1", 1e-20, "", "", true);
    EXPECT_EQ(first().steps[2].cueNumber, "30") << "too few distinct numbers: nothing changes";
    EXPECT_EQ(s->shell().statusMessage(), "Renumber stopped · the step repeats numbers — choose another start or step");
    EXPECT_EQ(s->document().undoDepth(), depth);
}

TEST_F(StackEditing, NewStepsTakeTheNextFreeNumberByTheSettings) {
    addSteps("AB");
    s->stacks().setStackCueNumber(first().steps[0].id, "5");
    // B, the last step, has no number, so the new one is built on A's 5 plus the increment of 1.
    // With the increment at 10 the following step gets 6 + 10 = 16.
    s->stacks().appendStep(rig.pad(1));
    EXPECT_EQ(first().steps.back().cueNumber, "6");
    rig.settings->setDouble("qv.ui.stacks.numberIncrement", 10);
    s->stacks().appendStep(rig.pad(1));
    EXPECT_EQ(first().steps.back().cueNumber, "16");
    rig.settings->setBool("qv.ui.stacks.autoNumber", false);
    s->stacks().appendStep(rig.pad(1));
    EXPECT_EQ(first().steps.back().cueNumber, std::nullopt);
}

} // namespace
