// Restore Previous Session: two restores swap the two shows, the question offers saving a dirty show, a
// failed save restores nothing, and the replaced show's voices and pending stack work end.
#include <gtest/gtest.h>

#include "FilesRig.h"
#include "model/UIPrefs.h"

using namespace qv;
using namespace qv::filestest;

TEST(StorePreviousSession, WithoutOneNothingChanges) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto show = store.sharedShow();
    EXPECT_FALSE(store.restorePreviousSession());
    EXPECT_EQ(store.statusMessage(), "No previous session stored yet — use Save As… to keep future work");
    EXPECT_EQ(store.sharedShow(), show);
    EXPECT_TRUE(rig.prompter->alertsAsked.empty());
}

TEST(StorePreviousSession, TwoRestoresSwapTheShowsAndEachEndsTheReplacedShowsWork) {
    test::StoreRig rig;
    auto& store = rig.start();
    rig.settings->setBool(UIPrefs::Key::showNewShowSetupPrompt, false);
    const auto file = writeShow(rig.folder / "First" / "First.quorvale", ShowSet::empty("First"));
    store.loadSet(file);
    store.newShow(false);
    ASSERT_EQ(store.show().name, "Untitled Show");

    playBed(rig);
    store.setStackRunning(true);
    store.registerUndo("Edit");

    rig.prompter->alertAnswers = {"Restore"};
    ASSERT_TRUE(store.restorePreviousSession());
    const auto& alert = rig.prompter->alertsAsked.back();
    EXPECT_EQ(alert.title, "Restore previous session?");
    EXPECT_EQ(alert.message, "This replaces the current show “Untitled Show” with “First”.");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Restore", "Cancel"}));
    EXPECT_EQ(store.show().name, "First");
    EXPECT_EQ(store.setURL(), file);
    EXPECT_EQ(store.statusMessage(), "Restored previous session “First”");
    EXPECT_FALSE(store.canUndo());
    EXPECT_FALSE(store.stackRunning()) << "the replaced show's stack work is cancelled";
    rig.settle();
    EXPECT_TRUE(store.engine().voices().empty());

    rig.prompter->alertAnswers = {"Restore"};
    ASSERT_TRUE(store.restorePreviousSession());
    EXPECT_EQ(store.show().name, "Untitled Show");
    EXPECT_FALSE(store.setURL().has_value());
}

TEST(StorePreviousSession, ADirtyShowIsOfferedASaveAndAFailedSaveRestoresNothing) {
    test::StoreRig rig;
    auto& store = rig.start();
    rig.settings->setBool(UIPrefs::Key::showNewShowSetupPrompt, false);
    rig.settings->setBool(UIPrefs::Key::defaultCopyMediaOnSave, false);
    store.newShow(false); // the demo becomes the previous session
    rename(store, "  ");

    rig.prompter->alertAnswers = {"Save As… and Restore"};
    EXPECT_FALSE(store.restorePreviousSession());
    auto alert = rig.prompter->alertsAsked.back();
    EXPECT_EQ(alert.message, "This replaces the current show “Untitled Show” with “Game Day”.\n\nYou have unsaved "
                             "changes. Save keeps a real project file before restoring.");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Save As… and Restore", "Don’t Save and Restore", "Cancel"}));
    EXPECT_TRUE(store.isShown(AppStore::Sheet::showSaveProject));
    EXPECT_EQ(store.show().name, "  ");

    // A saved show whose save fails now: nothing is restored.
    const auto file = rig.folder / "Saved" / "Saved.quorvale";
    ASSERT_TRUE(store.saveSetAs(file, false));
    rename(store, "Saved again");
    std::filesystem::remove_all(file.parent_path());
    writeText(file.parent_path(), "a file where the folder was");
    rig.prompter->alertAnswers = {"Save and Restore"};
    EXPECT_FALSE(store.restorePreviousSession());
    EXPECT_EQ(store.show().name, "Saved again");
    EXPECT_EQ(store.statusMessage().rfind("Save failed: ", 0), 0u);

    rig.prompter->alertAnswers = {"Don’t Save and Restore"};
    EXPECT_TRUE(store.restorePreviousSession());
    EXPECT_EQ(store.show().name, "Game Day");
}
