// Every action of the left rail's menus, the in-window menus and the layout manager, each triggered on a
// fresh demo show and judged by what it did to the store.
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ShellTestSupport.h"
#include "model/SettingsPane.h"
#include "shell/ShellParts.h"
#include "shell/layouts/ViewLayoutManager.h"
#include "shell/menus/MenuKit.h"
#include "shell/rail/RailMenus.h"
#include "shell/top/GameClockPopOut.h"
#include "shell/top/ShellMenus.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/playback/Playback.h"
#include "store/rules/PlaybackRules.h"
#include "store/rules/ViewLayoutRules.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"
#include "support/ShowOptionsEdit.h"

namespace qv {
namespace {

using Sheet = ShellState::Sheet;

// Helpers for the cases' arrange, act and check steps. Each of them goes through store(), which
// starts the rig on its first call and returns the same store afterwards.
struct ActionFixture : test::ShellFixture {
    // Always a page of the first board, whichever page is current. It reads the show anew on each
    // call, so a check sees the page as the action left it; the index is not checked against the
    // page count.
    const SoundPage& page(std::size_t i) { return store().document().show().groups[0].pages[i]; }
    /// A pad of the current page with a file, selected.
    SoundButton selectPadWithAudio() {
        for (const auto& b : store().document().currentPage().buttons)
            if (hasFile(b)) {
                // Selects the pad in the store as well, since the menu items for pads work on the
                // selection. The pad is returned as a copy, which keeps its title and file
                // whatever is later done to the show.
                store().playback().setSelectedButtonId(b.id);
                return b;
            }
        // ASSERT macros need a function returning void, so the failure is recorded here and an
        // empty pad returned; the case goes on but is marked failed.
        ADD_FAILURE() << "the demo page has no pad with audio";
        return {};
    }
    // Takes a copy of the options, turns both clocks on and puts the copy back, leaving the other
    // options as they were. Cases that start or pop out a clock call it first.
    void enableClocks() {
        ShowOptions o = store().document().showOptions();
        o.gameClockEnabled = o.shotClockEnabled = true;
        test::seedShowOptions(store().document(), o);
        store().clocks().stopGameClock(true);
    }
};

/// One action: what to prepare, how to reach and trigger the action, and what the store must show after.
struct Case {
    // Also becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must be unique within its table.
    std::string name;
    // May be null when the fresh demo show is enough. act and check are called without a test for
    // null, so every case has to supply them.
    std::function<void(ActionFixture&)> arrange;
    std::function<void(ActionFixture&)> act;
    std::function<void(ActionFixture&)> check;
};
// GoogleTest finds this by its name and argument types and prints the case by name in its
// messages; without it a failure would show the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Joins the fixture with the case parameter. GoogleTest builds a new fixture for each case, so
// what one case does to its store does not carry over to the next.
struct ActionTable : ActionFixture, ::testing::WithParamInterface<Case> {};

// The one test body behind the three tables below: start the store, arrange, act, let events
// settle, check. An ASSERT that fails inside act or check leaves only that function, so the check
// still runs after a failed act.
TEST_P(ActionTable, TheActionChangesTheStore) {
    const Case& c = GetParam();
    // Called for its effect: it starts the store, so that cases without an arrange step begin from
    // the same state as the others.
    store();
    if (c.arrange) c.arrange(*this);
    c.act(*this);
    // Lets work queued by the action finish before the check reads the store. Nothing settles
    // between arrange and act, so an arrange step has to take effect at once.
    settle();
    c.check(*this);
}

/// Triggers the item `title` of the menu `build` makes.
std::function<void(ActionFixture&)> trigger(std::function<QMenu*(AppStore&)> build, QString title) {
    // The menu is built when the case runs, after arrange, so its items reflect the prepared
    // selection, clipboard and clocks. The title must match the item's text in full, including the
    // "…" character.
    return [build = std::move(build), title](ActionFixture& f) {
        // Owns the menu and deletes it when the lambda ends, so build must return a menu that
        // nothing else will delete.
        std::unique_ptr<QMenu> menu(build(f.store()));
        QAction* a = ShellMenus::find(menu.get(), title);
        ASSERT_NE(a, nullptr) << title.toStdString();
        // Triggering a disabled QAction does nothing, so without this check the case would fail
        // later with a less telling message.
        ASSERT_TRUE(a->isEnabled()) << title.toStdString();
        a->trigger();
    };
}

// Returns a builder, not a menu, because no store exists yet when the tables are filled. The index
// picks the board; the last argument is null, and trigger deletes the menu.
std::function<QMenu*(AppStore&)> boardMenu(int index) {
    return [index](AppStore& s) { return rail::boardMenu(s.editing(), index, nullptr); };
}
// The same for a page of the current board, where the index picks the page.
std::function<QMenu*(AppStore&)> pageMenu(int index) {
    return [index](AppStore& s) { return rail::pageMenu(s.document(), s.editing(), s, index, nullptr); };
}

// The pads' titles in page order. The cases compare pages by these, because a pasted page has the
// source's content but need not share its ids.
std::vector<QString> titles(const SoundPage& p) {
    std::vector<QString> out;
    for (const auto& b : p.buttons)
        out.push_back(QString::fromStdString(b.title));
    return out;
}

// ---- the left rail's menus ---------------------------------------------------------------------------

const std::vector<Case> railCases{
    {"CopyBoard", nullptr, trigger(boardMenu(0), "Copy Board"),
     [](ActionFixture& f) {
         // Stops the check when the clipboard is empty, before the next line dereferences it.
         ASSERT_TRUE(f.store().editing().boardClipboard());
         EXPECT_EQ(f.store().editing().boardClipboard()->id, f.store().document().show().groups[0].id);
     }},
    {"PasteBoard",
     [](ActionFixture& f) {
         // Puts the second board on the clipboard, so that pasting onto the first makes a visible
         // difference. The answer for the confirmation has to be queued before the action asks.
         f.store().editing().setBoardClipboard(f.store().document().show().groups[1]);
         f.rig.prompter->alertAnswers = {"Paste"};
     },
     trigger(boardMenu(0), "Paste Board"),
     [](ActionFixture& f) {
         const auto& groups = f.store().document().show().groups;
         // An ASSERT, so that the page comparison below is not reached when the boards differ in
         // size.
         ASSERT_EQ(groups[0].pages.size(), groups[1].pages.size());
         EXPECT_EQ(titles(groups[0].pages[0]), titles(groups[1].pages[0]));
         EXPECT_NE(groups[0].pages[0].id, groups[1].pages[0].id) << "a fresh copy";
         EXPECT_EQ(groups[0].letter, "A") << "the target keeps its letter";
         EXPECT_TRUE(f.store().document().canUndo());
     }},
    {"ClearBoard", [](ActionFixture& f) { f.rig.prompter->alertAnswers = {"Clear"}; },
     trigger(boardMenu(0), "Clear Board…"),
     [](ActionFixture& f) {
         const auto& pages = f.store().document().show().groups[0].pages;
         // A cleared board is not left without pages: one page named "Main" remains.
         ASSERT_EQ(pages.size(), 1u);
         EXPECT_EQ(pages[0].name, "Main");
         EXPECT_TRUE(f.store().document().isDirty());
     }},
    {"CopyPage", nullptr, trigger(pageMenu(1), "Copy Page"),
     [](ActionFixture& f) {
         ASSERT_TRUE(f.store().editing().pageClipboard());
         EXPECT_EQ(f.store().editing().pageClipboard()->name, f.page(1).name);
     }},
    {"PastePage",
     [](ActionFixture& f) {
         // Page 1 goes onto page 0, so the check can compare the two pages directly afterwards.
         f.store().editing().setPageClipboard(f.page(1));
         f.rig.prompter->alertAnswers = {"Paste"};
     },
     trigger(pageMenu(0), "Paste Page"), [](ActionFixture& f) { EXPECT_EQ(titles(f.page(0)), titles(f.page(1))); }},
    {"TogglePlaylist", nullptr, trigger(pageMenu(0), "Toggle Playlist"),
     [](ActionFixture& f) { EXPECT_TRUE(f.page(0).isPlaylist); }},
    {"RenamePage", [](ActionFixture& f) { f.rig.prompter->textAnswers = {std::string("Encore ")}; },
     trigger(pageMenu(0), "Rename…"), [](ActionFixture& f) { EXPECT_EQ(f.page(0).name, "Encore ") << "as typed"; }},
    {"ClearPage", [](ActionFixture& f) { f.rig.prompter->alertAnswers = {"Clear"}; },
     trigger(pageMenu(0), "Clear Page…"),
     [](ActionFixture& f) {
         // Clearing is judged by the files alone: pads may stay on the page, but none may still
         // have audio.
         for (const auto& b : f.page(0).buttons)
             EXPECT_FALSE(hasFile(b)) << b.title;
         EXPECT_TRUE(f.store().document().canUndo());
     }},
    {"DeletePage",
     [](ActionFixture& f) {
         f.rig.prompter->alertAnswers = {"Delete"};
         f.store().editing().setPageClipboard(f.page(0)); // remembers the deleted page's id
     },
     trigger(pageMenu(0), "Delete Page…"),
     [](ActionFixture& f) {
         // Page 0 may now be a different page, so the check looks through the whole board for the
         // deleted id, kept in the clipboard copy.
         for (const auto& p : f.store().document().show().groups[0].pages)
             EXPECT_NE(p.id, f.store().editing().pageClipboard()->id);
     }},
};
// Gives names such as Rail/ActionTable.TheActionChangesTheStore/CopyBoard. The prefix keeps this
// table's tests apart from those of the other two, so case names need to differ only within one
// table.
INSTANTIATE_TEST_SUITE_P(Rail, ActionTable, ::testing::ValuesIn(railCases),
                         [](const auto& info) { return info.param.name; });

// ---- the in-window menus -----------------------------------------------------------------------------

/// The item `title` of in-window menu `which` (File 0 … Tools 5), with no stage windows.
std::function<void(ActionFixture&)> menuItem(int which, QString title) {
    // Reuses trigger, with a builder that makes the whole set of menus and keeps one of them.
    return trigger(
        [which](AppStore& s) {
            // Static, because the item is triggered after this lambda has returned; anything in
            // the menu that refers to the parts still finds them.
            static const ShellParts parts;
            auto menus = ShellMenus::all(shell::menuServices(s, parts), nullptr);
            // The menus are made without a parent, so the ones not wanted are deleted here. For
            // which = 2 that is every menu but the one at index 2, which trigger then deletes.
            for (int i = 0; i < int(menus.size()); ++i)
                if (i != which) delete menus[std::size_t(i)];
            return menus[std::size_t(which)];
        },
        std::move(title));
}

// A ready-made check for items whose whole effect is to open a sheet.
std::function<void(ActionFixture&)> shows(Sheet sheet) {
    return [sheet](ActionFixture& f) { EXPECT_TRUE(f.store().shell().isShown(sheet)); };
}

// The first argument of menuItem is the menu's place in the bar. Items that need a selected pad or
// enabled clocks get them in arrange, since trigger insists on an enabled item.
const std::vector<Case> menuCases{
    {"MediaSync", nullptr, menuItem(0, "Media Sync…"), shows(Sheet::showMissingMedia)},
    {"RecoveryFiles", nullptr, menuItem(0, "Recovery Files…"), shows(Sheet::showRecoveryBrowser)},
    {"History", nullptr, menuItem(1, "History…"), shows(Sheet::showUndoHistory)},
    {"CopyPad", [](ActionFixture& f) { f.selectPadWithAudio(); }, menuItem(1, "Copy Pad"),
     [](ActionFixture& f) {
         ASSERT_TRUE(f.store().editing().clipboard());
         EXPECT_EQ(f.store().editing().clipboard()->id, f.store().playback().selectedButtonId());
     }},
    {"ClearPad", [](ActionFixture& f) { f.selectPadWithAudio(); }, menuItem(1, "Clear Pad"),
     [](ActionFixture& f) {
         // Looks the pad up again by its id: clearing must keep the pad in the show and take away
         // only its content.
         const auto pad = f.store().document().show().button(*f.store().playback().selectedButtonId());
         ASSERT_TRUE(pad);
         EXPECT_FALSE(hasFile(*pad));
         EXPECT_TRUE(f.store().document().canUndo());
     }},
    {"PastePad",
     [](ActionFixture& f) {
         // Copies a pad with audio, then moves the selection to the first empty pad of the same
         // page. The paste target therefore differs from the source and has no file of its own.
         f.store().editing().setClipboard(f.selectPadWithAudio());
         for (const auto& b : f.store().document().currentPage().buttons)
             if (!hasFile(b)) {
                 f.store().playback().setSelectedButtonId(b.id);
                 // Stops at the first empty pad; going on would leave the last one selected
                 // instead.
                 break;
             }
     },
     menuItem(1, "Paste Pad"),
     [](ActionFixture& f) {
         const auto pad = f.store().document().show().button(*f.store().playback().selectedButtonId());
         ASSERT_TRUE(pad);
         EXPECT_EQ(pad->title, f.store().editing().clipboard()->title);
         EXPECT_TRUE(hasFile(*pad));
     }},
    {"AudioPatch", nullptr, menuItem(2, "Audio Patch…"),
     [](ActionFixture& f) {
         // Two things are needed here: the settings sheet is open, and it is open on the audio
         // patch pane.
         EXPECT_TRUE(f.store().shell().isShown(Sheet::showSetup));
         EXPECT_EQ(f.store().shell().settingsPane(), SettingsPane::audioPatch);
     }},
    {"StartGameClock", [](ActionFixture& f) { f.enableClocks(); }, menuItem(2, "Start Game Clock"),
     [](ActionFixture& f) { EXPECT_TRUE(f.store().clocks().gameClock().running()); }},
    {"ResetGameClock",
     [](ActionFixture& f) {
         f.enableClocks();
         // Moves the clock off its starting time before the duration is changed, so that the reset
         // has something to undo.
         f.store().clocks().nudgeGameClock(-30);
         test::editShowOptions(f.store().document(), [](ShowOptions& o) { o.gameClockDurationSec = 900; });
     },
     menuItem(2, "Reset Game Clock"),
     [](ActionFixture& f) {
         // The reset takes the duration now in the options: 900 seconds / 60 = 15 minutes, shown
         // as "15:00".
         EXPECT_EQ(f.store().clocks().gameClockDisplay(), "15:00");
         EXPECT_EQ(f.store().shell().statusMessage(), "Game clock · reset");
     }},
    {"StartShotClock", [](ActionFixture& f) { f.enableClocks(); }, menuItem(2, "Start Shot Clock"),
     [](ActionFixture& f) { EXPECT_TRUE(f.store().clocks().shotClock().running()); }},
    {"ResetShotClock", nullptr, menuItem(2, "Reset Shot Clock"),
     [](ActionFixture& f) { EXPECT_EQ(f.store().shell().statusMessage(), "Shot clock · reset Full reset"); }},
    {"PopOutGameClock", [](ActionFixture& f) { f.enableClocks(); }, menuItem(3, "Pop Out Game Clock…"),
     [](ActionFixture& f) {
         // The window is not part of the store, so it is fetched through of, with the services of
         // this store.
         EXPECT_TRUE(
             GameClockPopOut::of(f.store().clocks(), f.store().document(), f.store().playback(), f.store().shell())
                 .visible());
         EXPECT_EQ(f.store().shell().statusMessage(), "Game clock pop-out open");
     }},
    {"ManageLayouts", nullptr, menuItem(4, "Manage Layouts…"), shows(Sheet::showLayoutManager)},
    {"StageFocus", nullptr, menuItem(4, "Stage Focus"),
     [](ActionFixture& f) { EXPECT_TRUE(f.store().view().boardChrome().stageFocus); }},
    {"AudioEditor", nullptr, menuItem(5, "Audio Editor…"), shows(Sheet::showMiniDaw)},
    {"CueEditor", [](ActionFixture& f) { f.selectPadWithAudio(); }, menuItem(5, "Cue Editor…"),
     [](ActionFixture& f) {
         EXPECT_TRUE(f.store().shell().isShown(Sheet::showAEM));
         // Guards the next line, which dereferences the pad being edited; that pad must be the
         // selected one.
         ASSERT_TRUE(f.store().shell().editingButton());
         EXPECT_EQ(f.store().shell().editingButton()->id, f.store().playback().selectedButtonId());
     }},
    {"AudioRecorder", nullptr, menuItem(5, "Audio Recorder…"), shows(Sheet::showSystemAudioRecorder)},
    {"MediaLibrary", nullptr, menuItem(5, "Media Library…"), shows(Sheet::showLibrary)},
    {"PlayLog", nullptr, menuItem(5, "Play Log…"), shows(Sheet::showLog)},
};
INSTANTIATE_TEST_SUITE_P(InWindowMenus, ActionTable, ::testing::ValuesIn(menuCases),
                         [](const auto& info) { return info.param.name; });

// ---- the layout manager's buttons --------------------------------------------------------------------

/// Opens the sheet over the store, clicks what `pick` chooses, and leaves the sheet to the check.
std::function<void(ActionFixture&)> click(std::function<QAbstractButton*(ViewLayoutManager&)> pick) {
    // The button is chosen by a function because the buttons exist only once the sheet has been
    // built, when the case runs.
    return [pick = std::move(pick)](ActionFixture& f) {
        // Lives only until the lambda returns, so the checks of these cases read the store and
        // never the sheet.
        ViewLayoutManager sheet(f.store().view(), f.store().shell());
        sheet.show();
        QAbstractButton* b = pick(sheet);
        ASSERT_NE(b, nullptr);
        // A disabled button ignores mouse clicks, so this reports the cause instead of a store
        // that did not change.
        ASSERT_TRUE(b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
    };
}

// Only the name is set; the snapshot and the other fields keep their defaults, which is enough for
// the cases that rename, update or delete.
SavedViewLayout userLayout(std::string name) {
    SavedViewLayout l;
    l.name = std::move(name);
    return l;
}

/// The built-in row of the layout (0 Pads … 4 Full).
const ViewLayoutManager::BuiltInRow& builtIn(ViewLayoutManager& s, int row) {
    // The reference points into the sheet and is good only while the sheet lives; row is not
    // checked against the number of rows.
    return s.builtInRows()[std::size_t(row)];
}

// Rows are picked by position: built-in row 1 is the cues layout and row 3 the game layout, while
// userRows()[0] is the first layout the arrange step put in.
const std::vector<Case> layoutCases{
    {"ApplyBuiltIn", nullptr, click([](ViewLayoutManager& s) { return builtIn(s, 1).apply; }),
     [](ActionFixture& f) {
         EXPECT_EQ(f.store().view().workspaceMode(), WorkspaceMode::stacks);
         EXPECT_EQ(f.store().view().activeFactoryKey(), std::optional<std::string>("cues"));
     }},
    {"SaveCurrentOverBuiltIn", nullptr, click([](ViewLayoutManager& s) { return builtIn(s, 0).saveCurrent; }),
     [](ActionFixture& f) {
         // The operator changed nothing beforehand: saving the current view over a built-in layout
         // is by itself enough to mark it customized.
         EXPECT_TRUE(f.store().view().layoutIsCustomized(rules::OperatorLayout::pads));
         EXPECT_EQ(f.store().shell().statusMessage(), "Updated · Pads");
     }},
    {"ResetBuiltIn", [](ActionFixture& f) { f.store().view().updateFactoryLayout(rules::OperatorLayout::game); },
     click([](ViewLayoutManager& s) { return builtIn(s, 3).reset; }),
     [](ActionFixture& f) {
         // The arrange step customized this layout, so false here means that the reset took that
         // away again.
         EXPECT_FALSE(f.store().view().layoutIsCustomized(rules::OperatorLayout::game));
         EXPECT_EQ(f.store().shell().statusMessage(), "Game reset to default");
     }},
    {"ApplyUserLayout",
     [](ActionFixture& f) {
         // Saves a layout while cues is active, then switches to pads. The stacks workspace seen
         // by the check must then come from applying the saved layout, not from what was left on
         // screen.
         f.store().view().applyOperatorLayout(rules::OperatorLayout::cues);
         f.store().view().saveNewLayout("Cue night");
         f.store().view().applyOperatorLayout(rules::OperatorLayout::pads);
     },
     click([](ViewLayoutManager& s) { return s.userRows()[0]->apply; }),
     [](ActionFixture& f) {
         EXPECT_EQ(f.store().view().workspaceMode(), WorkspaceMode::stacks);
         EXPECT_EQ(f.store().view().activeViewLayoutID(), f.store().view().customViewLayouts()[0].id);
     }},
    {"UpdateUserLayout",
     [](ActionFixture& f) {
         // The layout is stored first and the workspace changed afterwards, so stacks can get into
         // the snapshot only through the Update button.
         f.store().view().setViewLayouts({userLayout("Mine")});
         f.store().view().setWorkspaceMode(WorkspaceMode::stacks);
     },
     click([](ViewLayoutManager& s) { return s.userRows()[0]->update; }),
     [](ActionFixture& f) {
         EXPECT_EQ(f.store().view().customViewLayouts()[0].snapshot.workspace, WorkspaceMode::stacks);
         EXPECT_EQ(f.store().shell().statusMessage(), "Updated · Mine");
     }},
    {"DeleteUserLayout",
     [](ActionFixture& f) {
         // Two layouts, so that the check can tell the right one was removed: the first goes and
         // "Kept" moves up to index 0.
         f.store().view().setViewLayouts({userLayout("Gone"), userLayout("Kept")});
     },
     click([](ViewLayoutManager& s) { return s.userRows()[0]->remove; }),
     [](ActionFixture& f) {
         ASSERT_EQ(f.store().view().customViewLayouts().size(), 1u);
         EXPECT_EQ(f.store().view().customViewLayouts()[0].name, "Kept");
         // No answer was queued and no question may have been asked: a layout is deleted without
         // confirmation.
         EXPECT_TRUE(f.rig.prompter->alertsAsked.empty());
     }},
    {"SaveCurrentView", nullptr,
     [](ActionFixture& f) {
         // Builds its own sheet instead of using click, because a name has to be typed before the
         // button is pressed.
         ViewLayoutManager sheet(f.store().view(), f.store().shell());
         sheet.show();
         QTest::keyClicks(sheet.newNameField(), "  Late show ");
         QTest::mouseClick(sheet.saveCurrentViewButton(), Qt::LeftButton);
         // Checked here and not in the check step, because the field is gone together with the
         // sheet when this lambda ends.
         EXPECT_TRUE(sheet.newNameField()->text().isEmpty());
     },
     [](ActionFixture& f) {
         ASSERT_FALSE(f.store().view().customViewLayouts().empty());
         // The new layout is expected last in the list, its name trimmed: "  Late show " is stored
         // as "Late show".
         EXPECT_EQ(f.store().view().customViewLayouts().back().name, "Late show");
     }},
    {"RenameUserLayout", [](ActionFixture& f) { f.store().view().setViewLayouts({userLayout("Old")}); },
     [](ActionFixture& f) {
         ViewLayoutManager sheet(f.store().view(), f.store().shell());
         sheet.show();
         QLineEdit* name = sheet.userRows()[0]->name;
         // Selects the old name so that typing replaces it; otherwise the new letters would be
         // added to "Old".
         name->selectAll();
         // No Return key follows, so the typed name has to reach the store without one.
         QTest::keyClicks(name, "New");
     },
     [](ActionFixture& f) { EXPECT_EQ(f.store().view().customViewLayouts()[0].name, "New"); }},
};
INSTANTIATE_TEST_SUITE_P(LayoutManager, ActionTable, ::testing::ValuesIn(layoutCases),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace qv
