// Selecting pads (click, arrows, fire selected) and the show keyboard's rules, key by key.
#include <gtest/gtest.h>

#include "engine/AudioEngine.h"
#include "model/ShowOptionLabels.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"
#include "support/PlaybackRig.h"

using namespace qv;
using namespace qv::test;

namespace {

// Puts the playback store on a page of ten pads, drives it by direct calls and by key events, and
// reads the outcome from the selected pad, the status line, the engine and the stack playhead. The
// two builders here turn a key code or a character into the event that handleShowKey takes. Its
// result says whether the key was used; false leaves the key to whatever else wants it. The
// keyboard tests run on the same fixture under a second name, so they too start from ten pads with
// no selection. Pads and steps returned by the rig are local copies that carry the ids used for
// later look-ups.
ShowKeyEvent key(int k, Qt::KeyboardModifiers mods = Qt::NoModifier, std::string chars = "") {
    return ShowKeyEvent{k, mods, std::move(chars)};
}
// Builds the event for a typed letter or digit. The code is computed from the upper-case letter
// while the text keeps the case given: 'n' gives Key_A + 13, which is Key_N, with text "n", and
// '7' gives Key_0 + 7. Only ASCII letters and digits map to a meaningful code. The casts to
// unsigned char matter because the character functions are undefined for negative values.
ShowKeyEvent letter(char c, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    const char upper = char(std::toupper(static_cast<unsigned char>(c)));
    const int code = std::isdigit(static_cast<unsigned char>(c)) ? Qt::Key_0 + (c - '0') : Qt::Key_A + (upper - 'A');
    return ShowKeyEvent{code, mods, std::string(1, c)};
}

// Fixture for both groups of tests. The rig is a member, so each test gets its own store, and `s`
// points into what the rig handed out: it is set in SetUp and must not outlive the rig.
class Selection : public ::testing::Test {
protected:
    void SetUp() override {
        s = &rig.begin();
        // Ten pads in four columns: rows of 4, 4 and 2.
        s->document().editShow([](ShowSet& show) {
            auto& pads = show.groups[0].pages[0].buttons;
            pads.resize(10);
            // The titles count from zero, so the pad at index 4 is "P4" and the tenth pad is "P9";
            // later tests expect these names in status messages.
            for (int i = 0; i < 10; ++i)
                pads[std::size_t(i)].title = "P" + std::to_string(i);
        });
    }
    // Finds the selected id among the pads of the first page. The result is empty both when
    // nothing is selected and when the selected id belongs to no pad there, so a test that must
    // tell the two apart has to read selectedButtonId itself.
    std::optional<int> selectedIndex() const {
        const auto& pads = s->document().show().groups[0].pages[0].buttons;
        for (std::size_t i = 0; i < pads.size(); ++i)
            if (pads[i].id == s->playback().selectedButtonId()) return int(i);
        return std::nullopt;
    }
    // Sets the selection by id without going through a click or an arrow move, so a test can
    // choose its starting pad first and then exercise the one path it is about.
    void select(int i) { s->playback().setSelectedButtonId(rig.pad(i).id); }

    PlaybackRig rig;
    AppStore* s = nullptr;
};

TEST_F(Selection, ArrowMovesWalkTheGridWithoutWrapping) {
    struct Case {
        int from, dx, dy, to;
    };
    // With four columns, index 7 is the end of the second row. Down from it would be 11, which
    // does not exist, so the move lands on the last pad, 9; 6 down (10) ends there too. Sideways
    // moves stay in their row: 3 to the right remains 3 and does not run on to 4. Two rows down
    // from 1 is exactly 9.
    for (const Case c : {Case{7, 0, 1, 9}, Case{0, -1, 0, 0}, Case{2, 0, -1, 2}, Case{5, 1, 0, 6}, Case{3, 1, 0, 3},
                         Case{9, 0, 1, 9}, Case{6, 0, 1, 9}, Case{1, 0, 2, 9}}) {
        select(c.from);
        // The move reports true even when the edge of the grid keeps the selection where it was,
        // so the result means that there was a pad to select, not that the selection changed.
        EXPECT_TRUE(s->playback().moveBoardSelection(c.dx, c.dy));
        EXPECT_EQ(selectedIndex(), c.to) << c.from << " by " << c.dx << "," << c.dy;
    }
}

TEST_F(Selection, OneColumnWhenTheGridIsNarrow) {
    // Zero columns must not reach a division or leave the grid without a shape: the board then
    // behaves as a single column, where right has nowhere to go from 4 and down is simply the next
    // index, 5.
    s->document().editShow([](ShowSet& show) { show.gridColumns = 0; });
    select(4);
    s->playback().moveBoardSelection(1, 0);
    EXPECT_EQ(selectedIndex(), 4);
    s->playback().moveBoardSelection(0, 1);
    EXPECT_EQ(selectedIndex(), 5);
}

TEST_F(Selection, WithoutASelectionStartsAtTheFirstPad) {
    // A move of 0,0 with nothing selected still selects the first pad.
    EXPECT_TRUE(s->playback().moveBoardSelection(0, 0));
    EXPECT_EQ(selectedIndex(), 0);
    s->playback().setSelectedButtonId(Uuid::random()); // a pad of another page
    // An id that is not on the page counts as no selection: the walk starts at index 0 and the
    // step to the right is then applied, which gives 1.
    s->playback().moveBoardSelection(1, 0);
    EXPECT_EQ(selectedIndex(), 1);
    s->document().editShow([](ShowSet& show) { show.groups[0].pages[0].buttons.clear(); });
    // An empty page is the case in which a move reports false, as there is no pad to land on.
    EXPECT_FALSE(s->playback().moveBoardSelection(1, 0));
}

TEST_F(Selection, MessagesNameThePadOrSayWhatItIs) {
    // Both pads lose their title, but only the second has a file. That separates the two fallback
    // words: an arrow move calls a pad without audio "empty" and an untitled one with a file
    // "pad".
    rig.editPad(1, [](SoundButton& b) { b.title = ""; });
    rig.editPad(2, [](SoundButton& b) {
        b.title = "";
        b.filePath = "/x.wav";
    });
    // Instant play decides the first word of the message: "Armed" while it is off, "Selected"
    // while it is on.
    s->playback().modes().setInstantPlay(false);
    select(0);
    s->playback().moveBoardSelection(1, 0);
    EXPECT_EQ(s->shell().statusMessage(), "Armed · empty · Space to fire");
    s->playback().modes().setInstantPlay(true);
    s->playback().moveBoardSelection(1, 0);
    EXPECT_EQ(s->shell().statusMessage(), "Selected · pad · Space stacks");
    s->playback().modes().setInstantPlay(false);
    // A click words its message by itself: pad 1, which the arrow move called "empty", is called
    // "pad" here.
    s->playback().padPrimaryAction(rig.pad(1));
    EXPECT_EQ(s->shell().statusMessage(), "Armed · pad · Space to fire");
}

TEST_F(Selection, AClickFiresWithInstantPlayAndTeachesWhileLearning) {
    const auto path = rig.tone("a.wav", 0.5f, 1);
    rig.cache(path);
    const auto a = rig.soundPad(0, "Alpha", path, 1);
    s->playback().modes().setInstantPlay(false);
    // The rig pretends that a text field is being edited, so the click has something to end. With
    // instant play off the click only arms the pad, and the engine stays silent.
    rig.focus->typing = true;
    s->playback().padPrimaryAction(a);
    EXPECT_FALSE(s->engine().isPlaying());
    EXPECT_EQ(rig.focus->editsEnded, 1) << "a field left in editing would take the Space";

    rig.midi->learning = true;
    // Instant play is on again, so a plain click would fire. The waiting learn must win: the click
    // hands the pad to the MIDI service as its target and starts no sound.
    s->playback().modes().setInstantPlay(true);
    s->playback().padPrimaryAction(a);
    EXPECT_FALSE(s->engine().isPlaying());
    EXPECT_EQ(s->shell().statusMessage(), "MIDI Learn · Alpha — press controller");
    ASSERT_EQ(rig.midi->armed.size(), 1u);
    EXPECT_EQ(rig.midi->armed[0], MidiLearnTarget::cue(a.id));

    rig.midi->learning = false;
    // The same click with learning off now fires, which shows that it was the learn alone that
    // held it back.
    s->playback().padPrimaryAction(a);
    EXPECT_TRUE(s->engine().isButtonPlaying(a.id));
    EXPECT_EQ(s->playback().selectedButtonId(), a.id);
}

TEST_F(Selection, WithGlobalLearnOnAClickArmsThePadAndNeverFiresIt) {
    const auto path = rig.tone("a.wav", 0.5f, 1);
    rig.cache(path);
    const auto a = rig.soundPad(0, "Alpha", path, 1);
    // This pad has audio but no title, so the message after the loop has to fall back to the word
    // "pad".
    const auto b = rig.soundPad(1, "", path, 1);
    // The service itself reports no learn waiting: the store's mode alone must hold the click back.
    rig.midi->learning = false;
    // One toggle has to reach both sides: the store's own mode with its banner, and the MIDI
    // service's mode with a learn armed. Switching off further down must undo all four.
    s->playback().midiLearn().toggleGlobalMidiLearn();
    EXPECT_TRUE(s->playback().midiLearn().globalMidiLearn());
    EXPECT_TRUE(rig.midi->globalLearnMode());
    EXPECT_TRUE(rig.midi->learnArmed());
    EXPECT_TRUE(s->playback().midiLearn().midiLearnBanner().has_value());

    // Each click still selects its pad, and each adds one target, so two clicks leave two targets
    // with the latest at the back.
    for (const auto& pad : {a, b}) {
        s->playback().padPrimaryAction(pad);
        EXPECT_FALSE(s->engine().isPlaying());
        EXPECT_EQ(s->playback().selectedButtonId(), pad.id);
        EXPECT_EQ(rig.midi->armed.back(), MidiLearnTarget::cue(pad.id));
    }
    EXPECT_EQ(s->shell().statusMessage(), "MIDI Learn · pad — press controller");
    EXPECT_EQ(rig.midi->armed.size(), 2u) << "the mode stays on for the next pad";

    s->playback().midiLearn().toggleGlobalMidiLearn();
    EXPECT_FALSE(s->playback().midiLearn().globalMidiLearn());
    EXPECT_FALSE(rig.midi->globalLearnMode());
    EXPECT_FALSE(rig.midi->learnArmed());
    EXPECT_FALSE(s->playback().midiLearn().midiLearnBanner().has_value());
    EXPECT_EQ(s->shell().statusMessage(), "MIDI Learn OFF");
    s->playback().padPrimaryAction(a);
    EXPECT_TRUE(s->engine().isButtonPlaying(a.id));
}

TEST_F(Selection, FireSelectedFiresThePadAsTheShowHoldsItNow) {
    EXPECT_FALSE(s->playback().fireSelectedPad());
    EXPECT_EQ(s->shell().statusMessage(), "Select a pad first (arrows or click)");
    const auto path = rig.tone("a.wav", 0.5f, 1);
    rig.cache(path);
    select(0);
    // Only the id was selected, while the pad was still without audio. The fire has to look the
    // pad up in the show at that moment; a copy kept since the selection would have nothing to
    // play.
    rig.soundPad(0, "Now", path, 1); // given audio after it was selected
    EXPECT_TRUE(s->playback().fireSelectedPad());
    EXPECT_EQ(s->shell().statusMessage(), "Playing Now");
    // An id that no pad carries is refused like an empty selection.
    s->playback().setSelectedButtonId(Uuid::random());
    EXPECT_FALSE(s->playback().fireSelectedPad());
}

TEST_F(Selection, APadAStackFiresIsSelectedWhileTheSpillSelects) {
    const auto a = rig.cachedPad(0, "Alpha", 0.5f, 5);
    struct Case {
        StacksToBoardSpillMode mode;
        bool selects;
    };
    // The two modes that select must move the selection from pad 3 to Alpha at index 0; the other
    // two must leave it at 3.
    for (const Case c : {Case{StacksToBoardSpillMode::lightSelectAndNow, true},
                         Case{StacksToBoardSpillMode::lightAndSelect, true},
                         Case{StacksToBoardSpillMode::lightPad, false}, Case{StacksToBoardSpillMode::off, false}}) {
        s->stacks().setStacksSpillMode(c.mode);
        // Selecting pad 3 anew in each pass keeps the outcome of the last one from passing for
        // this one's.
        select(3);
        s->playback().fire(a, true);
        EXPECT_EQ(selectedIndex(), c.selects ? 0 : 3) << spillModeLabel(c.mode);
        // Alpha lasts five seconds, so without this stop the next pass would fire a pad that is
        // already sounding.
        s->playback().stopAllSounds(false);
    }
}

// ---- The show keyboard -------------------------------------------------------------------------------

using Keyboard = Selection;

TEST_F(Keyboard, EscStopsEverythingEvenWhileTyping) {
    const auto a = rig.cachedPad(0, "Alpha", 0.5f, 5);
    // The step waits two seconds before its pad sounds, so Esc arrives while the stack runs but
    // nothing is audible yet.
    rig.addStep(a, StackContinueMode::stop, 2.0);
    s->stacks().stackGo();
    rig.focus->typing = true;
    s->stacks().setStackCueNumberEditStepId(Uuid::random());
    EXPECT_TRUE(s->playback().handleShowKey(key(Qt::Key_Escape, Qt::ShiftModifier)));
    EXPECT_EQ(s->shell().statusMessage(), "Hard Stop");
    EXPECT_FALSE(s->stacks().stackRunning());
    EXPECT_EQ(s->stacks().stackCueNumberEditStepId(), std::nullopt);
    // Two and a half seconds go past the two-second wait; a start that was still pending would be
    // heard by now.
    rig.advance(2.5);
    EXPECT_FALSE(s->engine().isPlaying()) << "the pending pre-wait was withdrawn";

    s->playback().fire(a);
    // The 0.02 set here does not show up in the message: a plain Esc announces a fade of 1.0 s.
    s->playback().modes().setFadeDefault(false, 0.02);
    EXPECT_TRUE(s->playback().handleShowKey(key(Qt::Key_Escape)));
    EXPECT_EQ(s->shell().statusMessage(), "Fade Stop · 1.0s");
}

TEST_F(Keyboard, EscEndsTheMoveModesSilently) {
    s->playback().boardMove().beginBoardMoveMode(rig.pad(0).id, false);
    // Makes sure that a move is really under way; otherwise the check after Esc would pass without
    // Esc having done anything.
    ASSERT_TRUE(s->playback().boardMove().boardMoveSourceId());
    s->playback().handleShowKey(key(Qt::Key_Escape));
    EXPECT_FALSE(s->playback().boardMove().boardMoveSourceId());
}

TEST_F(Keyboard, TheStacksWorkspaceRunsGoAndThePlayhead) {
    const auto a = rig.cachedPad(0, "Alpha", 0.5f, 5);
    rig.addStep(a);
    rig.addStep(a);
    s->view().setWorkspaceMode(WorkspaceMode::stacks);
    // Each key starts from a reset playhead, so each must bring it from 0 to 1 by itself. Qt marks
    // keypad Enter with KeypadModifier, which must not count as a held modifier.
    for (const int k : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        s->stacks().stackResetPlayhead();
        EXPECT_TRUE(s->playback().handleShowKey(key(k, k == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier)));
        EXPECT_EQ(s->stacks().stackPlayhead(), 1) << "keypad Enter counts as bare";
    }
    EXPECT_TRUE(s->playback().handleShowKey(key(Qt::Key_Down)));
    // With two steps the playhead runs from 0 to 2, where 2 stands behind the last step.
    EXPECT_EQ(s->stacks().stackPlayhead(), 2) << "past the end";
    EXPECT_TRUE(s->playback().handleShowKey(key(Qt::Key_Up)));
    EXPECT_EQ(s->stacks().stackPlayhead(), 1);
    EXPECT_FALSE(s->playback().handleShowKey(key(Qt::Key_Left)));
    EXPECT_FALSE(s->playback().handleShowKey(key(Qt::Key_Right)));

    // While the inline cue-number field has focus, Return commits it, Space still runs GO.
    rig.focus->typing = true;
    s->stacks().setStackCueNumberEditStepId(s->document().show().stacks->front().steps[0].id);
    EXPECT_FALSE(s->playback().handleShowKey(key(Qt::Key_Return)));
    EXPECT_TRUE(s->playback().handleShowKey(key(Qt::Key_Space, Qt::NoModifier, " ")));
    // Up had left the playhead at 1. Return was not used and did not move it, so the 2 comes from
    // the GO that Space ran.
    EXPECT_EQ(s->stacks().stackPlayhead(), 2);
    EXPECT_FALSE(rig.focus->typing) << "GO ends the editing";
}

TEST_F(Keyboard, NOpensTheCueNumberEditOnlyInEditMode) {
    const auto a = rig.cachedPad(0, "Alpha", 0.5f, 5);
    const auto step = rig.addStep(a);
    s->view().setWorkspaceMode(WorkspaceMode::stacks);
    s->stacks().setSelectedStackStepId(step.id);
    s->stacks().setStackShowMode(false);
    // A pad gets the same letter, so both uses compete for the key: edit mode must prefer the cue
    // number, show mode the pad.
    rig.editPad(4, [](SoundButton& b) { b.hotkey = "n"; });
    EXPECT_TRUE(s->playback().handleShowKey(letter('n')));
    EXPECT_EQ(s->stacks().stackCueNumberEditStepId(), step.id);

    s->stacks().setStackCueNumberEditStepId(std::nullopt);
    s->stacks().setStackShowMode(true);
    EXPECT_TRUE(s->playback().handleShowKey(letter('n'))) << "in show mode N is a hotkey like any letter";
    EXPECT_EQ(s->stacks().stackCueNumberEditStepId(), std::nullopt);
    // The pad has no audio, so this message is the proof that its hotkey was reached; the key
    // counts as used although nothing sounds.
    EXPECT_EQ(s->shell().statusMessage(), "No audio on “P4” — drop a file or Relink");
}

TEST_F(Keyboard, TheBoardWalksAndSpaceFiresOrPauses) {
    EXPECT_TRUE(s->playback().handleShowKey(key(Qt::Key_Right)));
    EXPECT_EQ(selectedIndex(), 1) << "no selection: the move starts from the first pad";
    EXPECT_TRUE(s->playback().handleShowKey(key(Qt::Key_Down)));
    // One row down from 1 is 1 + 4 = 5.
    EXPECT_EQ(selectedIndex(), 5);

    // Search focus is known from two places, the shell's flag and the focus probe. Either one
    // alone must leave the keys to the search field, so they are set one after the other.
    s->shell().setBoardSearchFocused(true);
    EXPECT_FALSE(s->playback().handleShowKey(key(Qt::Key_Down)));
    EXPECT_FALSE(s->playback().handleShowKey(key(Qt::Key_Space, Qt::NoModifier, " ")));
    s->shell().setBoardSearchFocused(false);
    rig.focus->searchFocused = true;
    EXPECT_FALSE(s->playback().handleShowKey(key(Qt::Key_Down)));
    rig.focus->searchFocused = false;

    // Pad 5 is where the arrows left the selection, so giving it audio lets Space fire it without
    // selecting again.
    const auto a = rig.cachedPad(5, "Alpha", 0.5f, 5);
    s->playback().modes().setSpaceBarAction(SpaceBarAction::stack);
    EXPECT_TRUE(s->playback().handleShowKey(key(Qt::Key_Space, Qt::NoModifier, " ")));
    EXPECT_TRUE(s->engine().isButtonPlaying(a.id));
    s->playback().modes().setSpaceBarAction(SpaceBarAction::pause);
    EXPECT_TRUE(s->playback().handleShowKey(key(Qt::Key_Space, Qt::NoModifier, " ")));
    EXPECT_EQ(s->shell().statusMessage(), "Paused");
    EXPECT_TRUE(s->playback().handleShowKey(key(Qt::Key_Space, Qt::NoModifier, " ")));
    EXPECT_EQ(s->shell().statusMessage(), "Resumed");

    s->playback().modes().setSpaceBarAction(SpaceBarAction::stack);
    // With the stack action Space needs a selected pad. Once the selection is cleared, the key
    // that fired pad 5 before is no longer used.
    s->playback().setSelectedButtonId(std::nullopt);
    EXPECT_FALSE(s->playback().handleShowKey(key(Qt::Key_Space, Qt::NoModifier, " ")))
        << "nothing selected lets Space through";
    EXPECT_FALSE(s->playback().handleShowKey(key(Qt::Key_Space, Qt::ShiftModifier, " ")));
    s->shell().setShown(ShellState::Sheet::showMiniDaw, true);
    EXPECT_FALSE(s->playback().handleShowKey(key(Qt::Key_Space, Qt::NoModifier, " ")))
        << "the Audio Editor's transport";
}

TEST_F(Keyboard, UndoRedoAndRenumberNeedNoTextFocus) {
    // The count goes from one stack to two; undo brings it back to one and redo to two again.
    s->stacks().addStack("Second"); // something to undo
    EXPECT_TRUE(s->playback().handleShowKey(letter('z', Qt::ControlModifier)));
    EXPECT_EQ(s->document().show().stacks->size(), 1u);
    EXPECT_TRUE(s->playback().handleShowKey(letter('z', Qt::ControlModifier | Qt::ShiftModifier)));
    EXPECT_EQ(s->document().show().stacks->size(), 2u);
    // While a text field is being edited the undo key is not used here, so the show stays as it
    // is.
    rig.focus->typing = true;
    EXPECT_FALSE(s->playback().handleShowKey(letter('z', Qt::ControlModifier)));
    rig.focus->typing = false;

    EXPECT_FALSE(s->playback().handleShowKey(letter('r', Qt::ControlModifier))) << "not on the board";
    // Renumbering needs both the stacks workspace and edit mode. The conditions are met one at a
    // time, so each refusal has a single cause.
    s->view().setWorkspaceMode(WorkspaceMode::stacks);
    s->stacks().setStackShowMode(true);
    EXPECT_FALSE(s->playback().handleShowKey(letter('r', Qt::ControlModifier))) << "not in show mode";
    s->stacks().setStackShowMode(false);
    EXPECT_TRUE(s->playback().handleShowKey(letter('r', Qt::ControlModifier)));
    EXPECT_TRUE(s->shell().isShown(ShellState::Sheet::stackRenumberSheet));
}

TEST_F(Keyboard, HotkeysAndDigitsFirePadsOfTheCurrentPage) {
    const auto a = rig.cachedPad(6, "Alpha", 0.5f, 5);
    rig.editPad(6, [](SoundButton& b) { b.hotkey = "A"; });
    EXPECT_TRUE(s->playback().handleShowKey(letter('a')));
    EXPECT_TRUE(s->engine().isButtonPlaying(a.id)) << "hotkeys compare without letter case";
    // Shift with the same letter is not a hotkey, although its text "A" equals the stored one
    // exactly.
    EXPECT_FALSE(s->playback().handleShowKey(ShowKeyEvent{Qt::Key_A, Qt::ShiftModifier, "A"}));

    EXPECT_TRUE(s->playback().handleShowKey(letter('7')));
    EXPECT_EQ(s->shell().statusMessage(), "Playing Alpha") << "7 fires the seventh pad";
    // Digits count pads from one, with 0 as the tenth: 7 is index 6 and 0 is index 9. A pad
    // without audio still uses the key and says why it is silent.
    EXPECT_TRUE(s->playback().handleShowKey(letter('0')));
    EXPECT_EQ(s->shell().statusMessage(), "No audio on “P9” — drop a file or Relink");
    s->document().editShow([](ShowSet& show) { show.groups[0].pages[0].buttons.resize(9); });
    EXPECT_FALSE(s->playback().handleShowKey(letter('0'))) << "nine pads: no tenth";

    // The switch covers letters and digits alike. Pad 0 exists, and a silent pad used its digit
    // above, so the refusal of 1 comes from the switch.
    s->view().setPadKeyCommandsEnabled(false);
    EXPECT_FALSE(s->playback().handleShowKey(letter('a')));
    EXPECT_FALSE(s->playback().handleShowKey(letter('1')));
}

TEST_F(Keyboard, StepHotkeysOfArmedStepsComeFirstInTheStacksWorkspace) {
    const auto a = rig.cachedPad(0, "Alpha", 0.25f, 5);
    const auto b = rig.cachedPad(1, "Bravo", 0.5f, 5);
    rig.editPad(1, [](SoundButton& p) { p.hotkey = "q"; });
    auto step = rig.addStep(a);
    // The step and Bravo share one key in different case. `step` is a local copy, so each change
    // to it counts only after updateStackStep has written it back.
    step.hotkey = "Q";
    step.armed = false;
    s->stacks().updateStackStep(step);
    s->view().setWorkspaceMode(WorkspaceMode::stacks);
    EXPECT_TRUE(s->playback().handleShowKey(letter('q')));
    EXPECT_TRUE(s->engine().isButtonPlaying(b.id)) << "a disarmed step lets the pad's hotkey fire";
    // Silences Bravo, so what sounds after the next press comes from the step.
    s->playback().stopAllSounds(false);

    step.armed = true;
    s->stacks().updateStackStep(step);
    EXPECT_TRUE(s->playback().handleShowKey(letter('q')));
    EXPECT_EQ(s->shell().statusMessage(), "Hotkey · Alpha");
    EXPECT_TRUE(s->engine().isButtonPlaying(a.id));
    EXPECT_EQ(s->stacks().stackPlayhead(), 0) << "a step hotkey moves no playhead";
}

TEST_F(Keyboard, AStepHotkeyOnASoundingPadActsByItsSecondTrigger) {
    const auto a = rig.cachedPad(0, "Alpha", 0.25f, 5);
    const auto other = rig.cachedPad(1, "Other", 0.5f, 5);
    auto step = rig.addStep(a);
    struct Case {
        StackSecondTrigger trigger;
        std::string status;
        bool alphaSounds;
        bool otherSounds;
    };
    // Alpha plays at 0.25 and Other at 0.5, so the sum tells who is sounding: 0.75 for both, 0.5
    // for Other alone, 0 for neither. Doing nothing and restarting give the same level and differ
    // only in the message.
    for (const auto& c : {Case{StackSecondTrigger::doNothing, "Hotkey · Alpha already playing", true, true},
                          Case{StackSecondTrigger::restart, "Hotkey · Alpha", true, true},
                          Case{StackSecondTrigger::panicThis, "Stopped · Alpha", false, true},
                          Case{StackSecondTrigger::panicAll, "Stop all (hotkey)", false, false}}) {
        s->playback().stopAllSounds(false);
        s->playback().fire(a, true);
        s->playback().fire(other, true);
        rig.advance(0.5);
        step.secondTrigger = c.trigger;
        s->stacks().updateStackStep(step);
        // Clearing the capture makes the time of the hotkey its zero. The level is then read at
        // 1.1 s, inside the 1.2 s that follow and after a one-second fade. Both pads last five
        // seconds, so neither ends by itself meanwhile.
        rig.hardware->clearCapture();
        s->playback().handleStackStepHotkey(step);
        EXPECT_EQ(s->shell().statusMessage(), c.status);
        rig.advance(1.2); // a panic-all fades over the default second
        const float expected = (c.alphaSounds ? 0.25f : 0.0f) + (c.otherSounds ? 0.5f : 0.0f);
        EXPECT_NEAR(rig.levelAt(1.1), expected, 1e-3) << c.status;
    }
    // Only the local copy is changed: the handler goes by the step it is given and must cope with
    // a pad id that the show does not hold.
    step.buttonId = Uuid::random();
    s->playback().handleStackStepHotkey(step);
    EXPECT_EQ(s->shell().statusMessage(), "Hotkey · missing pad");
}

TEST_F(Keyboard, AStepHotkeyThatFadesTheOthersFadesThemBeforeItsPadSounds) {
    const auto a = rig.cachedPad(0, "Alpha", 0.25f, 5);
    const auto other = rig.cachedPad(1, "Other", 0.5f, 5);
    auto step = rig.addStep(a);
    step.fadeStopOthers = true;
    s->stacks().updateStackStep(step);
    s->playback().fire(other, true);
    rig.advance(0.5);
    rig.hardware->clearCapture();
    s->playback().handleStackStepHotkey(step);
    EXPECT_EQ(s->shell().statusMessage(), "Hotkey · Alpha");
    rig.advance(1.2); // past the stacks' fade
    // Had the other pad gone on, the level would be 0.75; had the fade caught the step's own pad
    // as well, it would be 0.
    EXPECT_NEAR(rig.levelAt(1.1), 0.25f, 1e-3) << "the other pad faded out; the step's own pad sounds";
}

} // namespace
