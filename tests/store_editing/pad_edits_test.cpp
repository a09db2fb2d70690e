// The one pad write and the small pad edits: coalescing, status lines, rename prompt, paste and clear.
#include <gtest/gtest.h>

#include "EditingRig.h"
#include "engine/AudioEngine.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"

using namespace qv;

// Runs pad edits through store.editing() and checks the pad, the undo count, the shell's status
// line and the prompts asked. EditingRig supplies a hand-driven clock, which decides whether
// writes coalesce, and a scripted prompter whose answers must be queued before the call that asks.
// Pads are read back through rig.pad(), which returns the current state, so a test changes a copy
// and must write it back for the change to count.
TEST(PadEdits, WritesOfOnePadWithinTheCoalesceWindowAreOneStep) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    // Starts from the pad as it is now and changes only the title, so each call writes a whole pad
    // that differs in one field.
    auto write = [&](std::size_t i, const std::string& title) {
        auto b = rig.pad(i);
        b.title = title;
        store.editing().updateButton(b, true);
    };
    write(0, "a");
    // 0.3 s after the first write still falls in the window, so "b" joins the step of "a"; the
    // further 1.0 s below is past it, so "c" starts a second step.
    rig.clock->advance(0.3);
    write(0, "b");
    EXPECT_EQ(rig.undoSteps(), 1);
    rig.clock->advance(1.0);
    write(0, "c");
    EXPECT_EQ(rig.undoSteps(), 2);
    // The clock stands still from here on, so only the change of pad can split the steps: 2 so
    // far, plus "x", "d" and "y", makes 5.
    write(1, "x");
    write(0, "d");
    write(1, "y");
    EXPECT_EQ(rig.undoSteps(), 5); // alternating pads: a step each
    store.document().undo();
    EXPECT_EQ(rig.pad(1).title, "x");
}

TEST(PadEdits, WritesReachTheEditorsCopiesAndLeaveSoundPlaying) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    const auto wav = rig.wav("loud.wav", 2.0);
    rig.put(0, [&](SoundButton& b) {
        b.filePath = wav.string();
        b.title = "Loud";
    });
    // Both editors hold their own copy of the pad, so a rename has to be carried into each one and
    // not just into the show.
    store.shell().setEditingButton(rig.pad(0));
    store.shell().setWaveformStudioButton(rig.pad(0));
    store.engine().play(rig.pad(0), true);
    ASSERT_TRUE(rig.until([&] { return store.engine().isButtonPlaying(rig.padId(0)); }));

    store.editing().renameButton(rig.padId(0), "Renamed", std::nullopt, false);
    EXPECT_EQ(store.shell().editingButton()->title, "Renamed");
    EXPECT_EQ(store.shell().waveformStudioButton()->title, "Renamed");
    store.editing().clearButton(rig.padId(0));
    // Drops the sound captured before the clear, so the peak measured below can come only from
    // audio rendered after it.
    rig.hardware->clearCapture();
    rig.advance(0.1);
    EXPECT_TRUE(store.engine().isButtonPlaying(rig.padId(0)));
    const auto out = rig.channel(0);
    EXPECT_GT(*std::max_element(out.begin(), out.end()), 0.1f) << "the voice plays on";
}

TEST(PadEdits, LoopAndSecondPressTogglesSayWhatTheyDid) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    const Uuid id = rig.padId(0);
    store.editing().toggleButtonLoop(id);
    // The pad has no title yet, so the status line falls back to the word "pad".
    EXPECT_EQ(store.shell().statusMessage(), "Loop ON · pad — loops until stopped");
    store.editing().renameButton(id, "Anthem", std::nullopt, false);
    store.editing().toggleButtonLoop(id);
    EXPECT_EQ(store.shell().statusMessage(), "Loop OFF · Anthem");

    struct Case {
        PadSecondPressAction global;
        // The pad's own setting after the toggle; no value means that it follows the global action
        // again.
        std::optional<bool> overrideAfter;
        std::string status;
    } cases[] = {
        {PadSecondPressAction::stack, false, "Stack second press OFF · Anthem · pad override"},
        {PadSecondPressAction::stack, std::nullopt, "Stack second press ON · Anthem · follows Settings"},
        {PadSecondPressAction::stop, true, "Stack second press ON · Anthem · pad override"},
        {PadSecondPressAction::stop, std::nullopt, "Stack second press OFF · Anthem · follows Settings"},
    };
    // The cases run in order on one pad, each starting from the override the last one left. With
    // the global action at stack, the first toggle stores false, the opposite of the setting, and
    // the second drops the override. With stop, the same pair goes through true and back to none.
    for (const auto& c : cases) {
        store.playback().modes().setPadSecondPress(c.global);
        store.editing().toggleButtonStackSecondPress(id);
        EXPECT_EQ(rig.pad(0).stackSecondPress, c.overrideAfter);
        EXPECT_EQ(store.shell().statusMessage(), c.status);
    }
}

TEST(PadEdits, RenameTrimsAndThePromptCanClearTheSubtitle) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    const Uuid id = rig.padId(0);
    store.editing().renameButton(id, "  Walk-on \n", std::string(" Home "), true);
    EXPECT_EQ(rig.pad(0).title, "Walk-on");
    EXPECT_EQ(rig.pad(0).subtitle, "Home");
    EXPECT_EQ(store.shell().statusMessage(), "Renamed · Walk-on");
    // A title of blanks is trimmed to an empty one and accepted, with a status line of its own.
    store.editing().renameButton(id, "   ", std::nullopt, true);
    EXPECT_EQ(rig.pad(0).subtitle, "Home"); // no subtitle given: it stays
    EXPECT_EQ(store.shell().statusMessage(), "Pad renamed (empty title)");

    // The answers are the title and then the subtitle. An empty subtitle is a value and clears the
    // old one, whereas no subtitle at all leaves it alone.
    rig.prompter->textsAnswers.push_back(std::vector<std::string>{"Goal", ""});
    EXPECT_TRUE(store.editing().promptRenameButton(id));
    EXPECT_EQ(rig.pad(0).title, "Goal");
    EXPECT_EQ(rig.pad(0).subtitle, "");
    ASSERT_EQ(rig.prompter->textsAsked.size(), 1u);
    EXPECT_EQ(rig.prompter->textsAsked[0].title, "Rename pad");
    EXPECT_EQ(rig.prompter->textsAsked[0].placeholder, "Title");
    EXPECT_EQ(rig.prompter->textsAsked[0].moreFields.at(0).placeholder, "Subtitle (optional)");

    // No value plays a dismissed prompt: the call returns false and the title stays.
    rig.prompter->textsAnswers.push_back(std::nullopt);
    EXPECT_FALSE(store.editing().promptRenameButton(id));
    EXPECT_EQ(rig.pad(0).title, "Goal");
    EXPECT_FALSE(store.editing().promptRenameButton(Uuid::random()));
}

// A step that shows its pad's title follows the pad's rename, in the same history step; a step given a
// title of its own, and a step of another pad, keep theirs.
TEST(PadEdits, StepsShowingThePadsTitleFollowItsRename) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    rig.put(0, [](SoundButton& b) { b.title = "Horn"; });
    const Uuid id = rig.padId(0);
    auto show = store.document().show();
    show.stacks->front().steps.resize(4);
    // Refers into the local copy of the show, so the steps reach the store only through setShow
    // below.
    auto& steps = show.stacks->front().steps;
    steps[0].buttonId = id;
    steps[0].title = "Horn";
    steps[1].buttonId = id;
    steps[1].title = "Horn for the goal"; // its own title
    steps[2].buttonId = rig.padId(1);
    steps[2].title = "Horn"; // another pad's
    steps[3].buttonId = rig.padId(1);
    steps[3].title = "Untitled";
    store.document().setShow(show);
    const int before = rig.undoSteps();
    // The pad's title and the step that shows it change together, which is why the count rises by
    // one and one undo restores both.
    store.editing().renameButton(id, "Air Horn", std::nullopt, true);
    const auto titles = [&] {
        std::vector<std::string> out;
        for (const auto& step : store.document().show().stacks->front().steps) out.push_back(step.title);
        return out;
    };
    EXPECT_EQ(titles(), (std::vector<std::string>{"Air Horn", "Horn for the goal", "Horn", "Untitled"}));
    EXPECT_EQ(rig.undoSteps(), before + 1);
    store.document().undo();
    EXPECT_EQ(titles(), (std::vector<std::string>{"Horn", "Horn for the goal", "Horn", "Untitled"}));
    // An untitled pad's steps read "Untitled" and follow it too.
    store.editing().renameButton(rig.padId(1), "Whistle", std::nullopt, false);
    // The third step also belongs to this pad but reads "Horn", which was not the pad's shown
    // title, so it stays while "Untitled" turns into "Whistle".
    EXPECT_EQ(titles(), (std::vector<std::string>{"Horn", "Horn for the goal", "Horn", "Whistle"}));
}

TEST(PadEdits, PasteKeepsTheTargetIdAsksBeforeReplacingAFileAndClearKeepsTheRest) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    rig.put(0, [](SoundButton& b) {
        b.title = "Source";
        b.filePath = "/media/source.wav";
        b.hotkey = "q";
    });
    rig.put(2, [](SoundButton& b) {
        b.title = "Keep me";
        b.filePath = "/media/keep.wav";
    });
    // The path is set but empty, and pasting over such a pad asks no question.
    rig.put(3, [](SoundButton& b) { b.filePath = ""; });
    store.editing().pasteButton(rig.padId(1)); // nothing copied: nothing happens
    EXPECT_EQ(rig.undoSteps(), 0);
    store.editing().setClipboard(rig.pad(0));
    for (std::size_t i : {1u, 3u, 4u})
        store.editing().pasteButton(rig.padId(i)); // no file, empty path: no question
    EXPECT_TRUE(rig.prompter->alertsAsked.empty());
    std::set<Uuid> ids;
    for (std::size_t i : {1u, 3u, 4u}) {
        EXPECT_EQ(rig.pad(i).title, "Source");
        ids.insert(rig.pad(i).id);
    }
    // Copying the source's id along with its content would collapse the set to a single entry.
    EXPECT_EQ(ids.size(), 3u);

    rig.prompter->alertAnswers.push_back("Cancel");
    store.editing().pasteButton(rig.padId(2));
    EXPECT_EQ(rig.pad(2).title, "Keep me");
    EXPECT_EQ(rig.prompter->alertsAsked.back().message, "Paste will overwrite “Keep me”.");
    rig.prompter->alertAnswers.push_back("Replace");
    store.editing().pasteButton(rig.padId(2));
    EXPECT_EQ(rig.pad(2).title, "Source");

    auto before = rig.pad(0);
    // Colour and mark-out are set so that the clear has one field to keep and one to drop: title,
    // file and mark-out go, while hotkey, colour, MIDI binding and id stay.
    before.colorOverride = 0xff0000;
    before.markOut = 3;
    store.editing().updateButton(before, false);
    store.editing().clearButton(before.id);
    const auto cleared = rig.pad(0);
    EXPECT_EQ(cleared.title, "");
    EXPECT_FALSE(cleared.filePath);
    EXPECT_FALSE(cleared.markOut);
    EXPECT_EQ(cleared.hotkey, before.hotkey);
    EXPECT_EQ(cleared.colorOverride, before.colorOverride);
    EXPECT_EQ(cleared.midi, before.midi);
    EXPECT_EQ(cleared.id, before.id);
}
