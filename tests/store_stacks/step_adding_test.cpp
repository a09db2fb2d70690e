// Adding steps: from a pad, from the selected pad, and from files and folders dropped onto a stack,
// each file first placed on the next empty pad of the page in view.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "engine/AudioEngine.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFiles.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/media/MediaOps.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"
#include "support/LoadAndWait.h"
#include "support/PlaybackRig.h"
#include "support/SaveAndWait.h"

using namespace qv;
using namespace qv::test;

namespace {

// Gives the tests the front stack's steps and real files to drop. Steps from a drop arrive later
// than the call that asks for them, so each drop is followed by waitForDrop before steps, pads or
// the status line are read.
class StepAdding : public PlaybackTest {
protected:
    // Reads the front stack rather than the active one, afresh on each call, so edits made between
    // two calls are seen. None of the tests on this fixture adds another stack.
    const std::vector<StackStep>& steps() const { return s->document().show().stacks->front().steps; }
    std::filesystem::path file(const std::filesystem::path& dir, const std::string& name) {
        std::filesystem::create_directories(dir);
        const auto p = dir / name;
        // The match is case-sensitive: only ".wav" gets sound, two channels of 4800 samples at
        // 48000 Hz, so 0.1 s. "Intro.MP3" gets the text instead and still becomes a step below, so
        // a drop doesn't need that file to decode.
        if (p.extension() == ".wav")
            writeWav(p, std::vector<std::vector<float>>(2, std::vector<float>(4800, 0.1f)), 48000, 16);
        else
            std::ofstream(p) << "not audio";
        return p;
    }
    /// A drop's files are made ready off the main thread; its steps come when they are back.
    void waitForDrop() {
        // The order matters: the work off the main thread has to end first, then settling lets its
        // results reach the show.
        s->media().waitForImportWork();
        rig.settle();
    }
};

TEST_F(StepAdding, AStepFromAPadTakesItsTitleHotkeyAndTheStacksDefaults) {
    // The tempo doesn't arrive as set: with 20 here the step is expected to carry 40.
    s->playback().modes().setQuantizeBPM(20);
    auto pad = rig.editPad(0, [](SoundButton& b) {
        b.title = "";
        b.hotkey = "g";
        b.filePath = "/m/x.wav";
    });
    // Set before the step is added, because the step takes its continue mode from the stack's
    // default.
    s->stacks().setActiveStackDefaultContinue(StackContinueMode::afterDelay);
    s->stacks().setStackPlayhead(0);
    s->stacks().appendStep(pad);
    ASSERT_EQ(steps().size(), 1u);
    const auto& st = steps()[0];
    EXPECT_EQ(st.title, "Untitled");
    EXPECT_EQ(rig.pad(0).title, "") << "the pad keeps its empty title";
    EXPECT_EQ(st.hotkey, "g");
    EXPECT_EQ(st.buttonId, pad.id);
    EXPECT_EQ(st.continueMode, StackContinueMode::afterDelay);
    EXPECT_TRUE(st.armed);
    EXPECT_DOUBLE_EQ(st.bpm, 40);
    EXPECT_EQ(st.cueNumber, "1");
    EXPECT_EQ(s->stacks().selectedStackStepId(), st.id);
    EXPECT_EQ(s->shell().statusMessage(), "Added “Untitled” to Main Stack");
    EXPECT_EQ(s->document().undoMenuTitle(), "Undo Add stack step");

    // Pad 1 has no file, so this call and the next addSelectedPadToStack are both refused, each
    // with its own message. The count of 2 further down is therefore the first append plus the
    // last one.
    s->stacks().appendStepFromPadId(rig.pad(1).id);
    EXPECT_EQ(s->shell().statusMessage(), "That pad has no audio");
    s->playback().setSelectedButtonId(rig.pad(1).id);
    s->stacks().addSelectedPadToStack();
    EXPECT_EQ(s->shell().statusMessage(), "Select a pad with audio first");
    s->playback().setSelectedButtonId(pad.id);
    s->stacks().addSelectedPadToStack();
    EXPECT_EQ(steps().size(), 2u);
    // Appending behind a step that already stands by leaves the playhead where it is.
    EXPECT_EQ(s->stacks().stackPlayhead(), 0);
}

TEST_F(StepAdding, AddToStackSelectsThePadAddsItsStepAndShowsTheStacks) {
    const auto pad = rig.editPad(2, [](SoundButton& b) {
        b.title = "Horn";
        b.filePath = "/m/horn.wav";
    });
    // Another pad and the board view are set first, so the checks on the selected pad and the
    // workspace can only pass if addPadToStack changes both.
    s->playback().setSelectedButtonId(rig.pad(0).id);
    s->view().setWorkspaceMode(WorkspaceMode::board);
    s->stacks().addPadToStack(pad);
    ASSERT_EQ(steps().size(), 1u);
    EXPECT_EQ(steps()[0].buttonId, pad.id);
    EXPECT_EQ(s->stacks().selectedStackStepId(), steps()[0].id);
    EXPECT_EQ(s->playback().selectedButtonId(), pad.id);
    EXPECT_EQ(s->view().workspaceMode(), WorkspaceMode::stacks);
    EXPECT_EQ(s->shell().statusMessage(), "Added “Horn” to Main Stack");
    EXPECT_EQ(s->document().undoMenuTitle(), "Undo Add stack step");
}

TEST_F(StepAdding, AFolderFillsTheFirstEmptyPadsInOrder) {
    const auto dir = rig.folder / "Drop";
    // Made before "Track 2", and plain text order would put it first as well, so only an order
    // that compares 2 and 10 as numbers gives the expected result.
    file(dir, "Track 10.wav");
    file(dir, "Track 2.wav");
    file(dir / "sub", "Intro.MP3"); // an upper-case extension counts
    file(dir, "notes.txt");
    // Five files are made and three steps expected: the text file and everything under a hidden
    // folder are left out.
    file(dir / ".hidden", "x.wav");
    // Neither pad has a file, but a placeholder counts as taken and a MIDI pad as free. The first
    // two files therefore go to pads 0 and 2.
    rig.editPad(1, [](SoundButton& b) { b.kind = ButtonKind::placeholder; });
    rig.editPad(2, [](SoundButton& b) { b.kind = ButtonKind::midi; });
    // Cleared after the pad edits, so the dirty flag checked below comes from the drop.
    s->document().setIsDirty(false);
    s->stacks().appendStepsFromDroppedURLs({dir});
    waitForDrop();
    // Natural order of full paths, letter case aside: ".../Drop/sub/Intro", ".../Drop/Track 2", ".../Drop/Track 10".
    ASSERT_EQ(steps().size(), 3u);
    EXPECT_EQ(steps()[0].title, "Intro");
    EXPECT_EQ(steps()[1].title, "Track 2");
    EXPECT_EQ(steps()[2].title, "Track 10");
    EXPECT_EQ(steps()[0].buttonId, rig.pad(0).id);
    EXPECT_EQ(steps()[1].buttonId, rig.pad(2).id) << "the placeholder is passed over, the MIDI pad filled";
    EXPECT_EQ(rig.pad(2).kind, ButtonKind::sound);
    EXPECT_EQ(*rig.pad(2).filePath, (dir / "Track 2.wav").string()) << "a folder's files are used in place";
    EXPECT_EQ(s->stacks().selectedStackStepId(), steps()[2].id);
    EXPECT_EQ(s->shell().statusMessage(), "Added 3 files to stack");
    EXPECT_TRUE(s->document().isDirty());
    EXPECT_EQ(s->document().undoMenuTitle(), "Undo Drop into stack");
    // The dropped folder itself is listed, with no entry of its own for "sub".
    EXPECT_EQ(s->document().show().libraryFolders, std::vector<std::string>{dir.string()});
    ASSERT_EQ(rig.library->rootList.size(), 1u);
    rig.settle();
    EXPECT_EQ(rig.library->scanReasons, std::vector<std::string>{"stack drop"});

    s->stacks().appendStepsFromDroppedURLs({dir}); // the same folder again: listed once
    waitForDrop();
    EXPECT_EQ(s->document().show().libraryFolders.size(), 1u);

    // One undo takes back every step and every pad of a drop.
    EXPECT_TRUE(s->document().undo());
    // Two drops were made: the first undo took back the repeated one, this one takes back the
    // original and empties the stack.
    EXPECT_TRUE(s->document().undo());
    EXPECT_TRUE(steps().empty());
    EXPECT_FALSE(rig.pad(0).filePath);
}

TEST_F(StepAdding, ALooseFileIsCopiedIntoTheLibraryAndCountedInTheMessage) {
    const auto loose = file(rig.folder / "Desk", "Horn.wav");
    // The second path was never created. It gives no step and isn't reported as skipped either.
    s->stacks().appendStepsFromDroppedURLs({loose, rig.folder / "Desk" / "missing.mid"});
    waitForDrop();
    EXPECT_EQ(s->shell().statusMessage(), "Added 1 file to stack");
    const auto copied = std::filesystem::path(*rig.pad(0).filePath);
    EXPECT_EQ(copied.parent_path().filename(), "Library");
    EXPECT_TRUE(std::filesystem::exists(copied));
}

TEST_F(StepAdding, AFullPageSkipsTheRest) {
    // Four pads for ten files: the first four are placed and the other six are counted as skipped.
    s->document().editShow([](ShowSet& show) { show.groups[0].pages[0].buttons.resize(4); });
    std::vector<std::filesystem::path> urls;
    for (int i = 0; i < 10; ++i)
        urls.push_back(file(rig.folder / "Many", "f" + std::to_string(i) + ".wav"));
    rig.library->rootList.push_back(rig.folder / "Many");
    s->stacks().appendStepsFromDroppedURLs(urls);
    waitForDrop();
    EXPECT_EQ(steps().size(), 4u);
    EXPECT_EQ(s->shell().statusMessage(), "Added 4 to stack · 6 skipped (page full — free pads or add a page)");

    // The page is now full, so this drop places nothing. Flag and depth are noted beforehand to
    // show that the show stays unmodified although the undo history grows by one.
    s->document().setIsDirty(false);
    const auto depth = s->document().undoDepth();
    s->stacks().appendStepsFromDroppedURLs({urls[0], urls[1], urls[2]});
    waitForDrop();
    EXPECT_EQ(s->shell().statusMessage(), "Added 0 to stack · 3 skipped (page full — free pads or add a page)");
    EXPECT_FALSE(s->document().isDirty());
    EXPECT_EQ(s->document().undoDepth(), depth + 1) << "the drop's undo point is recorded all the same";
}

TEST_F(StepAdding, NothingToDrop) {
    // An empty list must pass without adding a step; the message below belongs to the second drop,
    // which has a file but no audio.
    s->stacks().appendStepsFromDroppedURLs({});
    waitForDrop();
    s->stacks().appendStepsFromDroppedURLs({file(rig.folder / "T", "a.txt")});
    waitForDrop();
    EXPECT_EQ(s->shell().statusMessage(), "No audio in drop");
    EXPECT_TRUE(steps().empty());
}

// A stack emptied after it ran keeps its playhead past the old end (the draft and a reopened show keep it
// too): whichever way its first step comes, the stack stands by on that step and GO plays it.
TEST_F(StepAdding, AStackThatGainsItsFirstStepStandsByOnIt) {
    const auto loose = file(rig.folder / "Desk", "Horn.wav");
    struct Way {
        const char* name;
        std::function<void()> add;
    };
    // Each way has to leave exactly one step by the time it returns, which is why the drop waits
    // inside its own lambda.
    const Way ways[] = {
        {"a pad", [&] { s->stacks().appendStep(rig.pad(1)); }},
        {"a pad by id", [&] { s->stacks().appendStepFromPadId(rig.pad(1).id); }},
        {"the selected pad",
         [&] {
             s->playback().setSelectedButtonId(rig.pad(1).id);
             s->stacks().addSelectedPadToStack();
         }},
        {"a dropped file",
         [&] {
             s->stacks().appendStepsFromDroppedURLs({loose});
             waitForDrop();
         }},
    };
    // The pads are filled after the ways are listed; that works because the lambdas look up pad 1
    // only when they run.
    rig.cachedPad(0, "Opener", 0.25f, 2.0);
    rig.cachedPad(1, "Anthem", 0.5f, 2.0);
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        s->playback().stopAllSounds(false);
        // Run the stack to its end, then take its steps away.
        s->stacks().appendStep(rig.pad(0));
        s->stacks().appendStep(rig.pad(0));
        // Two steps and two GOs take the playhead from 0 to 2, one past the last index. Where an
        // earlier way left it at 1 on an empty stack, the first append has already pulled it back
        // to 0.
        s->stacks().stackGo();
        s->stacks().stackGo();
        ASSERT_EQ(s->stacks().stackPlayhead(), 2);
        while (!steps().empty())
            s->stacks().removeStackStep(steps().front().id);
        ASSERT_EQ(s->stacks().stackPlayhead(), 2) << "removing steps leaves the playhead";

        way.add();
        ASSERT_EQ(steps().size(), 1u);
        // The playhead stood at 2 while the only step has index 0, so adding the step has to move
        // it back.
        EXPECT_EQ(s->stacks().stackPlayhead(), 0);
        EXPECT_EQ(s->stacks().stackStandbyTitle(), steps()[0].title);
        // Silence first, so that the playing check below answers for this GO and not for an
        // earlier sound.
        s->playback().stopAllSounds(false);
        s->stacks().stackGo();
        EXPECT_EQ(s->stacks().stackFlashStepId(), steps()[0].id);
        EXPECT_EQ(s->stacks().stackPlayhead(), 1);
        // Polled, because the sound need not be running yet when stackGo returns.
        EXPECT_TRUE(rig.waitFor([&] { return s->engine().isButtonPlaying(*steps()[0].buttonId); }));

        // A stack that ran to its end and gains one more step stands by on it as well.
        s->stacks().appendStep(rig.pad(0));
        // The playhead was already 1, one past the single step. The new step takes index 1, so the
        // playhead needs no move to stand by on it.
        EXPECT_EQ(s->stacks().stackPlayhead(), 1);
        EXPECT_EQ(s->stacks().stackStandbyTitle(), "Opener");
        while (!steps().empty())
            s->stacks().removeStackStep(steps().front().id);
    }
}

// The same after a restart (the working draft brings the playhead back as it was) and after the show is
// saved with an empty stack and opened again.
TEST(StepAddingAcrossStarts, TheFirstStepOfAnEmptyStackStandsByOnItAfterARestartAndAReopen) {
    // A rig of its own instead of the fixture, as the store is torn down and started again midway.
    PlaybackRig rig;
    AppStore* s = &rig.begin();
    // Returns a copy of the list, since a lambda's deduced return type drops the reference. It
    // captures s by reference, so after the restart it reads the new store.
    const auto steps = [&] { return s->stacks().activeStack()->steps; };
    const auto runToTheEndAndEmpty = [&] {
        s->stacks().appendStep(rig.pad(0));
        s->stacks().stackGo();
        while (!steps().empty())
            s->stacks().removeStackStep(steps().front().id);
        ASSERT_EQ(s->stacks().stackPlayhead(), 1);
    };
    rig.cachedPad(0, "Opener", 0.25f, 2.0);
    runToTheEndAndEmpty();
    // The draft must be written out completely before the store goes, or the restart would have
    // nothing current to bring back.
    s->files().flushDraftNow();
    rig.waitForWrites();

    // The old store ends before the new one starts, so s must not be used until it is set again.
    rig.store.reset();
    // The rig's own pointer too: rig.pad reads the show through it.
    s = rig.s = &rig.start();
    ASSERT_EQ(s->document().show().name, "Test Show") << "the working draft is back";
    ASSERT_TRUE(steps().empty());
    EXPECT_EQ(s->stacks().stackPlayhead(), 1) << "the draft brings the playhead back as it was";
    s->stacks().appendStep(s->document().show().groups[0].pages[0].buttons[0]);
    EXPECT_EQ(s->stacks().stackPlayhead(), 0);
    EXPECT_EQ(s->stacks().stackStandbyTitle(), "Opener");

    const auto file = rig.folder / "Shows" / "Gala" / "Gala.quorvale";
    s->playback().stopAllSounds(false);
    // The stack still holds the step added after the restart, so this run has two steps. Its one
    // GO moves the playhead from 0 to 1, and emptying the stack leaves it there.
    runToTheEndAndEmpty();
    ASSERT_TRUE(test::saveAndWait(s->files(), file, false));
    test::loadAndWait(s->files(), file);
    ASSERT_EQ(s->document().setURL(), file);
    ASSERT_TRUE(steps().empty());
    ASSERT_EQ(s->stacks().stackPlayhead(), 1) << "opening a show leaves the playhead";
    s->stacks().appendStep(s->document().show().groups[0].pages[0].buttons[0]);
    EXPECT_EQ(s->stacks().stackPlayhead(), 0);
    EXPECT_EQ(s->stacks().stackStandbyTitle(), "Opener");
}

} // namespace
