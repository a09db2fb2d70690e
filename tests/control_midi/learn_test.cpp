// MIDI learn inside a real store: the bindings a learned note or controller gives a pad, a stack step's
// pad and a command, with undo; the banners and their timing; the global learn mode; and the learn steps
// that an arm, a toggle or a clear cancels, so a learn armed meanwhile survives.
#include "StoreMidiRig.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/stacks/CueStacks.h"

namespace qv::test {
namespace {

using MidiLearnTest = StoreMidiTest;

// Builds a binding with every field given, in the order input channel, note, controller, then
// output channel, note, velocity, send on fire and Note Off on stop. An expected value written
// this way also catches a learn that changes a field it should have left alone.
MidiBinding binding(int inChannel, std::optional<int> inNote, std::optional<int> inCC, int outChannel,
                    std::optional<int> outNote, int outVelocity, bool sendOnFire, bool noteOffOnStop) {
    MidiBinding b;
    b.inChannel = std::uint8_t(inChannel);
    // An empty argument leaves the field unset, which is different from note 0, a valid note.
    if (inNote) b.inNote = std::uint8_t(*inNote);
    if (inCC) b.inCC = std::uint8_t(*inCC);
    b.outChannel = std::uint8_t(outChannel);
    if (outNote) b.outNote = std::uint8_t(*outNote);
    b.outVelocity = std::uint8_t(outVelocity);
    b.sendOnFire = sendOnFire;
    b.sendNoteOffOnStop = noteOffOnStop;
    return b;
}

// Each row gives the pad a starting binding, arms a learn for it, feeds one message and checks the
// result everywhere it shows: the pad, the status, the banner, the service's text, the flash and
// the dirty flag. Then it undoes the learn.
TEST_F(MidiLearnTest, APadLearnsANoteOrAControllerAndUndoGivesBackItsBinding) {
    struct Case {
        const char* name;
        // No value means that the pad has no binding at all, which undo must restore as such and
        // not as a default binding.
        std::optional<MidiBinding> before;
        std::vector<std::uint8_t> message;
        MidiBinding after;
        const char* text;
    };
    // Row one: 0x92 is channel 3, and input and output both take channel 3 and note 60, while the
    // output velocity is 100 and not the received 90. Row two: a controller swaps only the input
    // side, and its value 5 is enough although it would not trigger a pad. Row three: 0x95 is
    // channel 6, so the output channel moves from 2 to 6 and sending on fire is switched on, but
    // output note 70 and the Note Off switch stay as they were.
    const Case cases[] = {
        {"a note on a pad without binding",
         std::nullopt,
         {0x92, 60, 90},
         binding(3, 60, {}, 3, 60, 100, true, true),
         "Tone ← Ch3 · Note 60"},
        {"a controller drops the input note and leaves the output alone",
         binding(1, 40, {}, 2, 70, 90, false, false),
         {0xB3, 21, 5},
         binding(4, {}, 21, 2, 70, 90, false, false),
         "Tone ← Ch4 · CC 21"},
        {"a note drops the controller, keeps the output note, takes the channel",
         binding(1, {}, 5, 2, 70, 90, false, false),
         {0x95, 61, 1},
         binding(6, 61, {}, 6, 70, 90, true, false),
         "Tone ← Ch6 · Note 61"},
    };
    for (const auto& c : cases) {
        auto pad = rig.editPad(4, [&](SoundButton& p) {
            p.title = "Tone";
            p.midi = c.before;
        });
        // Setting up the pad was an edit too. The flag is cleared afterwards so that the check
        // further down proves the learn itself marked the show as changed.
        s->document().setIsDirty(false);
        play().midiLearn().armMidiLearn(MidiLearnTarget::cue(pad.id));
        EXPECT_EQ(play().midiLearn().midiLearnBanner(), "MIDI LEARN · Tone — waiting for controller (cue)")
            << c.name << ": the banner names the armed pad";
        // Arming a learn for a pad also selects that pad.
        EXPECT_EQ(play().selectedButtonId(), pad.id);
        feed(c.message);
        EXPECT_EQ(rig.pad(4).midi, c.after) << c.name;
        EXPECT_EQ(status(), std::string("MIDI learned · ") + c.text) << c.name;
        EXPECT_EQ(play().midiLearn().midiLearnBanner(), std::string("MAPPED · ") + c.text) << c.name;
        EXPECT_EQ(service->lastLearned(), c.text) << c.name;
        EXPECT_EQ(play().midiLearn().midiFlashButtonId(), pad.id);
        EXPECT_TRUE(s->document().isDirty()) << c.name;
        // The learn is over at once: the next message fires instead of learning.
        EXPECT_FALSE(service->learnArmed() || service->learnTarget() || service->learnButtonId()) << c.name;

        EXPECT_EQ(s->document().undoMenuTitle(), "Undo MIDI learn") << c.name;
        // One undo has to take back the whole learn, so the input and output fields must have been
        // changed in a single step.
        ASSERT_TRUE(s->document().undo());
        EXPECT_EQ(rig.pad(4).midi, c.before) << c.name;
        // The mapping banner and its delayed clear belong to this row; ending them here keeps them
        // out of the learn that the next row arms.
        play().midiLearn().clearMidiLearn();
    }
}

// A stack step has no binding of its own, so a learn aimed at one writes to the pad it is linked
// to. The first half uses a step without a pad and shows that the message changes nothing; the
// second half uses a linked step.
TEST_F(MidiLearnTest, AStackStepLearnsForItsPadAndWithoutOneStaysPending) {
    const auto pad = rig.editPad(2, [](SoundButton& p) { p.title = "Hit"; });
    const auto step = rig.addStep(pad);
    StackStep bare;
    bare.title = "Note only";
    // The new step goes into the first stack, which has to exist by now; rig.addStep() above comes
    // first.
    s->document().editShow([&](ShowSet& show) { show.stacks->front().steps.push_back(bare); });

    play().midiLearn().armMidiLearn(MidiLearnTarget::stackStep(bare.id));
    EXPECT_EQ(play().midiLearn().midiLearnBanner(), "MIDI LEARN · waiting for controller (stack step → pad)")
        << "no pad to name";
    // Both the show and the undo depth are remembered, because a refused learn may neither write a
    // new show nor leave an empty undo step behind.
    const auto show = s->document().sharedShow();
    const int depth = s->document().undoDepth();
    noteOn(1, 50);
    EXPECT_EQ(status(), "Stack step has no linked pad — re-add from board");
    EXPECT_EQ(s->document().sharedShow(), show) << "nothing is written";
    EXPECT_EQ(s->document().undoDepth(), depth);
    EXPECT_EQ(service->learnTarget(), MidiLearnTarget::stackStep(bare.id)) << "the learn stays pending";

    // Arming again replaces the target that is still pending, so no clear is needed in between.
    play().midiLearn().armMidiLearn(MidiLearnTarget::stackStep(step.id));
    EXPECT_EQ(play().midiLearn().midiLearnBanner(), "MIDI LEARN · Hit — waiting for controller (stack step → pad)");
    EXPECT_EQ(play().selectedButtonId(), pad.id);
    // The target stays a stack step, but the button being learned is already resolved to the
    // linked pad, and the selection follows it.
    EXPECT_EQ(service->learnButtonId(), pad.id);
    cc(2, 30, 0); // any value is learned
    // The pad had no output set, and a controller does not give it one: the output channel stays
    // at 1 although the input is on channel 2, there is no output note, and sending on fire stays
    // off.
    EXPECT_EQ(rig.pad(2).midi, binding(2, {}, 30, 1, {}, 100, false, true));
    EXPECT_EQ(play().midiLearn().midiLearnBanner(), "MAPPED · Hit ← Ch2 · CC 30");
}

TEST_F(MidiLearnTest, ACommandLearnReplacesItsEarlierBindingAndUndoesAsOneStep) {
    auto old = commandOn(MidiCommand::hardStop, 0, 10);
    const auto pause = commandOn(MidiCommand::pause, 0, 11);
    // The command to be learned is put first, so that its replacement shows in the order: the old
    // entry goes, pause moves up to index 0 and the new binding is added at the end.
    setCommands({old, pause});
    play().midiLearn().armMidiLearn(MidiLearnTarget::command(MidiCommand::hardStop));
    EXPECT_EQ(play().midiLearn().midiLearnBanner(), "MIDI LEARN · Hard stop all — press controller");
    EXPECT_EQ(play().midiLearn().midiFlashCommandRaw(), "hardStop");
    // A command is not a pad, so arming for it selects none.
    EXPECT_FALSE(play().selectedButtonId());

    cc(2, 30, 5);
    ASSERT_EQ(commands().size(), 2u);
    EXPECT_EQ(commands()[0], pause);
    const auto& learned = commands()[1];
    EXPECT_EQ(learned.command, MidiCommand::hardStop);
    // The new binding has its own id, so it is a fresh entry and not the old one edited in place.
    EXPECT_NE(learned.id, old.id);
    EXPECT_EQ(learned.inChannel, 2);
    EXPECT_EQ(learned.inCC, std::optional<std::uint8_t>(30));
    EXPECT_FALSE(learned.inNote);
    // Unlike a controller learned by a pad, one learned by a command does take over the output
    // channel, here 2, even though there is no output note to send.
    EXPECT_EQ(learned.outChannel, 2);
    EXPECT_FALSE(learned.outNote);
    EXPECT_FALSE(learned.sendOnExecute) << "a controller gives no feedback note";
    EXPECT_EQ(status(), "MIDI learned · Hard stop all ← Ch2 CC 30");
    EXPECT_EQ(play().midiLearn().midiLearnBanner(), "MAPPED · Hard stop all ← Ch2 CC 30");
    EXPECT_EQ(play().midiLearn().midiFlashCommandRaw(), "hardStop");
    EXPECT_EQ(s->document().undoMenuTitle(), "Undo MIDI command learn");

    // A note learned for the same command replaces the controller, with feedback on that note.
    rig.advance(2);
    play().midiLearn().armMidiLearn(MidiLearnTarget::command(MidiCommand::hardStop));
    noteOn(9, 48);
    // There are still two entries: the note replaced the learned controller and was not added
    // beside it.
    ASSERT_EQ(commands().size(), 2u);
    EXPECT_EQ(commands()[1].inNote, std::optional<std::uint8_t>(48));
    EXPECT_FALSE(commands()[1].inCC);
    EXPECT_EQ(commands()[1].outNote, std::optional<std::uint8_t>(48));
    EXPECT_EQ(commands()[1].outChannel, 9);
    EXPECT_TRUE(commands()[1].sendOnExecute);

    // There were two learns, so two undos lead back to the start. Each of them has to remove the
    // new binding and bring back the replaced one together, with the original id and order.
    ASSERT_TRUE(s->document().undo());
    ASSERT_TRUE(s->document().undo());
    EXPECT_EQ(commands(), (std::vector<MidiCommandBinding>{old, pause}));
}

TEST_F(MidiLearnTest, ASingleLearnShowsItsMappingForOnePointTwoSeconds) {
    const auto pad = rig.editPad(0, [](SoundButton& p) { p.title = "Go"; });
    play().midiLearn().armMidiLearn(MidiLearnTarget::cue(pad.id));
    noteOn(1, 60);
    // The two steps straddle the delay: at 1.19 s the mapping is still shown, at 1.21 s the banner
    // is gone and the learn is no longer waiting.
    rig.advance(1.19);
    EXPECT_EQ(play().midiLearn().midiLearnBanner(), "MAPPED · Go ← Ch1 · Note 60");
    rig.advance(0.02);
    EXPECT_FALSE(play().midiLearn().midiLearnBanner());
    EXPECT_FALSE(play().midiLearn().midiLearnWaiting());
}

TEST_F(MidiLearnTest, GlobalLearnMapsOneAfterAnotherAndAsksForTheNext) {
    // Everything is switched off first, so that the check after the toggle shows learn mode
    // turning on both the master and the input by itself.
    service->setMasterEnabled(false);
    service->applyEnableFlags();
    const auto a = rig.editPad(0, [](SoundButton& p) { p.title = "A"; });
    play().midiLearn().toggleGlobalMidiLearn();
    EXPECT_TRUE(service->masterEnabled() && service->inputEnabled()) << "learn switches the input on";
    EXPECT_EQ(play().midiLearn().midiLearnBanner(),
              "MIDI LEARN · click a pad, stack step, or control — then press controller");
    EXPECT_EQ(status(), "MIDI Learn ON · click a pad or control, then press controller");

    // In global learn, a click on a pad makes it the target of the next message. Note 70 is then
    // stored on pad A, and the service stays armed with no target, ready for the next pick.
    play().padPrimaryAction(a);
    noteOn(3, 70);
    EXPECT_EQ(rig.pad(0).midi->inNote, std::optional<std::uint8_t>(70));
    EXPECT_EQ(status(), "MIDI learned · A ← Ch3 · Note 70 · Learn still ON");
    EXPECT_TRUE(service->learnArmed());
    EXPECT_FALSE(service->learnTarget());
    // In global learn the mapping stays for 1.4 s, longer than the 1.2 s of a single learn, and is
    // then replaced by the request for the next pad; 1.39 s and 1.41 s lie on either side.
    rig.advance(1.39);
    EXPECT_EQ(play().midiLearn().midiLearnBanner(), "MAPPED · A ← Ch3 · Note 70");
    rig.advance(0.02);
    EXPECT_EQ(play().midiLearn().midiLearnBanner(), "MIDI LEARN · click next pad or control");
    EXPECT_TRUE(play().midiLearn().globalMidiLearn());

    // Nothing picked: a controller bound to a command picks it instead of running it.
    setCommands({commandOn(MidiCommand::hardStop, 0, {}, 5)});
    // The value 127 would run the Hard Stop outside learn mode, so the empty list comes from the
    // mode and not from the threshold.
    EXPECT_TRUE(performed([&] { cc(1, 5, 127); }).empty());
    EXPECT_EQ(service->learnTarget(), MidiLearnTarget::command(MidiCommand::hardStop));
    EXPECT_EQ(play().midiLearn().midiLearnBanner(), "MIDI LEARN · Hard stop all — press controller");

    // A command is still picked at this point. Switching the mode off has to drop that target as
    // well, not just the banner.
    play().midiLearn().toggleGlobalMidiLearn();
    EXPECT_EQ(status(), "MIDI Learn OFF");
    EXPECT_FALSE(play().midiLearn().midiLearnBanner());
    EXPECT_FALSE(service->learnArmed() || service->learnTarget() || service->globalLearnMode());
}

// After a mapping, a delayed step is waiting: a clear after a single learn, a new banner in global
// learn. Whatever the user starts before it is due must cancel it, or the old step would wipe the
// new learn or overwrite its banner.
TEST_F(MidiLearnTest, ALearnArmedOrToggledBeforeTheOldMappingsDelayEndsSurvivesIt) {
    const auto a = rig.editPad(0, [](SoundButton& p) { p.title = "A"; });
    const auto b = rig.editPad(1, [](SoundButton& p) { p.title = "B"; });
    struct Case {
        const char* name;
        // Decides which delayed step the first mapping leaves behind: the 1.2 s clear when false,
        // the 1.4 s banner when true.
        bool global;
        // Runs 0.5 s after the first mapping, while its delayed step is still pending; check runs
        // 1.0 s after that, when the step would have been due.
        std::function<void()> meanwhile;
        std::function<void()> check;
    };
    const Case cases[] = {
        {"a pad armed after a single learn", false,
         [&] { play().midiLearn().armMidiLearn(MidiLearnTarget::cue(b.id)); },
         [&] {
             EXPECT_EQ(service->learnButtonId(), b.id);
             EXPECT_EQ(play().midiLearn().midiLearnBanner(), "MIDI LEARN · B — waiting for controller (cue)");
             // The banner alone could be right while the service had been disarmed, so a real note
             // is sent and has to arrive on pad B.
             noteOn(1, 80);
             EXPECT_EQ(rig.pad(1).midi->inNote, std::optional<std::uint8_t>(80)) << "the learn was not dropped";
         }},
        {"global learn toggled on after a single learn", false, [&] { play().midiLearn().toggleGlobalMidiLearn(); },
         [&] {
             EXPECT_TRUE(play().midiLearn().globalMidiLearn());
             EXPECT_TRUE(service->learnArmed());
             EXPECT_EQ(play().midiLearn().midiLearnBanner(),
                       "MIDI LEARN · click a pad, stack step, or control — then press controller");
         }},
        {"a pad armed after a mapping in global learn", true,
         [&] { play().midiLearn().armMidiLearn(MidiLearnTarget::cue(b.id)); },
         [&] { EXPECT_EQ(play().midiLearn().midiLearnBanner(), "MIDI LEARN · B — waiting for controller (cue)"); }},
        {"global learn toggled off and on after a mapping in global learn", true,
         [&] {
             // Two toggles end one learn session and start another. The request for the next pad
             // that belongs to the first session must not replace the opening banner of the
             // second.
             play().midiLearn().toggleGlobalMidiLearn();
             play().midiLearn().toggleGlobalMidiLearn();
         },
         [&] {
             EXPECT_EQ(play().midiLearn().midiLearnBanner(),
                       "MIDI LEARN · click a pad, stack step, or control — then press controller");
         }},
    };
    for (const auto& c : cases) {
        // A toggle flips the mode, so the starting point matters: the second row ends with global
        // learn on, and without this clear the third row's toggle could switch it off.
        play().midiLearn().clearMidiLearn();
        if (c.global) play().midiLearn().toggleGlobalMidiLearn();
        play().midiLearn().armMidiLearn(MidiLearnTarget::cue(a.id));
        noteOn(1, 60);
        rig.advance(0.5);
        c.meanwhile();
        rig.advance(1.0); // past both the 1.2 s clear and the 1.4 s banner of the first mapping
        // The check functions do not know which row they belong to, so the trace adds the row's
        // name to any failure inside them.
        SCOPED_TRACE(c.name);
        c.check();
    }
}

// The learned note schedules the clear after 1.2 s, and the store is destroyed before that time
// comes. The service lives on, so its learn mode can show whether the clear still ran.
TEST_F(MidiLearnTest, APendingLearnClearDoesNothingOnceTheStoreIsGone) {
    const auto a = rig.editPad(0, [](SoundButton& p) { p.title = "A"; });
    play().midiLearn().armMidiLearn(MidiLearnTarget::cue(a.id));
    noteOn(1, 61);
    rig.waitForWrites();
    rig.store.reset();
    // The mode is set on the service directly because the store that would normally do it no
    // longer exists.
    service->setGlobalLearnMode(true);
    rig.clock->advance(2); // the clear went with the store: it would end the service's learn mode
    EXPECT_TRUE(service->globalLearnMode());
}

TEST_F(MidiLearnTest, AssigningAndClearingAPadsMidiByHand) {
    rig.editPad(3, [](SoundButton& p) { p.title = "Bell"; });
    auto pad = bind(3, binding(2, {}, 9, 5, 72, 90, true, false));
    // Assigning by hand changes the input side only: controller 9 gives way to note 64 on channel
    // 7, while output channel 5, note 72 and velocity 90 stay. A learned note would have moved the
    // output channel as well.
    s->editing().assignMidiChannelNote(pad.id, 7, 64);
    EXPECT_EQ(rig.pad(3).midi, binding(7, 64, {}, 5, 72, 90, true, false));
    EXPECT_EQ(status(), "MIDI Bell ← Ch7 · Note 64");
    EXPECT_EQ(s->document().undoMenuTitle(), "Undo MIDI assign");

    s->editing().clearMidiOnButton(pad.id);
    EXPECT_EQ(rig.pad(3).midi, MidiBinding{}) << "reset to a fresh binding, not removed";
    EXPECT_EQ(status(), "MIDI cleared on pad");
    EXPECT_EQ(s->document().undoMenuTitle(), "Undo Clear MIDI");
    // This takes back only the clear, so the pad returns to the assigned note and not to the
    // controller it started with.
    ASSERT_TRUE(s->document().undo());
    EXPECT_EQ(rig.pad(3).midi, binding(7, 64, {}, 5, 72, 90, true, false));

    const int depth = s->document().undoDepth();
    // A random id matches no pad. Both operations have to notice this before they register an undo
    // step, or the user would get an undo that changes nothing.
    s->editing().clearMidiOnButton(Uuid::random());
    s->editing().assignMidiChannelNote(Uuid::random(), 1, 1);
    EXPECT_EQ(s->document().undoDepth(), depth) << "a vanished pad registers nothing";
}

} // namespace
} // namespace qv::test
