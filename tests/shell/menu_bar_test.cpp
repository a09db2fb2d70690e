/*
 * Drives the shell's menus against the fixture's store and checks both what they show and what
 * their actions do. A test first sets up the show, clocks, selection or fake stage, then asks for
 * a menu's text, which makes the menu refresh itself as if it were about to open. Actions are then
 * triggered by title, and their effect is read back from the store or from the calls the fake
 * stage recorded. The menus are built on the first request for their text, so that request has to
 * come before a test reaches into the menu list itself.
 */
#include "shell/top/ShellMenuBar.h"

#include <QMenu>

#include "ShellTestSupport.h"
#include "shell/ShellParts.h"
#include "shell/menus/MenuKit.h"
#include "shell/top/ShellMenus.h"
#include "shell/top/StageOutputs.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/files/RecentProjects.h"
#include "store/persistence/ProjectDraft.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "support/ShowOptionsEdit.h"

namespace qv {
namespace {

/// Stage windows that are open or closed as the test says, recording what the menu asked.
struct FakeStage final : StageOutputs {
    // Plain inputs: the open and close calls below only record, so a test flips a flag itself to
    // imitate a window that opened or closed.
    bool dsm = false, scoreboard = false, clock = false;
    std::vector<std::string> calls;
    bool dsmVisible() const override { return dsm; }
    bool scoreboardVisible() const override { return scoreboard; }
    bool gameClockVisible() const override { return clock; }
    void openDsm() override { calls.push_back("openDsm"); }
    void closeDsm() override { calls.push_back("closeDsm"); }
    void openDsmEditor() override { calls.push_back("openDsmEditor"); }
    // The index goes into the recorded text, so a test can tell which display was asked for: 2 is
    // recorded as "identify 2".
    void identifyDisplay(int i) override { calls.push_back("identify " + std::to_string(i)); }
    void openScoreboard() override { calls.push_back("openScoreboard"); }
    void closeScoreboard() override { calls.push_back("closeScoreboard"); }
    void openScoreboardDesk() override { calls.push_back("openScoreboardDesk"); }
    void openGameClockWindow() override { calls.push_back("openGameClockWindow"); }
    void closeGameClockWindow() override { calls.push_back("closeGameClockWindow"); }
    void openVideoDesk() override { calls.push_back("openVideoDesk"); }
    void refreshSurfaces() override { calls.push_back("refreshSurfaces"); }
};

/// The title as describe() shows it: " [x]" after an item that is disabled.
QString item(const char* title, bool enabled) { return QString(title) + (enabled ? "" : " [x]"); }

// The stage stays unknown to the menus until a test pushes it into parts.windows, which is how one
// fixture serves tests with and without stage windows.
struct MenuBarTest : test::ShellFixture {
    ShellParts parts;
    std::shared_ptr<FakeStage> stage = std::make_shared<FakeStage>();
    std::vector<QString> menu(int which) {
        // Built on first use, so a test can fill parts beforehand; later calls reuse the same
        // QMenu objects.
        if (menus.empty()) menus = ShellMenus::all(shell::menuServices(store(), parts), &owner);
        // Qt emits this signal just before a menu pops up. Emitting it by hand runs the connected
        // refresh without opening a window, so the description reflects the state at this moment.
        emit menus[std::size_t(which)]->aboutToShow();
        return ShellMenus::describe(menus[std::size_t(which)]);
    }
    // Declared after parts and stage and therefore destroyed before them.
    QWidget owner;
    std::vector<QMenu*> menus;
};

TEST_F(MenuBarTest, AnEmptyShowsMenus) {
    store().document().editShow([](ShowSet& s) {
        s.log.clear();
        for (auto& g : s.groups)
            for (auto& p : g.pages)
                for (auto& b : p.buttons)
                    b.filePath.reset();
    });
    // Undo and Redo are expected to be disabled below, so the set-up must leave no step in the
    // history.
    store().document().resetHistory();
    // The installed demo show is a recent project of a fresh start; this show has none.
    store().files().recent().waitForRecentProjects();
    // The order matters: the wait above lets a read already under way finish before the file goes,
    // and the wait after the new read lets the list settle before the menu is described. Removing
    // a file that does not exist is no error here.
    std::filesystem::remove(rig.workingDraftFolder() / ProjectDraft::recentFile);
    store().files().recent().readRecentProjects();
    store().files().recent().waitForRecentProjects();
    using V = std::vector<QString>;
    // item() with true gives the bare title, so both spellings in this list compare as the same
    // kind of string; "-" stands for a divider.
    EXPECT_EQ(menu(0),
              (V{item("New Blank Show", true), item("New Demo Show", true), "-", item("Open Project…", true),
                 item("Import QLab Show…", false), "Media Sync…", item("Scan & Relink Library", true),
                 item("Import Folder to Page…", true), "-", item("Save Project…", true), item("Save Project As…", true),
                 "-", "Restore Previous Session [x]", "-", "Recovery Files…", "Save Recovery Snapshot Now"}))
        << "no recent projects: no Open Recent, and the divider follows the folder import";
    EXPECT_EQ(menu(1), (V{"Undo [x]", "Redo [x]", "History…", "-", "Copy Pad", item("Paste Pad", true),
                          item("Clear Pad", true)}));
    EXPECT_EQ(menu(2), (V{item("Audio Patch…", true), "-", "Start Game Clock [x]", "Reset Game Clock [x]", "-",
                          "Start Shot Clock [x]", item("Reset Shot Clock", true)}))
        << "clocks off in the show: only the shot clock's reset stays";
    // parts.windows is still empty in this test, since the fixture's stage was never pushed.
    EXPECT_EQ(menu(3), (V{"Push DSM [x]", "Edit DSM… [x]", "Identify DSM [x]", "-", "Push Scoreboard [x]",
                          "Scoreboard Desk… [x]", "Pop Out Game Clock… [x]", "-", "Video Desk… [x]"}))
        << "without stage windows every Stage item is disabled";
    EXPECT_EQ(menu(4), (V{"Layout >", "-", item("Stage Focus", true)}));
    EXPECT_EQ(menu(5),
              (V{item("Audio Editor…", true), "Cue Editor…", "Audio Recorder…", "-", "Media Library…", "Play Log…"}));

    // The Cue Editor without a selection says so; the sheets open from their flags.
    ShellMenus::find(menus[5], "Cue Editor…")->trigger();
    EXPECT_EQ(store().shell().statusMessage(), "Select a pad first");
    EXPECT_FALSE(store().shell().isShown(ShellState::Sheet::showAEM));
    ShellMenus::find(menus[5], "Play Log…")->trigger();
    EXPECT_TRUE(store().shell().isShown(ShellState::Sheet::showLog));
    // The item is enabled even without a selection, so triggering it does run the action; the
    // empty clipboard shows that the action copes with having no pad.
    ShellMenus::find(menus[1], "Copy Pad")->trigger();
    EXPECT_FALSE(store().editing().clipboard().has_value()) << "nothing selected, nothing copied";
}

TEST_F(MenuBarTest, ABusyShowsMenusFollowItsUndoClocksSelectionAndStageWindows) {
    // Has to come before the first menu() call, which is when the menu services are made from
    // parts.
    parts.windows.push_back(stage);
    auto options = store().document().showOptions();
    options.gameClockEnabled = true;
    options.shotClockEnabled = true;
    // The same 2 comes back in the recorded "identify 2" further down.
    options.dsmScreenIndex = 2;
    test::seedShowOptions(store().document(), options);
    const std::string before = store().document().show().name;
    // Registered before the edit, so undoing this step leads back to the name kept in before.
    store().document().registerUndo("Rename show");
    store().document().editShow([](ShowSet& s) { s.name = "Busy"; });
    const_cast<GameClockState&>(store().clocks().gameClock()).setRunning(true);
    stage->dsm = true;
    // A copy rather than a reference, so its id can be compared later whatever happens to the
    // show's buttons. It needs a current page with at least one button.
    const SoundButton pad = store().document().currentPage().buttons.front();
    store().playback().setSelectedButtonId(pad.id);

    using V = std::vector<QString>;
    const std::vector<QString> edit = menu(1);
    ASSERT_EQ(edit.size(), 7u);
    EXPECT_EQ(edit[0], QString::fromStdString(store().document().undoMenuTitle()));
    EXPECT_NE(edit[0], "Undo") << "the store's title names the step";
    EXPECT_EQ(edit[1], "Redo [x]");
    // The running game clock turns Start into Hold, while the shot clock is enabled but not
    // running and so still offers Start.
    EXPECT_EQ(menu(2),
              (V{item("Audio Patch…", true), "-", item("Hold Game Clock", true), item("Reset Game Clock", true), "-",
                 item("Start Shot Clock", true), item("Reset Shot Clock", true)}));
    EXPECT_EQ(menu(3), (V{"Close DSM", "Edit DSM…", "Identify DSM", "-", "Push Scoreboard", "Scoreboard Desk…",
                          "Pop Out Game Clock…", "-", "Video Desk…"}));

    // Closing is only recorded, so stage->dsm stays true and the menu is not refreshed in between;
    // Identify DSM is therefore still enabled for the next line. An action disabled with
    // setEnabled(false) would ignore trigger().
    ShellMenus::find(menus[3], "Close DSM")->trigger();
    ShellMenus::find(menus[3], "Identify DSM")->trigger();
    stage->dsm = false;
    stage->clock = true;
    EXPECT_EQ(menu(3)[0], "Push DSM") << "a closed or hidden window offers the push again";
    // Dividers count as entries, so index 6 is the game clock item after the second group's two
    // scoreboard items.
    EXPECT_EQ(menu(3)[6], "Close Game Clock");
    EXPECT_EQ(stage->calls, (std::vector<std::string>{"closeDsm", "identify 2"}));

    ShellMenus::find(menus[1], "Copy Pad")->trigger();
    ASSERT_TRUE(store().editing().clipboard().has_value());
    EXPECT_EQ(store().editing().clipboard()->id, pad.id);
    ShellMenus::find(menus[5], "Cue Editor…")->trigger();
    ASSERT_TRUE(store().shell().editingButton().has_value());
    EXPECT_EQ(store().shell().editingButton()->id, pad.id);
    EXPECT_TRUE(store().shell().isShown(ShellState::Sheet::showAEM));
    ShellMenus::find(menus[1], "History…")->trigger();
    EXPECT_TRUE(store().shell().isShown(ShellState::Sheet::showUndoHistory));

    // Undo from the menu steps the show back and leaves the redo side enabled.
    ShellMenus::find(menus[1], QString::fromStdString(store().document().undoMenuTitle()))->trigger();
    EXPECT_EQ(store().document().show().name, before);
    // Only one step was registered, so a single undo empties the undo side.
    EXPECT_EQ(menu(1)[0], "Undo [x]");
    EXPECT_FALSE(menu(1)[1].endsWith("[x]"));
}

TEST_F(MenuBarTest, TheBarDropsEachMenuFromItsTitle) {
    // The bar makes its own menus from the services and does not use the fixture's list, so menu()
    // need not run first.
    auto bar = std::make_unique<ShellMenuBar>(shell::menuServices(store(), parts));
    bar->show();
    ASSERT_EQ(bar->menus().size(), 6);
    EXPECT_EQ(bar->menus()[4]->title(), "View");
    test::savePng(*bar, "menu_bar");
}

} // namespace
} // namespace qv
