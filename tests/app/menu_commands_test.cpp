// Menu commands chosen as the operator would (their QAction triggered) and what they leave in the store
// and on disk: saving through the file panel, new and open with the leave question, the pad clipboard as
// one undo step, the clocks, the settings panes, the renumber sheet, the recent projects and the previous
// session; the View menu's rails, columns, pills, defaults and layouts.
#include <QTest>

#include <fstream>

#include "AppTestSupport.h"
#include "model/UIPrefs.h"
#include "shell/top/ShellMenus.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/files/RecentProjects.h"
#include "store/files/ShowFileQueue.h"
#include "store/files/ShowFiles.h"
#include "store/files/ShowRestores.h"
#include "store/files/WorkspaceImport.h"
#include "store/persistence/ShowDocumentFormat.h"
#include "store/playback/Playback.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"
#include "support/FakeQLabImporter.h"
#include "support/SaveAndWait.h"
#include "support/ShowOptionsEdit.h"
#include "support/StoreFolders.h"

namespace qv::test {
namespace {

using shell::findCommand;
using shell::isPending;
using Sheet = ShellState::Sheet;
using QLabImporter::Result;

// Gives back a copy, so later edits to the store don't reach it. With no such pad the test is
// marked failed but runs on: the caller gets a default pad, whose id belongs to no pad picked from
// the page.
SoundButton firstPadWithFile(AppStore& store) {
    for (const auto& pad : store.document().currentPage().buttons)
        if (pad.filePath && !pad.filePath->empty()) return pad;
    ADD_FAILURE() << "no pad with a file";
    return {};
}

// Leaves an undo step as well as the dirty mark, so a check can tell that a command cleared both.
// The name may equal the present one: the show is marked changed by its own call, not by a
// comparison of names.
void makeDirty(AppStore& store, const std::string& name) {
    store.document().registerUndo("Rename show");
    store.document().editShow([&](ShowSet& s) { s.name = name; });
    store.document().markShowChanged();
}

// One row of the table: a command found by menu and title, with the steps around its trigger. The
// title is UTF-8 and has to match the item's text at that moment, since some titles change with
// the state of the store.
struct Case {
    const char* menu;
    const char* title;
    // May be left empty ({}), as the runner tests it before the call. It runs before the menu is
    // told it is about to show, so what it sets decides whether the command is enabled.
    std::function<void(MenuRig&)> prepare; // before the command is chosen
    // Called without a test for empty, so a row must have one. It gets the same rig that prepare
    // set up.
    std::function<void(MenuRig&)> check;   // after
};

// Built once, on first use. The lambdas capture nothing and work only on the rig they are handed,
// so no row leans on what an earlier one left behind.
const std::vector<Case>& cases() {
    static const std::vector<Case> table{
        {"File", "Save Project\u2026",
         [](MenuRig& m) {
             // With a file set, the command would write there and show no panel, as the second
             // half of the check relies on.
             m.store().document().setSetURL(std::nullopt);
             makeDirty(m.store(), "Recital");
             // Answers are queued before the trigger, because the panel is answered while the
             // command runs and no later line gets a chance to do it.
             m.rig.prompter->saveAnswers.push_back(m.rig.folder / "shows" / "Recital.quorvale");
         },
         [](MenuRig& m) {
             // A show without a file asks where it goes; the panel proposes the show's name.
             m.store().files().queue().waitForSaves();
             const auto file = m.rig.folder / "shows" / "Recital.quorvale";
             // Fatal rather than EXPECT, since the next line reads element 0.
             ASSERT_EQ(m.rig.prompter->panelsShown.size(), 1u);
             EXPECT_EQ(m.rig.prompter->panelsShown[0].suggestedName, "Recital.quorvale");
             ASSERT_TRUE(std::filesystem::exists(file));
             EXPECT_NE(storetest::readAll(file).find("\"Recital\""), std::string::npos);
             EXPECT_EQ(m.store().document().setURL(), file);
             EXPECT_FALSE(m.store().document().isDirty());
             // A show with a file is saved there at once.
             makeDirty(m.store(), "Recital");
             // The name is the same as in the first save, so the notes are what tells the two
             // writes apart: "second pass" can be in the file only if it was written again.
             m.store().document().editShow([](ShowSet& s) { s.notes = "second pass"; });
             m.command("File", "Save Project\u2026")->trigger();
             m.store().files().queue().waitForSaves();
             // The list keeps the panel of the first save, so a count still at 1 means the second
             // save asked nothing.
             EXPECT_EQ(m.rig.prompter->panelsShown.size(), 1u);
             EXPECT_NE(storetest::readAll(file).find("second pass"), std::string::npos);
             EXPECT_FALSE(m.store().document().isDirty());
         }},
        {"File", "Save Project As\u2026",
         [](MenuRig& m) { m.rig.prompter->saveAnswers.push_back(m.rig.folder / "shows" / "Encore.quorvale"); },
         [](MenuRig& m) {
             m.store().files().queue().waitForSaves();
             const auto file = m.rig.folder / "shows" / "Encore.quorvale";
             ASSERT_TRUE(std::filesystem::exists(file));
             // The show takes its name from the chosen file without the extension: Encore.quorvale
             // gives "Encore".
             EXPECT_EQ(m.store().document().show().name, "Encore");
             EXPECT_EQ(m.store().document().setURL(), file);
             // The recent list is brought up to date apart from the save itself, so waiting for
             // the save queue alone would not be enough here.
             m.store().files().recent().waitForRecentProjects();
             const auto recent = m.store().files().recent().recentProjectURLs();
             ASSERT_FALSE(recent.empty());
             // Newest first: the file just saved heads the list.
             EXPECT_EQ(recent.front(), file);
         }},
        {"File", "New Demo Show",
         [](MenuRig& m) {
             m.store().document().setShow(ShowSet::empty("Scratch"));
             makeDirty(m.store(), "Scratch");
             m.rig.prompter->alertAnswers.push_back("Don\u2019t Save");
         },
         [](MenuRig& m) {
             ASSERT_FALSE(m.rig.prompter->alertsAsked.empty());
             EXPECT_EQ(m.rig.prompter->alertsAsked[0].title, "Save changes before loading a new demo?");
             EXPECT_EQ(m.store().document().show().name, "Game Day");
             EXPECT_FALSE(m.store().document().isDirty());
             // makeDirty registered an undo step, so this shows that loading the demo dropped the
             // old show's history and not merely that there was none.
             EXPECT_FALSE(m.store().document().canUndo());
         }},
        {"File",
         "New Blank Show",
         {},
         [](MenuRig& m) {
             EXPECT_TRUE(m.rig.prompter->alertsAsked.empty()) << "a clean show goes without a question";
             EXPECT_EQ(m.store().document().show().name, ShowDocumentFormat::untitledShowName);
             EXPECT_FALSE(m.store().document().setURL());
         }},
        {"File", "Open Project\u2026",
         [](MenuRig& m) {
             const auto file = m.rig.folder / "shows" / "Matinee.quorvale";
             ASSERT_TRUE(test::saveAsAndWait(m.store().files(), file, false));
             // Puts another show in place first, so the name "Matinee" found afterwards can only
             // have come from the file.
             m.store().files().newShow(false);
             m.rig.prompter->openAnswers.push_back(file);
         },
         [](MenuRig& m) {
             // Opening goes on after trigger() returns; the show may be read only once the load is
             // through.
             m.store().files().queue().waitForLoad();
             EXPECT_EQ(m.store().document().show().name, "Matinee");
             EXPECT_EQ(m.store().document().setURL(), m.rig.folder / "shows" / "Matinee.quorvale");
         }},
        {"Edit", "Clear Pad",
         [](MenuRig& m) { m.store().playback().setSelectedButtonId(firstPadWithFile(m.store()).id); },
         [](MenuRig& m) {
             // Clearing empties the pad but keeps its id and the selection, which is why the id
             // can be read here and looked up again both after the clear and after the undo.
             const Uuid id = *m.store().playback().selectedButtonId();
             const SoundButton cleared = *m.store().document().show().button(id);
             EXPECT_TRUE(cleared.title.empty());
             EXPECT_FALSE(cleared.filePath);
             EXPECT_TRUE(m.store().document().isDirty());
             // One undo step brings the pad back whole.
             ASSERT_TRUE(m.store().document().canUndo());
             m.store().document().undo();
             EXPECT_TRUE(m.store().document().show().button(id)->filePath);
             // The show started with no undo steps of its own, so nothing left after one undo
             // means the clear registered exactly one. Had title and file been cleared in separate
             // steps, one would remain.
             EXPECT_FALSE(m.store().document().canUndo());
         }},
        {"Edit", "Paste Pad",
         [](MenuRig& m) {
             const auto pads = m.store().document().currentPage().buttons;
             m.store().editing().setClipboard(pads[0]);
             m.store().playback().setSelectedButtonId(pads[1].id);
             // Pasting over a pad with a file asks first; without this answer in the queue the
             // replacement would not be confirmed.
             m.rig.prompter->alertAnswers.push_back("Replace"); // the pad has a file of its own
         },
         [](MenuRig& m) {
             const auto pads = m.store().document().currentPage().buttons;
             EXPECT_EQ(pads[1].title, pads[0].title);
             EXPECT_EQ(pads[1].filePath, pads[0].filePath);
         }},
        {"Show", "Start Game Clock",
         [](MenuRig& m) {
             test::editShowOptions(m.store().document(), [](ShowOptions& o) { o.gameClockEnabled = true; });
         },
         [](MenuRig& m) {
             EXPECT_TRUE(m.store().clocks().gameClock().running());
             // Looked up anew under the other title: the command that starts the clock is listed
             // as Hold while the clock runs, and the check ends by finding it as Start again.
             QAction* hold = m.command("Show", "Hold Game Clock");
             ASSERT_TRUE(hold) << "the title follows the clock";
             m.rig.advance(0.2);
             hold->trigger();
             EXPECT_FALSE(m.store().clocks().gameClock().running());
             EXPECT_TRUE(m.command("Show", "Start Game Clock"));
         }},
        {"Show", "Game Clock \u22121 min",
         [](MenuRig& m) {
             test::editShowOptions(m.store().document(), [](ShowOptions& o) { o.gameClockEnabled = true; });
             // Ten minutes on the clock, so that one minute less is 600 - 60 = 540 seconds.
             m.store().clocks().setLiveClock(600);
         },
         [](MenuRig& m) { EXPECT_EQ(m.store().clocks().gameClock().displaySeconds(), 540); }},
        {"Stage", "Pop Out Game Clock\u2026",
         [](MenuRig& m) {
             test::editShowOptions(m.store().document(), [](ShowOptions& o) { o.gameClockEnabled = true; });
         },
         [](MenuRig& m) {
             EXPECT_EQ(m.store().shell().statusMessage(), "Game clock pop-out open");
             // Turning the clock off leaves the open window closable from the menu.
             test::editShowOptions(m.store().document(), [](ShowOptions& o) { o.gameClockEnabled = false; });
             // Sent by hand, as the menu is never really opened here: titles and enabled states
             // are brought up to date on this signal, so it must come before the lookup. The same
             // holds after the close.
             emit m.menu("Stage")->aboutToShow();
             QAction* close = m.command("Stage", "Close Game Clock");
             ASSERT_TRUE(close);
             ASSERT_TRUE(close->isEnabled());
             close->trigger();
             EXPECT_EQ(m.store().shell().statusMessage(), "Game clock pop-out closed");
             emit m.menu("Stage")->aboutToShow();
             // With the window closed and the clock off there is nothing to close and nothing to
             // open, so the item is back to its first title but disabled.
             EXPECT_FALSE(m.command("Stage", "Pop Out Game Clock\u2026")->isEnabled());
         }},
        {"Show",
         "Audio Patch\u2026",
         {},
         [](MenuRig& m) {
             EXPECT_TRUE(m.store().shell().isShown(Sheet::showSetup));
             EXPECT_EQ(m.store().shell().settingsPane(), SettingsPane::audioPatch);
             // Settings… opens the same hub on its first pane.
             m.store().shell().setShown(Sheet::showSetup, false);
             m.command("Edit", "Settings\u2026")->trigger();
             // The pane was still audioPatch from the first command, so general shows that
             // Settings picks its pane and doesn't just reopen the last one.
             EXPECT_EQ(m.store().shell().settingsPane(), SettingsPane::general);
         }},
        {"Stacks",
         "Renumber cues\u2026",
         {},
         [](MenuRig& m) { EXPECT_TRUE(m.store().shell().isShown(Sheet::stackRenumberSheet)); }},
        {"File", "Restore Previous Session",
         [](MenuRig& m) {
             makeDirty(m.store(), "Before");
             m.rig.prompter->alertAnswers.push_back("Don\u2019t Save");
             m.store().files().newShow(false); // the show set aside is the previous session
             // The session set aside goes to disk in the background; until it is written, the
             // command may have nothing to offer and stay disabled.
             m.rig.waitForWrites();
             emit m.menu("File")->aboutToShow();
             ASSERT_TRUE(m.command("File", "Restore Previous Session")->isEnabled());
             // Queued only now, after newShow has had its turn with the answer before it, so that
             // it goes to the question of the restore.
             m.rig.prompter->alertAnswers.push_back("Restore");
         },
         [](MenuRig& m) {
             m.store().files().restores().waitForPreviousSessionRead(); // read on the writer queue
             EXPECT_EQ(m.store().document().show().name, "Before");
         }},
    };
    return table;
}

// Runs the rows in order, each on a fresh rig: prepare, announce the menu, find the command,
// trigger it, check. The trace names the menu and title in a failure message, which would
// otherwise point only to shared lines.
TEST(MenuCommands, EachCommandReachesItsStoreOperation) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(std::string(c.menu) + " > " + c.title);
        MenuRig m;
        if (c.prepare) c.prepare(m);
        // A failed ASSERT inside a lambda leaves only that lambda, so the test has to look for
        // itself. The flag stays set for the whole test: a fatal failure in one row's check also
        // ends the run here, in the next row.
        if (testing::Test::HasFatalFailure()) return;
        emit m.menu(c.menu)->aboutToShow();
        // The lookup follows the signal because a title may have changed with it. A null result is
        // fatal, as the lines below use the pointer.
        QAction* a = m.command(c.menu, QString::fromUtf8(c.title));
        ASSERT_TRUE(a);
        ASSERT_FALSE(isPending(a));
        ASSERT_TRUE(a->isEnabled());
        a->trigger();
        c.check(m);
    }
}

TEST(MenuCommands, OpenRecentOpensTheProjectItNames) {
    MenuRig m;
    AppStore& store = m.store();
    const auto file = m.rig.folder / "shows" / "Derby.quorvale";
    ASSERT_TRUE(test::saveAsAndWait(store.files(), file, false));
    store.files().newShow(false);
    store.files().recent().waitForRecentProjects();
    QMenu* fileMenu = m.menu("File");
    emit fileMenu->aboutToShow();
    QAction* recent = findCommand(fileMenu, "Open Recent");
    ASSERT_TRUE(recent && recent->isVisible());
    // The submenu lists projects by file name with the extension, while the show loaded from it is
    // called just "Derby".
    QAction* derby = findCommand(recent->menu(), "Derby.quorvale");
    ASSERT_TRUE(derby);
    derby->trigger();
    store.files().queue().waitForLoad();
    EXPECT_EQ(store.document().show().name, "Derby");
    EXPECT_EQ(store.document().setURL(), file);
}

// Both menus work on one store, and the fake importer can be held midway, so the test can look at
// the two items while an import is certainly running.
TEST(MenuCommands, ImportQLabShowOpensTheImportPanelInBothMenuBarsAndWaitsWhileAnImportRuns) {
    FakeImporter importer;
    Result imported;
    imported.show = ShowSet::empty("Gala Night");
    imported.audioCueCount = 2;
    imported.cueListNames = {"Main"};
    importer.state->outcome = imported;
    MenuRig m(importer.function());
    AppStore& store = m.store();
    // Declared after the rig, so it goes first and takes its child menu with it while the store
    // that menu uses still exists.
    QWidget owner;
    QMenu* inWindow = ShellMenus::file(m.services, &owner);
    emit m.menu("File")->aboutToShow();
    QAction* bar = m.command("File", "Import QLab Show\u2026");
    QAction* window = ShellMenus::find(inWindow, "Import QLab Show\u2026");
    ASSERT_TRUE(bar && window);
    EXPECT_EQ(bar->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+O")));

    for (QAction* item : {bar, window}) {
        SCOPED_TRACE(item == bar ? "menu bar" : "in-window menu");
        EXPECT_FALSE(isPending(item));
        EXPECT_TRUE(item->isEnabled());
        // Cleared in each round, so the count of 1 below is for this trigger alone.
        m.rig.prompter->panelsShown.clear();
        m.rig.prompter->openAnswers = {m.rig.folder / "Gala.qlab5"};
        // Has to come before the trigger: an import not held could be over before the items are
        // looked at.
        importer.hold();
        item->trigger();
        ASSERT_EQ(m.rig.prompter->panelsShown.size(), 1u);
        EXPECT_EQ(m.rig.prompter->panelsShown[0].prompt, "Import");
        importer.waitUntilHeld();
        // No menu is announced between trigger and check, so the items must follow the import on
        // their own, also in a menu that is already open. The same goes for their return after the
        // release.
        EXPECT_FALSE(bar->isEnabled()) << "one import at a time";
        EXPECT_FALSE(window->isEnabled());
        importer.release();
        store.files().qlab().waitForQLabImport();
        EXPECT_TRUE(bar->isEnabled());
        EXPECT_TRUE(window->isEnabled());
        EXPECT_EQ(store.document().show().name, "Gala Night");
        // The 2 comes from audioCueCount and the 1 from the single name in cueListNames; the
        // counts left unset read 0.
        EXPECT_EQ(store.shell().statusMessage(), "QLab · 2 audio · 0 MIDI · 0 video · 0 light · 1 list(s) · Save As…");
        // The next round starts from another show, clean, so no leave question comes first.
        store.document().setIsDirty(false);
        // Renamed so that "Gala Night" in the second round must come from the second import and
        // can't be left over from the first.
        store.document().editShow([](ShowSet& s) { s.name = "Between"; });
    }
    EXPECT_EQ(importer.calls(), 2u);
}

// ---- View menu ----------------------------------------------------------------------------------------

TEST(ViewMenuCommands, ARailToggleGoesThroughTheRailAndItsMarkFollowsTheStore) {
    MenuRig m;
    AppStore& store = m.store();
    QAction* rail = findCommand(m.menu("View"), "Board Left Rail");
    ASSERT_TRUE(rail && !isPending(rail));
    // The toggle flips what it finds, so the rail must start open for the checks below to mean
    // anything.
    ASSERT_TRUE(store.view().viewChrome().showBoardLeftRail);
    rail->trigger();
    EXPECT_FALSE(store.view().viewChrome().showBoardLeftRail);
    EXPECT_FALSE(store.view().boardChrome().leftOpen);
    // The mark is part of the item's text, a prefix before the title, and not Qt's check mark;
    // isChecked() would tell nothing here.
    EXPECT_EQ(rail->text(), kItemOff + "Board Left Rail");
    // Opened elsewhere (the rail's own button): the mark follows at once.
    store.view().setBoardLeftRailOpen(true);
    EXPECT_EQ(rail->text(), kItemOn + "Board Left Rail");
    EXPECT_FALSE(store.document().isDirty());

    QAction* gameClock = findCommand(m.menu("View"), "Game Clock");
    gameClock->trigger();
    EXPECT_FALSE(store.view().viewChrome().showHeroGameClock);
    // This one also changes an option kept in the show, and still the show must not count as
    // changed: hiding a clock is no reason to ask about saving.
    EXPECT_FALSE(store.document().showOptions().gameClockShowInHero);
    EXPECT_FALSE(store.document().isDirty());
}

TEST(ViewMenuCommands, ColumnsPillsAndTheDefaults) {
    MenuRig m;
    AppStore& store = m.store();
    QMenu* view = m.menu("View");
    QAction* notes = findCommand(view, "Notes Icon");
    notes->trigger();
    EXPECT_FALSE(store.view().stackListColumns().notesIcon);
    // Read from the preferences too, so the choice is known to be stored and not just held by the
    // view.
    EXPECT_FALSE(UIPrefs::stackColNotesIcon());
    EXPECT_EQ(notes->text(), kItemOff + "Notes Icon");

    QAction* video = findCommand(view, "Video");
    ASSERT_TRUE(video && !isPending(video));
    video->trigger();
    EXPECT_FALSE(store.view().viewChrome().modePillVisible.at("Video"));
    EXPECT_EQ(video->text(), kItemOff + "Video");
    EXPECT_EQ(store.shell().statusMessage(), "Hidden \u00b7 Video (View menu to restore)");

    // Defaults restored with pad keys off: the pad-keys line is the last word; the columns stay.
    store.view().switchPadKeyCommands(false);
    store.view().setBoardShowSubtitle(false);
    // Together with the two lines above, this takes the view away from its defaults in several
    // places, so the restore has something to undo in each.
    store.view().applyOperatorLayout(rules::OperatorLayout::cues);
    findCommand(view, "Restore All View Defaults")->trigger();
    EXPECT_EQ(store.view().viewChrome(), ViewChrome::defaults());
    EXPECT_TRUE(store.view().boardShowSubtitle());
    EXPECT_TRUE(store.view().padKeyCommandsEnabled());
    EXPECT_EQ(store.shell().statusMessage(),
              "Pad keys ON \u00b7 single key fires pad \u00b7 search is safe while focused");
    EXPECT_FALSE(store.view().stackListColumns().notesIcon);
    EXPECT_FALSE(store.view().activeFactoryKey());
    EXPECT_EQ(video->text(), kItemOn + "Video");
    EXPECT_FALSE(store.document().isDirty());
}

TEST(ViewMenuCommands, LayoutsApplyAndTheActiveLayoutCommandsFollow) {
    MenuRig m;
    AppStore& store = m.store();
    // Starts with no saved layouts and none active, whatever the rig came with, so both commands
    // have nothing to act on and are disabled.
    store.view().setViewLayouts({});
    store.view().setActiveFactoryKey(std::nullopt);
    store.view().setActiveViewLayoutID(std::nullopt);
    QMenu* view = m.menu("View");
    // Looks the item up at each call instead of keeping the pointer, because applying or saving a
    // layout can rebuild the list and leave an old pointer behind.
    const auto update = [&] { return findCommand(view, "Update Active Layout from Current View"); };
    const auto reset = [&] { return findCommand(view, "Reset Active Layout to Default"); };
    EXPECT_FALSE(update()->isEnabled());
    EXPECT_FALSE(reset()->isEnabled());

    findCommand(view, "Game")->trigger();
    EXPECT_EQ(store.view().activeFactoryKey(), std::string("game"));
    EXPECT_TRUE(findCommand(view, "Game")->isChecked());
    EXPECT_TRUE(update()->isEnabled());
    EXPECT_TRUE(reset()->isEnabled());
    // The operator's version of the layout is marked as such.
    update()->trigger();
    EXPECT_TRUE(findCommand(view, "Game \u00b7 custom"));

    m.rig.prompter->textAnswers.push_back("Halftime");
    findCommand(view, "Save Current View as New Layout\u2026")->trigger();
    QAction* halftime = findCommand(view, "Halftime");
    ASSERT_TRUE(halftime);
    EXPECT_TRUE(halftime->isChecked());
    EXPECT_TRUE(update()->isEnabled());
    EXPECT_FALSE(reset()->isEnabled()) << "a saved layout has no default to go back to";
    // Moves to another layout first; otherwise Halftime would already be active and its trigger
    // would prove nothing. It is then looked up again for the same reason as the commands above.
    findCommand(view, "Pads")->trigger();
    halftime = findCommand(view, "Halftime");
    halftime->trigger();
    EXPECT_EQ(store.view().activeViewLayoutID(), store.view().customViewLayouts().front().id);
}

TEST(ViewMenuCommands, TheInWindowLayoutListIsTheMenuBarsOwn) {
    MenuRig m;
    SavedViewLayout mine;
    mine.name = "Halftime";
    // Set before the menu is built, and no aboutToShow is sent to that menu, so the saved layout
    // has to be in the list from the start.
    m.store().view().setViewLayouts({mine});
    ShellParts parts;
    QWidget owner;
    QMenu* inWindow = ShellMenus::view(shell::menuServices(m.store(), parts), &owner);
    QAction* halftime = ShellMenus::find(inWindow, "Halftime");
    ASSERT_TRUE(halftime);
    halftime->trigger();
    // The in-window item acts on the store itself, so a choice made there is the active layout for
    // the menu bar as well.
    EXPECT_EQ(m.store().view().activeViewLayoutID(), mine.id);
    EXPECT_TRUE(ShellMenus::find(inWindow, "Pads"));
    EXPECT_TRUE(ShellMenus::find(inWindow, "Manage Layouts\u2026"));
}

} // namespace
} // namespace qv::test
