// New show, the leave question and the quit question: a clean show goes without asking, a dirty one is
// saved, discarded or kept; the demo never silently replaces the operator's documents copy; quitting with
// an unsaved show never silently replaces a project of the same name.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>

#include "FilesRig.h"
#include "model/UIPrefs.h"
#include "platform/settings/SettingsStore.h"
#include "store/document/ShowDocument.h"
#include "store/files/ProjectSave.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/ShowFiles.h"
#include "store/persistence/ShowDocumentFormat.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"
#include "support/LoadAndWait.h"
#include "support/SaveAndWait.h"

using namespace qv;
using namespace qv::filestest;

// The settings go in before newShow because the blank show takes its theme, dock stop and instant
// play from them. The checks then go through document, stacks, view and playback, since one call
// has to reset them together.
TEST(StoreNewShow, ABlankShowReplacesACleanOneWithoutAskingAndKeepsTheWayBack) {
    test::StoreRig rig;
    auto& store = rig.start();
    rig.settings->setBool(UIPrefs::Key::showNewShowSetupPrompt, false);
    rig.settings->setString(UIPrefs::Key::defaultThemeId, "gridline");
    rig.settings->setBool(UIPrefs::Key::defaultShowDockStop, false);
    rig.settings->setBool(UIPrefs::Key::defaultInstantPlay, false);
    // Copied before the call: newShow replaces the show, and the status message must still quote
    // the old name.
    const std::string before = store.document().show().name;
    // Gives newShow something to end; without it the stackRunning check below would prove nothing.
    store.stacks().setStackRunning(true);

    store.files().newShow(false);

    EXPECT_TRUE(rig.prompter->alertsAsked.empty());
    EXPECT_EQ(store.document().show().name, "Untitled Show");
    EXPECT_EQ(store.document().show().themeId, "gridline");
    EXPECT_FALSE(store.document().setURL().has_value());
    EXPECT_FALSE(store.document().lastSavedAt().has_value());
    EXPECT_FALSE(store.document().isDirty());
    EXPECT_FALSE(store.document().canUndo());
    EXPECT_FALSE(store.stacks().stackRunning());
    EXPECT_FALSE(store.view().viewChrome().showDockStop);
    EXPECT_FALSE(store.playback().modes().instantPlay());
    EXPECT_EQ(store.shell().statusMessage(), "Blank show · Restore Previous Session if you need “" + before + "”");
    // The snapshot of the replaced show goes through the writer queue, so it can be counted once
    // that queue has run dry.
    rig.waitForWrites();
    EXPECT_EQ(snapshots(rig, "pre-new").size(), 1u);
    // The project sheet would open after the current event. Without settling first, this check
    // would pass even if the sheet were about to come.
    rig.settle();
    EXPECT_FALSE(store.shell().isShown(ShellState::Sheet::showSaveProject));
}

// Three independent cases, with a rig for each block so that no alert, answer or file carries
// over. The trace text names the failing case.
TEST(StoreNewShow, TheLeaveQuestionSavesDiscardsOrKeeps) {
    {
        SCOPED_TRACE("never saved: Save As… opens the sheet and the show stays");
        test::StoreRig rig;
        auto& store = rig.start();
        // A blank show has no file yet, which is why the first button below reads Save As… and not
        // Save as in the second case.
        store.files().newShow(false);
        rename(store, "Scratch");
        rig.prompter->alertAnswers = {"Save As…"};
        store.files().newShow(true);
        // Stops the test here on a wrong count, as the next line takes the first alert by index.
        ASSERT_EQ(rig.prompter->alertsAsked.size(), 1u);
        const auto& alert = rig.prompter->alertsAsked[0];
        EXPECT_EQ(alert.title, "Save changes before loading a new demo?");
        EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Save As…", "Don’t Save", "Cancel"}));
        EXPECT_EQ(store.document().show().name, "Scratch");
        EXPECT_TRUE(store.shell().isShown(ShellState::Sheet::showSaveProject));
        ASSERT_TRUE(store.files().project().saveProjectModel().has_value());
        EXPECT_EQ(store.files().project().saveProjectModel()->purpose, SaveProjectPurpose::saveAs);
    }
    {
        SCOPED_TRACE("saved: Save writes the file, then the new show comes");
        test::StoreRig rig;
        auto& store = rig.start();
        rig.settings->setBool(UIPrefs::Key::showNewShowSetupPrompt, false);
        // Makes this a save with linked media, so the queue has the document to write and no
        // copies to make first.
        rig.settings->setBool(UIPrefs::Key::defaultCopyMediaOnSave, false);
        const auto file = rig.folder / "Kept" / "Kept.quorvale";
        ASSERT_TRUE(test::saveAsAndWait(store.files(), file, false));
        rename(store, "Kept");
        rig.prompter->alertAnswers = {"Save"};
        store.files().newShow(false);
        EXPECT_EQ(store.document().show().name, "Kept") << "the show is replaced only once its save is written";
        // The new show hangs on the end of the save: before this wait the name is still “Kept”,
        // after it “Untitled Show”. Replacing it earlier would lose the show if the save failed.
        store.files().queue().waitForSaves();
        EXPECT_EQ(rig.prompter->alertsAsked.at(0).buttons[0], "Save");
        EXPECT_EQ(store.document().show().name, "Untitled Show");
        EXPECT_EQ(readShow(file).name, "Kept");
    }
    {
        SCOPED_TRACE("Cancel keeps everything");
        test::StoreRig rig;
        auto& store = rig.start();
        rename(store, "Busy");
        rig.prompter->alertAnswers = {"Cancel"};
        store.files().newShow(false);
        EXPECT_EQ(store.document().show().name, "Busy");
        EXPECT_TRUE(store.document().isDirty());
        // Lets queued writes finish before looking for a snapshot; one still on its way would look
        // like none.
        rig.waitForWrites();
        EXPECT_TRUE(snapshots(rig, "pre-new").empty());
    }
}

TEST(StoreNewShow, ABlankShowOpensTheProjectSheetWhenTheSettingAsks) {
    test::StoreRig rig;
    auto& store = rig.start();
    store.files().newShow(false);
    EXPECT_FALSE(store.shell().isShown(ShellState::Sheet::showSaveProject)) << "after the current event, not during it";
    rig.settle();
    EXPECT_TRUE(store.shell().isShown(ShellState::Sheet::showSaveProject));
    EXPECT_EQ(store.files().project().saveProjectModel()->purpose, SaveProjectPurpose::newShow);

    // Closes the sheet of the blank show first, so a sheet seen after the next call could come
    // from nowhere but the demo.
    store.files().project().finishSaveProject(SaveProjectSheetResult::cancelled());
    store.files().newShow(true);
    rig.settle();
    EXPECT_FALSE(store.shell().isShown(ShellState::Sheet::showSaveProject)) << "never for the demo";
}

// Walks the documents copy through its states: untouched (refreshed silently), edited (asked about
// and kept), edited and given up (replaced). In each case the demo itself is loaded from the
// installed document, whatever becomes of the copy.
TEST(StoreNewShow, TheDemoRefreshesAnUntouchedDocumentsCopyAndAsksBeforeReplacingAnEditedOne) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto copy = DefaultShow::documentsCopyPath();
    ASSERT_TRUE(std::filesystem::exists(copy));

    store.files().newShow(true);
    EXPECT_TRUE(rig.prompter->alertsAsked.empty()) << "an untouched copy is refreshed without asking";
    EXPECT_EQ(readText(copy), readText(DefaultShow::documentPath()));
    EXPECT_EQ(store.document().setURL(), DefaultShow::documentPath());
    EXPECT_EQ(store.document().show().name, "Game Day");
    // rfind with position 0 tests for a prefix; the rest of the message names the replaced show.
    EXPECT_EQ(store.shell().statusMessage().rfind("Game Day loaded (saved) · Restore Previous Session for “", 0), 0u);

    // The operator opens the documents copy and saves work into it.
    test::loadAndWait(store.files(), copy);
    rename(store, "Game Day");
    // One changed button title is enough to make the copy differ from the installed demo, and that
    // difference is what brings up the question.
    store.document().editShow([](ShowSet& s) { s.groups[0].pages[0].buttons[0].title = "My walk-on"; });
    // With nullopt the save goes to the file the show was loaded from, here the documents copy.
    ASSERT_TRUE(test::saveAndWait(store.files(), std::nullopt, false));
    const std::string mine = readText(copy);

    for (const char* answer : {"Keep My Copy", ""}) {
        // Cleared in each round so that the count of 1 belongs to this call alone.
        rig.prompter->alertsAsked.clear();
        if (*answer) rig.prompter->alertAnswers = {answer};
        store.files().newShow(true);
        ASSERT_EQ(rig.prompter->alertsAsked.size(), 1u);
        EXPECT_EQ(rig.prompter->alertsAsked[0].buttons, (std::vector<std::string>{"Replace", "Keep My Copy"}));
        EXPECT_EQ(readText(copy), mine) << "the operator's copy stays (answer: " << answer << ")";
        // Keeping the copy does not call off the demo: the question is about the file in the
        // documents folder, not about the show in memory.
        EXPECT_EQ(store.document().show().name, "Game Day");
        EXPECT_EQ(store.document().setURL(), DefaultShow::documentPath());
    }

    rig.prompter->alertAnswers = {"Replace"};
    store.files().newShow(true);
    EXPECT_EQ(readText(copy), readText(DefaultShow::documentPath()));
}

// confirmSaveBeforeQuit returns true when the program may quit and false when the quit is called
// off. The same dirty show is first kept with Cancel and then let go with Don’t Save.
TEST(StoreQuit, ACleanShowQuitsAtOnceAndDontSaveLeavesASnapshot) {
    test::StoreRig rig;
    auto& store = rig.start();
    EXPECT_TRUE(store.files().confirmSaveBeforeQuit());
    EXPECT_TRUE(rig.prompter->alertsAsked.empty());

    rename(store, "Late Edit");
    rig.prompter->alertAnswers = {"Cancel"};
    EXPECT_FALSE(store.files().confirmSaveBeforeQuit());
    // Cancel must leave the show dirty, or the next attempt to quit would go through without
    // asking.
    EXPECT_TRUE(store.document().isDirty());

    rig.prompter->alertAnswers = {"Don’t Save"};
    EXPECT_TRUE(store.files().confirmSaveBeforeQuit());
    // The show counts as clean although no project file was written; the edit lives on in the
    // quit-discard snapshot counted below.
    EXPECT_FALSE(store.document().isDirty());
    rig.waitForWrites();
    EXPECT_EQ(snapshots(rig, "quit-discard").size(), 1u);
    // The last alert is the one answered with Don’t Save; the cancelled one stands before it.
    const auto& alert = rig.prompter->alertsAsked.back();
    EXPECT_EQ(alert.title, "Save changes before quitting?");
    EXPECT_EQ(alert.buttons, (std::vector<std::string>{"Save", "Don’t Save", "Cancel"}));
    EXPECT_EQ(alert.message, "“Late Edit” has unsaved changes. Don’t Save leaves the last project file as-is; a "
                             "working draft is still kept for Restore Previous Session.");
}

TEST(StoreQuit, AnUnsavedShowIsSavedIntoTheProjectsFolderAndNeverOverASameNamedProjectUnasked) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto projects = rig.folder / "Projects";
    std::filesystem::create_directories(projects);
    rig.settings->setString(UIPrefs::Key::defaultProjectsDirectory, projects.string());
    rig.settings->setBool(UIPrefs::Key::showNewShowSetupPrompt, false);
    store.files().newShow(false);
    // A slash cannot be part of a file name and turns into a space: “Senior/Night” becomes “Senior
    // Night/Senior Night.quorvale”, the very path that is occupied below.
    rename(store, "Senior/Night");

    // Another show of that name already lives there.
    const auto existing = projects / "Senior Night" / "Senior Night.quorvale";
    writeShow(existing, ShowSet::empty("Somebody else's"));
    // Answers are used up in the order of the questions: the first goes to the save question, the
    // second to the replace question.
    rig.prompter->alertAnswers = {"Save As…", "Cancel"};
    EXPECT_FALSE(store.files().confirmSaveBeforeQuit()) << "the quit is called off";
    ASSERT_EQ(rig.prompter->alertsAsked.size(), 2u);
    EXPECT_EQ(rig.prompter->alertsAsked[1].title, "Replace existing project?");
    EXPECT_EQ(rig.prompter->alertsAsked[1].message, "“Senior Night.quorvale” already exists.");
    EXPECT_EQ(readShow(existing).name, "Somebody else's");
    EXPECT_TRUE(store.document().isDirty());

    rig.prompter->alertAnswers = {"Save As…", "Replace"};
    EXPECT_TRUE(store.files().confirmSaveBeforeQuit());
    // The show in the file carries the cleaned name too, not “Senior/Night”.
    EXPECT_EQ(readShow(existing).name, "Senior Night");
    EXPECT_EQ(store.document().setURL(), existing);

    // Without the project-folder setting the document sits straight in the projects folder.
    rig.settings->setBool(UIPrefs::Key::defaultCreateProjectFolder, false);
    store.files().newShow(false);
    rename(store, "Flat");
    // One answer is enough, as no Flat.quorvale exists yet and so no replace question follows.
    rig.prompter->alertAnswers = {"Save As…"};
    EXPECT_TRUE(store.files().confirmSaveBeforeQuit());
    EXPECT_TRUE(std::filesystem::exists(projects / "Flat.quorvale"));
}

TEST(StoreNewShow, ADemoThatCannotBeWrittenKeepsTheInstalledOne) {
    test::StoreRig rig;
    auto& store = rig.start();
    const auto installed = DefaultShow::documentPath();
    const auto version = DefaultShow::folder() / DefaultShow::kVersionFile;
    ASSERT_TRUE(std::filesystem::exists(installed));
    const std::string oldShow = readText(installed);
    const std::string oldVersion = readText(version);
    // Writes still pending from the start must land before the limit drops, or they would fail
    // with it.
    rig.waitForWrites();

    // The disk fills up: every write fails, removals would still succeed.
    std::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write beyond the file size limit returns an error; by default the
    // signal would end the test process. The old limits are kept to be put back afterwards.
    rlimit before{};
    ::getrlimit(RLIMIT_FSIZE, &before);
    rlimit full = before;
    // A file may now grow to one byte and no further. Lowering just the soft limit lets an
    // unprivileged process raise it again up to the unchanged hard limit.
    full.rlim_cur = 1;
    ::setrlimit(RLIMIT_FSIZE, &full);
    store.files().newShow(true);
    // Queued writes must run while the limit still holds; lifted earlier, they could succeed and
    // the test would miss the failure.
    rig.waitForWrites();
    ::setrlimit(RLIMIT_FSIZE, &before);

    EXPECT_EQ(store.document().show().name, "Game Day") << "the demo is in memory all the same";
    // Comparing the whole text catches a file that was opened and cut short before its write
    // failed, which a check for existence would not.
    EXPECT_EQ(readText(installed), oldShow);
    EXPECT_EQ(readText(version), oldVersion);
}
