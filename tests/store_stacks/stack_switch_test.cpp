// Changing the stack in front while a sequence waits: pending pre-waits and auto-continues never fire a
// cue once another stack is active, and the stack operations that act on a stack by id leave the active
// stack alone. Also a renumber that cannot hand out numbers says so.
#include <gtest/gtest.h>

#include "store/document/ShowDocument.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "support/PlaybackRig.h"

using namespace qv;
using namespace qv::test;

namespace {

class StackSwitch : public PlaybackTest {
protected:
    const Quorvale& first() const { return s->document().show().stacks->front(); }
    /// A second stack after the test stack; the test stack stays active.
    Uuid addOther() {
        s->stacks().addStack("Other");
        const Uuid id = s->document().show().stacks->back().id;
        s->stacks().selectStack(first().id);
        return id;
    }
    /// Starts the test stack so that Bravo is due 0.5 s later (an auto-continue after Alpha).
    void goWithPendingContinue() {
        const auto a = rig.cachedPad(0, "Alpha", 0.25f, 2);
        const auto b = rig.cachedPad(1, "Bravo", 0.5f, 2);
        rig.addStep(a, StackContinueMode::afterDelay, 0, 0.5);
        rig.addStep(b);
        s->stacks().stackGo();
        ASSERT_TRUE(s->stacks().stackRunning());
    }
    /// Whether Bravo's level was heard after `from` seconds.
    bool bravoHeard(double from) const { return rig.firstAbove(0.6f, std::size_t(from * StoreRig::kRate)) >= 0; }
};

TEST_F(StackSwitch, EveryChangeOfTheActiveStackCancelsThePendingContinue) {
    // Each way the rail changes the active stack, while Alpha's auto-continue is pending.
    const std::vector<std::pair<const char*, std::function<void(AppStore&, const Uuid& other)>>> ways = {
        {"select", [](AppStore& st, const Uuid& o) { st.stacks().selectStack(o); }},
        {"set active", [](AppStore& st, const Uuid& o) { st.stacks().setActiveStackId(o); }},
        {"duplicate", [](AppStore& st, const Uuid&) { st.stacks().duplicateActiveStack(); }},
        {"delete active", [](AppStore& st, const Uuid&) { st.stacks().deleteActiveStack(); }},
    };
    for (const auto& [name, change] : ways) {
        SCOPED_TRACE(name);
        PlaybackRig fresh;
        s = &fresh.begin();
        const auto a = fresh.cachedPad(0, "Alpha", 0.25f, 2);
        const auto b = fresh.cachedPad(1, "Bravo", 0.5f, 2);
        fresh.addStep(a, StackContinueMode::afterDelay, 0, 0.5);
        fresh.addStep(b);
        s->stacks().addStack("Other");
        const Uuid other = s->document().show().stacks->back().id;
        s->stacks().selectStack(s->document().show().stacks->front().id);
        s->stacks().stackGo();
        fresh.advance(0.2);
        change(*s, other);
        EXPECT_FALSE(s->stacks().stackRunning());
        fresh.advance(1.0);
        EXPECT_LT(fresh.firstAbove(0.6f), 0) << "Bravo fired after the stack changed";
    }
}

TEST_F(StackSwitch, RenameByIdKeepsTheActiveStackAndItsSequence) {
    const Uuid other = addOther();
    goWithPendingContinue();
    rig.advance(0.2);
    s->stacks().renameStack(other, "Renamed");
    EXPECT_EQ(s->stacks().activeStackId(), first().id);
    EXPECT_EQ(s->document().show().stacks->back().name, "Renamed");
    EXPECT_EQ(first().name, s->document().show().stacks->front().name);
    EXPECT_TRUE(s->stacks().stackRunning());
    rig.advance(1.0);
    EXPECT_TRUE(bravoHeard(0.45)); // the running stack carried on
}

TEST_F(StackSwitch, DeletingAnotherStackLeavesTheActiveOneRunning) {
    const Uuid other = addOther();
    goWithPendingContinue();
    s->stacks().deleteStack(other);
    EXPECT_EQ(s->document().show().stacks->size(), 1u);
    EXPECT_EQ(s->stacks().activeStackId(), first().id);
    EXPECT_TRUE(s->stacks().stackRunning());
    s->stacks().deleteStack(first().id); // the last stack stays
    EXPECT_EQ(s->document().show().stacks->size(), 1u);
}

TEST_F(StackSwitch, DuplicateByIdCopiesThatStackAndMakesTheCopyActive) {
    const Uuid other = addOther();
    s->stacks().duplicateStack(other);
    ASSERT_EQ(s->document().show().stacks->size(), 3u);
    EXPECT_EQ(s->document().show().stacks->back().name, "Other copy");
    EXPECT_EQ(s->stacks().activeStackId(), s->document().show().stacks->back().id);
}

TEST_F(StackSwitch, ARenumberThatGivesUpSaysSoOnTheStatusLine) {
    const auto a = rig.cachedPad(0, "Alpha", 0.25f, 1);
    auto st = rig.addStep(a);
    st.cueNumber = "1";
    s->stacks().updateStackStep(st);
    auto st2 = rig.addStep(a);
    st2.cueNumber = "2";
    s->stacks().updateStackStep(st2);
    s->shell().setStatusMessage("Ready");
    s->stacks().renumberActiveStack("1", 1e-20, "", "", false); // every next number is the same
    EXPECT_EQ(s->shell().statusMessage(), "Renumber stopped · the step repeats numbers — choose another start or step");
    EXPECT_EQ(first().steps[1].cueNumber, "2");
}

} // namespace
