// Commands of other controls that reach the cue stacks: arming MIDI learn for a transport command (the
// dock's controls in learn mode and their context menus) and switching to the stacks workspace.
#include <gtest/gtest.h>

#include "engine/AudioEngine.h"
#include "store/command/ShowCommand.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"
#include "support/PlaybackRig.h"

using namespace qv;
using namespace qv::test;

namespace {

// Drives the store through the playback rig and reads the outcome back from the engine, the shell
// status, the document and the view. Both tests loop over a table inside one fixture, so state
// carries over from case to case. The first relies on that by keeping one pad playing throughout,
// while the second rebuilds its stacks and workspace mode at the start of each round.
class StackCommands : public PlaybackTest {};

TEST_F(StackCommands, ArmingLearnForACommandNamesItAndRunsNothing) {
    struct Case {
        MidiCommand command;
        const char* status;
    };
    const Case cases[] = {{MidiCommand::hardStop, "MIDI Learn · Hard stop all — press controller"},
                          {MidiCommand::release, "MIDI Learn · Release / Fade stop — press controller"},
                          {MidiCommand::pause, "MIDI Learn · Pause / Resume — press controller"},
                          {MidiCommand::multiPlay, "MIDI Learn · Toggle Multi-Play — press controller"},
                          {MidiCommand::toggleInstant, "MIDI Learn · Toggle Instant — press controller"}};
    const auto a = rig.cachedPad(0, "Alpha", 0.25f, 8);
    // This pad has to survive every case: a hard stop or release that really ran would silence it.
    s->playback().fire(a);
    // Read once before the loop, so a toggle that ran in any round shows as a difference from here
    // on.
    const bool multi = s->playback().modes().multiPlay();
    const bool instant = s->playback().modes().instantPlay();
    rig.midi->learning = true; // the service waits for the controller, so the message holds
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // Emptied each round so that the size check below counts this case's arming alone.
        rig.midi->armed.clear();
        s->stacks().armMidiLearnCommand(c.command);
        rig.advance(0.05);
        ASSERT_EQ(rig.midi->armed.size(), 1u);
        EXPECT_EQ(rig.midi->armed[0], MidiLearnTarget::command(c.command));
        EXPECT_EQ(s->shell().statusMessage(), c.status);
        EXPECT_TRUE(s->engine().isButtonPlaying(a.id)) << "the command itself does not run";
        EXPECT_FALSE(s->engine().isPaused());
        EXPECT_EQ(s->playback().modes().multiPlay(), multi);
        EXPECT_EQ(s->playback().modes().instantPlay(), instant);
    }
}

TEST_F(StackCommands, SwitchingToTheStacksWorkspaceLeavesAStackInFront) {
    struct Case {
        const char* name;
        WorkspaceMode mode;
        bool stacksBefore;
        // Makes the active id a random one that belongs to no stack in the show.
        bool staleActiveId;
        std::size_t stacksAfter;
    };
    const Case cases[] = {{"stacks, show without stacks", WorkspaceMode::stacks, false, false, 1},
                          {"stacks, active id of no stack", WorkspaceMode::stacks, true, true, 2},
                          {"stacks, active stack kept", WorkspaceMode::stacks, true, false, 2},
                          {"board, show without stacks", WorkspaceMode::board, false, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Start from the opposite mode, so that the command has a real switch to make.
        s->view().setWorkspaceMode(c.mode == WorkspaceMode::board ? WorkspaceMode::stacks : WorkspaceMode::board);
        s->document().editShow([&](ShowSet& show) {
            // Drops the stacks left by the previous case; a case without stacks stops here.
            show.stacks.reset();
            if (!c.stacksBefore) return;
            Quorvale one, two;
            one.name = "One";
            two.name = "Two";
            show.stacks = std::vector<Quorvale>{one, two};
        });
        // Taken before the command runs, as the command may itself add a stack.
        const auto before = s->document().show().stacks;
        // The last stack is made active, not the first, so keeping it can be told apart from
        // falling back to the front one.
        s->stacks().setActiveStackId(c.staleActiveId || !before ? Uuid::random() : before->back().id);

        s->perform(ShowCommand::workspaceMode(c.mode));
        EXPECT_EQ(s->view().workspaceMode(), c.mode);
        const auto& after = s->document().show().stacks;
        ASSERT_EQ(after ? after->size() : 0u, c.stacksAfter);
        // The board case ends with no stacks, so the front and back reads below must not be
        // reached.
        if (c.mode == WorkspaceMode::board) continue;
        if (!c.stacksBefore) {
            EXPECT_EQ(after->front().name, "Main Stack");
        }
        // A valid active id is kept, which here means Two; a stale id falls back to One, and a
        // show without stacks gets the newly made stack.
        const Uuid expected = c.stacksBefore && !c.staleActiveId ? after->back().id : after->front().id;
        EXPECT_EQ(s->stacks().activeStackId(), expected);
    }
}

} // namespace
