// The MIDI commands that act on a press, inside a real store: what each runs through perform() and says,
// the feedback note with its Note Off 80 ms later on the store's clock, the flash, Multi-Play with its pills
// and setting, and a command picked for learn instead of run in global learn mode.
#include "StoreMidiRig.h"
#include "store/view/ViewPrefs.h"

namespace qv::test {
namespace {

using MidiCommandTest = StoreMidiTest;
using K = ShowCommand::Kind;

// Each row puts the workspace in its starting mode, calls executeMidiCommand() directly and
// compares the commands recorded by performed(), the status text, the workspace left behind and
// the flash. The rows share one store and run in order, so a toggle made by one row is still in
// effect for the rows after it.
TEST_F(MidiCommandTest, EachCommandRunsThroughPerform) {
    const auto board = WorkspaceMode::board, stacks = WorkspaceMode::stacks;
    // GO brings the stacks forward as part of the one command it is.
    ShowCommand goWithStacksFirst = ShowCommand::of(K::stackGo);
    // The flag is part of what the row compares. A workspace command performed ahead of a plain GO
    // would fail the row, even though the stacks would also end up in front.
    goWithStacksFirst.stacksFirst = true;
    struct Case {
        MidiCommand command;
        WorkspaceMode from;
        // An empty list means that nothing may go through perform() at all, as for prevStandby on
        // the board.
        std::vector<ShowCommand> performs;
        std::optional<std::string> status; // none: the operation's own text
        WorkspaceMode to;
    };
    // The two standby commands appear twice because the workspace decides what they do.
    // nextStandby moves the standby in the stacks and skips in the playlist on the board, while
    // prevStandby has a counterpart only in the stacks.
    const std::vector<Case> cases = {
        {MidiCommand::fireSelected, board, {ShowCommand::of(K::fireSelectedPad)}, std::nullopt, board},
        {MidiCommand::stackGo, board, {goWithStacksFirst}, std::nullopt, stacks},
        {MidiCommand::release, stacks, {ShowCommand::of(K::release)}, "Release", stacks},
        {MidiCommand::hardStop, board, {ShowCommand::of(K::hardStop)}, "Hard Stop", board},
        {MidiCommand::pause, board, {ShowCommand::of(K::togglePause)}, std::nullopt, board},
        {MidiCommand::nextStandby, stacks, {ShowCommand::of(K::standbyNext)}, std::nullopt, stacks},
        {MidiCommand::nextStandby, board, {ShowCommand::of(K::playlistSkip)}, std::nullopt, board},
        {MidiCommand::prevStandby, stacks, {ShowCommand::of(K::standbyPrevious)}, std::nullopt, stacks},
        {MidiCommand::prevStandby, board, {}, "", board},
        {MidiCommand::resetPlayhead, stacks, {ShowCommand::of(K::stackResetPlayhead)}, std::nullopt, stacks},
        {MidiCommand::toggleInstant, board, {ShowCommand::of(K::toggleInstantPlay)}, std::nullopt, board},
        {MidiCommand::multiPlay, board, {ShowCommand::of(K::toggleMultiPlay)}, "Cue mode", board},
        {MidiCommand::boardMode, stacks, {ShowCommand::workspaceMode(board)}, "Board", board},
        {MidiCommand::stacksMode, board, {ShowCommand::workspaceMode(stacks)}, "Stacks", stacks},
    };
    for (const auto& c : cases) {
        const std::string name(title(c.command));
        s->view().setWorkspaceMode(c.from);
        // Without this reset the text of the previous row would still be there, and the row that
        // expects an empty status could not tell silence from a leftover message.
        s->shell().setStatusMessage("");
        // The count is taken per row and compared as a difference, because other rows may have
        // ended edits before stacksMode is reached.
        const int editsEnded = rig.focus->editsEnded;
        EXPECT_EQ(performed([&] { play().midiLearn().executeMidiCommand(c.command); }), c.performs) << name;
        if (c.status) {
            EXPECT_EQ(status(), *c.status) << name;
        }
        EXPECT_EQ(s->view().workspaceMode(), c.to) << name;
        // The flash is checked for every row, including the one that performs nothing, so it
        // cannot depend on a command having run.
        EXPECT_EQ(play().midiLearn().midiFlashCommandRaw(), std::string(json::toRaw(c.command))) << name;
        if (c.command == MidiCommand::stacksMode) {
            EXPECT_EQ(rig.focus->editsEnded, editsEnded + 1) << "the focus leaves the control that held it";
        }
    }
    // The flash runs on the rig's clock, so moving that clock past its end clears it without any
    // real waiting.
    rig.advance(0.71);
    EXPECT_FALSE(play().midiLearn().midiFlashCommandRaw());
}

TEST_F(MidiCommandTest, FeedbackIsANoteOnWithItsNoteOffEightyMillisecondsLater) {
    // Channel 0 in a binding matches every input channel, so the note sent on channel 1 below
    // reaches this one.
    auto feedback = commandOn(MidiCommand::prevStandby, 0, 40);
    // Channels count from 1 here and from 0 in the status byte, so output channel 3 gives 0x92 for
    // Note On and 0x82 for Note Off.
    feedback.outChannel = 3;
    feedback.outNote = 41;
    feedback.sendOnExecute = true;
    setCommands({feedback});
    s->view().setWorkspaceMode(WorkspaceMode::board);

    // On the board the command does nothing, yet flashes and answers.
    EXPECT_TRUE(performed([&] { noteOn(1, 40); }).empty());
    EXPECT_EQ(play().midiLearn().midiFlashCommandRaw(), "prevStandby");
    EXPECT_EQ(sent(), messages({{0x92, 41, 100}}));
    // The two steps straddle the 80 ms: at 79 ms only the Note On has left, at 81 ms the Note Off
    // has followed it.
    rig.advance(0.079);
    EXPECT_EQ(sent(), messages({{0x92, 41, 100}}));
    rig.advance(0.002);
    EXPECT_EQ(sent(), messages({{0x92, 41, 100}, {0x82, 41, 0}}));

    // The command's first binding decides, whichever binding matched, and only with a note and the switch on.
    struct Case {
        const char* name;
        bool sendOnExecute;
        std::optional<std::uint8_t> outNote;
        bool output;
        bool answers;
    };
    const Case cases[] = {
        {"feedback off", false, 41, true, false},
        {"no output note", true, std::nullopt, true, false},
        {"MIDI output off", true, 41, false, false},
        {"everything set", true, 41, true, true},
    };
    for (const auto& c : cases) {
        // Both bindings belong to the same command, and the note played below matches only the
        // second. That one has its own output note 60 and its switch on, so if the matching
        // binding decided, note 60 would turn up in the rows that expect silence.
        auto first = commandOn(MidiCommand::toggleInstant, 0, 50);
        first.outChannel = 16;
        first.outNote = c.outNote;
        first.sendOnExecute = c.sendOnExecute;
        auto second = commandOn(MidiCommand::toggleInstant, 0, 51);
        second.outNote = 60;
        second.sendOnExecute = true;
        setCommands({first, second});
        service->setOutputEnabled(c.output);
        // The backend keeps what it received, so each row starts from an empty list and sees only
        // its own messages.
        backend->clearReceived();
        noteOn(1, 51);
        // This goes past the 80 ms, so the Note Off falls into the row that caused it and cannot
        // leak into the next one.
        rig.advance(0.1);
        EXPECT_EQ(sent(), c.answers ? messages({{0x9F, 41, 100}, {0x8F, 41, 0}}) : messages({})) << c.name;
    }
}

TEST_F(MidiCommandTest, MultiPlaySwitchesThePillsAndTheSetting) {
    // The loop expects off first and then on, which holds only when Multi-Play starts on, so the
    // test stops here otherwise.
    ASSERT_TRUE(play().modes().multiPlay());
    // The two pills mirror each other: cue is lit exactly when Multi-Play is not. The stored
    // setting has to follow in both directions, so both are checked after each toggle.
    for (const bool on : {false, true}) {
        play().midiLearn().executeMidiCommand(MidiCommand::multiPlay);
        EXPECT_EQ(play().modes().multiPlay(), on);
        EXPECT_EQ(play().modes().isOn(ModePillID::multiPlay), on);
        EXPECT_EQ(play().modes().isOn(ModePillID::cue), !on);
        EXPECT_EQ(rig.settings->boolValue("qv.multiPlay"), on);
        EXPECT_EQ(status(), on ? "Multi-Play ON" : "Cue mode");
    }
}

TEST_F(MidiCommandTest, InGlobalLearnACommandIsPickedForLearnInsteadOfRun) {
    const auto pad = rig.cachedPad(0, "Bed", 0.5f, 5);
    // A pad is playing before the learn starts, so a Hard Stop that ran by mistake would show as a
    // silenced pad as well as a performed command.
    s->perform(ShowCommand::fire(pad.id));
    auto binding = commandOn(MidiCommand::hardStop, 0, 36);
    binding.outNote = 36;
    binding.sendOnExecute = true;
    setCommands({binding});
    play().midiLearn().toggleGlobalMidiLearn();

    EXPECT_TRUE(performed([&] { noteOn(1, 36); }).empty());
    EXPECT_TRUE(s->engine().isButtonPlaying(pad.id));
    EXPECT_EQ(service->learnTarget(), MidiLearnTarget::command(MidiCommand::hardStop));
    EXPECT_EQ(play().midiLearn().midiLearnBanner(), "MIDI LEARN · Hard stop all — press controller");
    EXPECT_EQ(play().midiLearn().midiFlashCommandRaw(), "hardStop");
    // Waiting past the 80 ms also catches a Note Off that was scheduled although the command was
    // only picked.
    rig.advance(0.1);
    EXPECT_TRUE(sent().empty()) << "no feedback for a command that did not run";
}

// The command runs and its Note On leaves at once, but the store is destroyed before the 80 ms are
// over. The scheduled Note Off must neither be sent nor touch the destroyed store.
TEST_F(MidiCommandTest, AFeedbackNoteOffDueAfterTheStoreIsGoneIsNotSent) {
    auto binding = commandOn(MidiCommand::toggleInstant, 0, 36);
    binding.outNote = 36;
    binding.sendOnExecute = true;
    setCommands({binding});
    play().midiLearn().executeMidiCommand(MidiCommand::toggleInstant);
    // Pending writes are waited for first, so that none is still under way when the store is
    // destroyed.
    rig.waitForWrites();
    rig.store.reset();
    // The clock outlives the store and is moved directly here. 0.2 s is well past the moment the
    // Note Off was due.
    rig.clock->advance(0.2);
    EXPECT_EQ(sent(), messages({{0x90, 36, 100}}));
}

} // namespace
} // namespace qv::test
