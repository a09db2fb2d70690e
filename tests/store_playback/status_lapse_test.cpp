// A status message that says what is going on is taken down once it stops being true: at the store's next
// tick after the state it describes has ended, unless another message has taken its place meanwhile.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/AudioEngine.h"
#include "store/command/ShowCommand.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "support/PlaybackRig.h"

using namespace qv;
using namespace qv::test;

namespace {

// Runs a table of states through one cycle: begin the state, read the status line, let the rig's
// time pass, end the state and expect an empty line. Time moves only through the rig's advance,
// which gives the store the chance to notice that a state is over. The cases share one store, so
// each pass has to clean up before the next begins.
class StatusLapse : public PlaybackTest {
protected:
    const std::string& status() const { return s->shell().statusMessage(); }
};

TEST_F(StatusLapse, AStateMessageLastsAsLongAsItsStateAndNoLonger) {
    const auto alpha = rig.cachedPad(0, "Alpha", 0.5f, 0.5);
    const auto bravo = rig.cachedPad(1, "Bravo", 0.5f, 4);
    struct Case {
        const char* name;
        std::function<void()> begin;
        std::string said;
        std::function<void()> end;
    };
    Playback& play = s->playback();
    const Case cases[] = {
        {"a pad plays to its end", [&] { play.fire(alpha); }, "Playing Alpha", [&] { rig.advance(0.6); }},
        {"the show paused by Space is resumed from the dock",
         [&] {
             // Space has to pause here instead of firing. Bravo lasts four seconds, so it cannot
             // run out while the pause is being checked.
             play.modes().setSpaceBarAction(SpaceBarAction::pause);
             play.fire(bravo);
             play.performSpaceBarAction();
         },
         "Paused", [&] { s->perform(ShowCommand::of(ShowCommand::Kind::togglePause)); }},
        {"the MIDI learn is cancelled on its banner", [&] { play.midiLearn().toggleGlobalMidiLearn(); },
         "MIDI Learn ON · click a pad or control, then press controller", [&] { play.midiLearn().clearMidiLearn(); }},
        {"an armed pad is left for another",
         [&] {
             play.modes().setInstantPlay(false);
             play.padPrimaryAction(alpha);
         },
         "Armed · Alpha · Space to fire", [&] { play.setSelectedButtonId(bravo.id); }},
        {"a pad moving on the board is let go", [&] { play.boardMove().beginBoardMoveMode(alpha.id, false); },
         "MOVE · keep holding and drag to another pad", [&] { play.boardMove().cancelBoardMoveMode(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.begin();
        EXPECT_EQ(status(), c.said);
        // Alpha lasts 0.5 s, so at 0.3 s it still sounds; the 0.6 s of its end step then carry it
        // past its end.
        rig.advance(0.3);
        EXPECT_EQ(status(), c.said) << "still true, still said";
        c.end();
        rig.advance(0.3);
        EXPECT_EQ(status(), "") << "taken down with its state";
        s->perform(ShowCommand::of(ShowCommand::Kind::hardStop));
        // A pause can outlast the Hard Stop and would hold up the next case, so it is lifted only
        // if it is still there; toggling blindly would start one.
        if (s->engine().isPaused()) s->perform(ShowCommand::of(ShowCommand::Kind::togglePause));
        play.modes().setInstantPlay(true);
        rig.advance(0.1);
    }

    // What was said after it stays, though the state the earlier message described ends.
    play.fire(alpha);
    s->shell().setStatusMessage("Saved Game Day.quorvale");
    // Alpha ends at 0.5 s, well within these 0.8 s, so its lapse has come due and must leave the
    // newer message alone.
    rig.advance(0.8);
    EXPECT_FALSE(s->engine().isButtonPlaying(alpha.id));
    EXPECT_EQ(status(), "Saved Game Day.quorvale");
}

} // namespace
