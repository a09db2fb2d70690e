// Restore Previous Session: two restores swap the two shows, the question offers saving a dirty show, a
// failed save restores nothing, and the replaced show's voices and pending stack work end. The previous
// session is read on the writer queue: a held queue is a draft folder that does not answer.
#include <gtest/gtest.h>

#include "FilesRig.h"
#include "engine/AudioEngine.h"
#include "model/UIPrefs.h"
#include "store/document/ShowDocument.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/ShowFiles.h"
#include "store/files/ShowRestores.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "support/HeldDraftWriter.h"
#include "support/LoadAndWait.h"
#include "support/SaveAndWait.h"

using namespace qv;
using namespace qv::filestest;

// The true returned by restorePreviousSession means that a read was started, not that a session
// was found. That there is none comes out when the read is back, as a status message and without a
// question.
TEST(StorePreviousSession, WithoutOneNothingChanges) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto show = store.document().sharedShow();
    EXPECT_FALSE(store.files().restores().hasPreviousSession());
    EXPECT_TRUE(store.files().restores().restorePreviousSession());
    store.files().restores().waitForPreviousSessionRead();
    EXPECT_EQ(store.shell().statusMessage(), "No previous session stored yet — use Save As… to keep future work");
    EXPECT_EQ(store.document().sharedShow(), show);
    EXPECT_TRUE(rig.prompter->alertsAsked.empty());
}

// Loading First and then asking for a blank show makes First the previous session. A restore
// stores the show it replaces, so the first one brings First and puts Untitled Show aside, and the
// second brings Untitled Show back.
TEST(StorePreviousSession, TwoRestoresSwapTheShowsAndEachEndsTheReplacedShowsWork) {
    test::StoreRig rig;
    auto& store = rig.start();
    rig.settings->setBool(UIPrefs::Key::showNewShowSetupPrompt, false);
    const auto file = writeShow(rig.folder / "First" / "First.quorvale", ShowSet::empty("First"));
    test::loadAndWait(store.files(), file);
    store.files().newShow(false);
    ASSERT_EQ(store.document().show().name, "Untitled Show");
    rig.waitForWrites();
    EXPECT_TRUE(store.files().restores().hasPreviousSession()) << "learnt from the writer queue, for the menus";

    // The bed, the running stack and the undo entry are three kinds of work belonging to the show
    // that is about to go; each is checked after the restore.
    playBed(rig);
    store.stacks().setStackRunning(true);
    store.document().registerUndo("Edit");

    // The bed that plays is asked about first.
    rig.prompter->alertAnswers = {"Stop and Restore", "Restore"};
    // The read runs on the writer queue, and the questions come when its answer is handled, so up
    // to the wait below the old show stays.
    ASSERT_TRUE(store.files().restores().restorePreviousSession());
    EXPECT_EQ(store.document().show().name, "Untitled Show") << "nothing changes before the read is back";
    store.files().restores().waitForPreviousSessionRead();
    ASSERT_EQ(rig.prompter->alertsAsked.size(), 2u);
    EXPECT_EQ(rig.prompter->alertsAsked[0].title, "1 cue is playing. Stop it and restore “First”?");
    const auto& alert = rig.prompter->alertsAsked.back();
    EXPECT_EQ(alert.title, "Restore previous session?");
    EXPECT_EQ(alert.message, "This replaces the current show “Untitled Show” with “First”.");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Restore", "Cancel"}));
    EXPECT_EQ(store.document().show().name, "First");
    // The file comes back with the show, so a later save goes to First.quorvale again.
    EXPECT_EQ(store.document().setURL(), file);
    EXPECT_EQ(store.shell().statusMessage(), "Restored previous session “First”");
    EXPECT_FALSE(store.document().canUndo());
    EXPECT_FALSE(store.stacks().stackRunning()) << "the replaced show's stack work is cancelled";
    rig.settle();
    EXPECT_TRUE(store.engine().voices().empty());

    // One answer this time: nothing is playing any more, so the question about stopping a cue is
    // left out.
    rig.prompter->alertAnswers = {"Restore"};
    ASSERT_TRUE(store.files().restores().restorePreviousSession());
    store.files().restores().waitForPreviousSessionRead();
    EXPECT_EQ(store.document().show().name, "Untitled Show");
    // The blank show had no file, and the swap must restore that as well. Keeping First.quorvale
    // here would let a save of the blank show overwrite First.
    EXPECT_FALSE(store.document().setURL().has_value());
}

TEST(StorePreviousSession, ADraftFolderThatDoesNotAnswerIsSaidAndNothingIsSwapped) {
    test::StoreRig rig;
    auto& store = rig.start();
    rig.settings->setBool(UIPrefs::Key::showNewShowSetupPrompt, false);
    test::loadAndWait(store.files(), writeShow(rig.folder / "First" / "First.quorvale", ShowSet::empty("First")));
    store.files().newShow(false);
    const auto show = store.document().sharedShow();
    {
        // Holds the writer queue for the length of this block; leaving the block lets the queued
        // read run.
        test::HeldDraftWriter held(store.files().draftWriter());
        EXPECT_TRUE(store.files().restores().restorePreviousSession());
        EXPECT_FALSE(store.files().restores().restorePreviousSession()) << "one read at a time";
        // Moves the rig's clock a tenth of a second past the bound, so the wait runs out without
        // the test spending that time.
        rig.clock->advance(std::chrono::duration<double>(ShowRestores::kRestoreWaitBound).count() + 0.1);
        EXPECT_EQ(store.shell().statusMessage(), "Previous session not restored: the draft folder " +
                                                     ProjectDraft::workingDraftDir().string() + " did not answer");
        EXPECT_EQ(store.document().sharedShow(), show);
        EXPECT_TRUE(rig.prompter->alertsAsked.empty());
    }
    // The held read finishes here, after the restore has been given up. Its answer must not swap
    // the show or raise a question at a moment the operator no longer expects one.
    rig.waitForWrites();
    EXPECT_EQ(store.document().sharedShow(), show) << "the late answer is dropped";
    EXPECT_TRUE(rig.prompter->alertsAsked.empty());
    rig.prompter->alertAnswers = {"Restore"};
    // Running out of time also ends the one-read-at-a-time state; otherwise this call would be
    // refused like the second one above.
    EXPECT_TRUE(store.files().restores().restorePreviousSession()) << "once the folder answers";
    store.files().restores().waitForPreviousSessionRead();
    EXPECT_EQ(store.document().show().name, "First");
}

// Goes through three answers on a dirty show: a save that needs the sheet first, a save that
// fails, and no save. Just the last one restores.
TEST(StorePreviousSession, ADirtyShowIsOfferedASaveAndAFailedSaveRestoresNothing) {
    test::StoreRig rig;
    auto& store = rig.start();
    rig.settings->setBool(UIPrefs::Key::showNewShowSetupPrompt, false);
    rig.settings->setBool(UIPrefs::Key::defaultCopyMediaOnSave, false);
    store.files().newShow(false); // the demo becomes the previous session
    // A name of blanks makes the show dirty and is shown as “Untitled Show” in the question, while
    // the show itself keeps the blanks.
    rename(store, "  ");

    // The show has no file, so saving means opening the sheet. The restore does not go on behind
    // it, and the current show stays.
    rig.prompter->alertAnswers = {"Save As… and Restore"};
    EXPECT_TRUE(store.files().restores().restorePreviousSession());
    store.files().restores().waitForPreviousSessionRead();
    ASSERT_FALSE(rig.prompter->alertsAsked.empty());
    auto alert = rig.prompter->alertsAsked.back();
    EXPECT_EQ(alert.message, "This replaces the current show “Untitled Show” with “Game Day”.\n\nYou have unsaved "
                             "changes. Save keeps a real project file before restoring.");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Save As… and Restore", "Don’t Save and Restore", "Cancel"}));
    EXPECT_TRUE(store.shell().isShown(ShellState::Sheet::showSaveProject));
    EXPECT_EQ(store.document().show().name, "  ");

    // A saved show whose save fails now: nothing is restored.
    const auto file = rig.folder / "Saved" / "Saved.quorvale";
    ASSERT_TRUE(test::saveAsAndWait(store.files(), file, false));
    rename(store, "Saved again");
    // Putting a plain file in place of the folder makes the save fail whatever rights the test
    // runs with, which removing write permission would not do for root.
    std::filesystem::remove_all(file.parent_path());
    writeText(file.parent_path(), "a file where the folder was");
    rig.prompter->alertAnswers = {"Save and Restore"};
    EXPECT_TRUE(store.files().restores().restorePreviousSession());
    // The order of the two waits matters: the answer given when the read is back is what starts
    // the save, so before that there is no save to wait for.
    store.files().restores().waitForPreviousSessionRead();
    store.files().queue().waitForSaves();
    EXPECT_EQ(store.document().show().name, "Saved again");
    EXPECT_EQ(store.shell().statusMessage().rfind("Save failed: ", 0), 0u);

    // The failed attempt left the stored session alone: it is still the demo that the blank show
    // replaced at the start.
    rig.prompter->alertAnswers = {"Don’t Save and Restore"};
    EXPECT_TRUE(store.files().restores().restorePreviousSession());
    store.files().restores().waitForPreviousSessionRead();
    EXPECT_EQ(store.document().show().name, "Game Day");
}
