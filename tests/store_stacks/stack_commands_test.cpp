// Commands of other controls that reach the cue stacks: arming MIDI learn for a transport command (the
// dock's controls in learn mode and their context menus).
#include <gtest/gtest.h>

#include "engine/AudioEngine.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "support/PlaybackRig.h"

using namespace qv;
using namespace qv::test;

namespace {

class StackCommands : public ::testing::Test {
protected:
    void SetUp() override { s = &rig.begin(); }
    PlaybackRig rig;
    AppStore* s = nullptr;
};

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
    s->playback().fire(a);
    const bool multi = s->playback().multiPlay();
    const bool instant = s->playback().instantPlay();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        rig.midi->armed.clear();
        s->stacks().armMidiLearnCommand(c.command);
        rig.advance(0.05);
        ASSERT_EQ(rig.midi->armed.size(), 1u);
        EXPECT_EQ(rig.midi->armed[0], MidiLearnTarget::command(c.command));
        EXPECT_EQ(s->shell().statusMessage(), c.status);
        EXPECT_TRUE(s->engine().isButtonPlaying(a.id)) << "the command itself does not run";
        EXPECT_FALSE(s->engine().isPaused());
        EXPECT_EQ(s->playback().multiPlay(), multi);
        EXPECT_EQ(s->playback().instantPlay(), instant);
    }
}

} // namespace
