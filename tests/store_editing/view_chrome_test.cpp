// Interface chrome and saved view layouts: what each operation writes to the settings, the rails and
// stage focus, mode pills, and the built-in and saved layouts. None of it is a show edit.
#include <gtest/gtest.h>

#include "EditingRig.h"
#include "engine/AudioEngine.h"
#include "model/UIPrefs.h"
#include "store/clocks/Clocks.h"
#include "store/document/ShowDocument.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

using namespace qv;
using rules::OperatorLayout;

namespace {

// Empties the settings store, runs the action and returns the keys that exist afterwards. A key
// rewritten with its old value is reported too, which a before-and-after comparison of values
// would miss. The stored settings stay emptied for the rest of the calling test, so read earlier
// stored values before calling it.
std::vector<std::string> keysWritten(test::EditingRig& rig, const std::function<void()>& action) {
    // The key list is copied first, so removing keys in the loop does not disturb what the loop
    // walks over.
    auto before = rig.settings->keys();
    for (const auto& k : before)
        rig.settings->remove(k);
    action();
    return rig.settings->keys();
}

} // namespace

// Follows the board's rails through stage focus, then ends a layout drag in the stacks workspace.
// The order matters: each block starts from the rail state the one before it left behind.
TEST(ViewChrome, RailsStageFocusAndDragsWriteTheirOwnWorkspacesKeys) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    store.view().toggleActiveStageFocus();
    EXPECT_TRUE(store.view().boardChrome().stageFocus);
    // Setting a rail ends stage focus even when the call closes the rail. The end of focus is
    // stored as well, and the view chrome's own left rail flag follows the board chrome.
    store.view().setBoardLeftRailOpen(false);
    EXPECT_FALSE(store.view().boardChrome().stageFocus);
    EXPECT_EQ(rig.settings->boolValue("qv.ui.board.stageFocus"), false);
    EXPECT_FALSE(store.view().viewChrome().showBoardLeftRail);

    store.view().setBoardLeftRailOpen(true);
    auto c = store.view().boardChrome();
    // Writing the whole record is how the test gets a rail that is open and hidden at once:
    // leftOpen stays true from the call above while stageFocus is switched on beside it.
    c.stageFocus = true;
    store.view().setBoardChrome(c);
    store.view().toggleActiveLeftRail(); // open but hidden by focus: opens, focus ends
    EXPECT_FALSE(store.view().boardChrome().stageFocus);
    EXPECT_TRUE(store.view().boardChrome().leftOpen);
    store.view().toggleActiveLeftRail(); // showing: closes
    EXPECT_FALSE(store.view().boardChrome().leftOpen);

    // The left rail is closed at this point. Going into focus and out again still ends with both
    // rails open, so leaving focus opens the rails and does not bring back the state from before
    // it.
    store.view().toggleActiveStageFocus();
    store.view().toggleActiveStageFocus();
    EXPECT_TRUE(store.view().boardChrome().leftOpen);
    EXPECT_TRUE(store.view().boardChrome().rightOpen);
    EXPECT_TRUE(store.view().viewChrome().showBoardLeftRail);

    // The active workspace decides the key prefix. With stacks active the end of the drag must
    // write qv.ui.stacks keys and no qv.ui.board key, although the board was the one changed
    // above.
    store.view().setWorkspaceMode(WorkspaceMode::stacks);
    store.view().setLayoutDragging(true);
    // Nothing was resized during this drag, yet its end writes the whole set of six stacks keys.
    // The expected vector also fixes the order in which the settings list them.
    const auto keys = keysWritten(rig, [&] { store.view().endLayoutDrag(); });
    EXPECT_EQ(keys,
              (std::vector<std::string>{"qv.ui.stacks.leftOpen", "qv.ui.stacks.leftW", "qv.ui.stacks.rightOpen",
                                        "qv.ui.stacks.rightW", "qv.ui.stacks.stageFocus", "qv.ui.stacks.stripH"}));
    // The engine's UI publishing must not remain suppressed once the drag is over.
    EXPECT_FALSE(store.engine().suppressUIPublish());
    EXPECT_FALSE(store.document().isDirty() && rig.undoSteps() > 0);
}

TEST(ViewChrome, PadKeysPillsAndDefaults) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    // A marker text: if it is still there after the switch, the call put nothing on the status
    // line.
    store.shell().setStatusMessage("before");
    // Pad keys are on in a blank start, so this switch changes nothing: no key is written and no
    // message appears, while the keys pill is lit already.
    const auto keys = keysWritten(rig, [&] { store.view().switchPadKeyCommands(true); });
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(store.shell().statusMessage(), "before");
    EXPECT_TRUE(store.playback().modes().flags().count(ModePillID::keys));
    store.view().switchPadKeyCommands(false);
    EXPECT_EQ(store.shell().statusMessage(), "Pad keys OFF · badges hidden · keys won’t fire pads");
    // The blur request is a counter, so the test compares against a value taken after the switch
    // off. The one step up then belongs to the switch on alone, which takes the focus out of the
    // search field.
    const int blurs = store.shell().searchBlurRequest();
    store.view().switchPadKeyCommands(true);
    EXPECT_EQ(store.shell().searchBlurRequest(), blurs + 1);
    EXPECT_EQ(store.shell().statusMessage(), "Pad keys ON · single key fires pad · search is safe while focused");

    store.view().setModePillVisible(ModePillID::loop, false);
    EXPECT_EQ(store.shell().statusMessage(), "Hidden · Loop (View menu to restore)");
    const auto first = rules::visibleModePills(store.view().viewChrome()).front();
    // An offset of -1 means one place towards the front. The first visible pill has nowhere to go,
    // but the view chrome is saved all the same, under its single key.
    const auto written = keysWritten(rig, [&] { store.view().moveModePill(first, -1); });
    EXPECT_EQ(written, std::vector<std::string>{"qv.ui.viewChrome.v1"}) << "saved even though nothing moved";

    auto wide = store.view().boardChrome();
    // A width of 300 and a hero height of 120 are set so that a reset which touched sizes would
    // show. The reset below must leave both as they are.
    wide.leftWidth = 300;
    store.view().setBoardChrome(wide);
    store.view().setBoardHeroHeight(120);
    // This flag lives in the show's options and not in the view chrome, so resetting the view has
    // to reach into the document to turn it back on.
    store.clocks().setHeroGameClockVisible(false);
    EXPECT_FALSE(store.document().showOptions().gameClockShowInHero);
    store.view().resetViewChromeDefaults();
    EXPECT_EQ(store.view().boardChrome().leftWidth, 300);
    EXPECT_EQ(store.view().boardHeroHeight(), 120);
    EXPECT_TRUE(store.document().showOptions().gameClockShowInHero);
    EXPECT_EQ(store.view().viewChrome(), ViewChrome::defaults());
    EXPECT_FALSE(store.document().isDirty()) << "the hero clock options are written without dirtying the show";
    EXPECT_EQ(store.shell().statusMessage(), "View defaults restored");
}

// Changes a wide set of view settings and restores them, once with pad keys off and once with them
// on. The status differs because switching pad keys on speaks after the restore's own line:
// starting from off, the pad key message is the last one standing.
TEST(ViewChrome, RestoreAllViewDefaultsShowsEveryPadTextAndEndsWithPadKeysOn) {
    // Pad keys already on: switching them on says nothing, so the restore's own line stays.
    for (const bool padKeysBefore : {false, true}) {
        SCOPED_TRACE(padKeysBefore ? "pad keys on" : "pad keys off");
        test::EditingRig rig;
        auto& store = rig.startBlank();
        auto& view = store.view();
        view.switchPadKeyCommands(padKeysBefore);
        view.setBoardShowSubtitle(false);
        view.setBoardShowDuration(false);
        view.setBoardShowHotkey(false);
        view.setBoardShowEmptyTitles(false);
        view.setModePillVisible(ModePillID::loop, false);
        auto columns = view.stackListColumns();
        // Flipped instead of set to a fixed value, so the columns differ from their starting state
        // whatever that was.
        columns.notesIcon = !columns.notesIcon;
        view.setStackListColumns(columns);
        auto wide = view.boardChrome();
        // One record carries both kinds of value: the restore must open the rail again but keep
        // its width of 300.
        wide.leftWidth = 300;
        wide.leftOpen = false;
        view.setBoardChrome(wide);
        // The restore runs with stacks active, so it has to reset the board's rails without the
        // board being the workspace in view, and without switching to it.
        view.setWorkspaceMode(WorkspaceMode::stacks);

        view.restoreAllViewDefaults();
        EXPECT_EQ(view.viewChrome(), ViewChrome::defaults());
        EXPECT_TRUE(view.boardChrome().leftOpen);
        EXPECT_TRUE(view.boardShowSubtitle());
        EXPECT_TRUE(view.boardShowDuration());
        EXPECT_TRUE(view.boardShowHotkey());
        EXPECT_TRUE(view.boardShowEmptyTitles());
        EXPECT_TRUE(view.padKeyCommandsEnabled());
        EXPECT_TRUE(store.playback().modes().flags().count(ModePillID::keys));
        EXPECT_EQ(store.shell().statusMessage(),
                  padKeysBefore ? "View defaults restored"
                                : "Pad keys ON · single key fires pad · search is safe while focused");
        EXPECT_EQ(view.stackListColumns(), columns) << "the step-list columns stay";
        EXPECT_EQ(view.boardChrome().leftWidth, 300) << "rail sizes stay";
        EXPECT_EQ(view.workspaceMode(), WorkspaceMode::stacks) << "the workspace stays";
        EXPECT_FALSE(store.document().isDirty());
        EXPECT_EQ(rig.undoSteps(), 0);
    }
}

// Walks one store through applying, overriding, saving, renaming and deleting layouts. Later
// blocks depend on the active layout and the list order left by earlier ones, so a step added in
// the middle can shift what front() returns further down.
TEST(ViewLayouts, BuiltInLayoutsOverridesAndUserLayouts) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    store.view().applyOperatorLayout(OperatorLayout::game);
    EXPECT_EQ(store.view().workspaceMode(), WorkspaceMode::board);
    EXPECT_TRUE(store.view().boardChrome().leftOpen);
    EXPECT_FALSE(store.view().boardChrome().rightOpen);
    EXPECT_TRUE(store.view().viewChrome().showHeroGameClock);
    EXPECT_FALSE(store.view().viewChrome().showHeroClocks);
    // Applying a layout also sets the hero clock options kept in the show, so the document and the
    // view chrome agree on what the hero displays.
    EXPECT_TRUE(store.document().showOptions().shotClockShowInHero);
    EXPECT_EQ(store.shell().statusMessage(), "View · Game");
    // The stored value is the layout's lowercase key, while the status line uses its title. A
    // built-in layout without an override leaves the saved layout key unset.
    EXPECT_EQ(rig.settings->stringValue("qv.ui.activeFactoryLayout"), "game");
    EXPECT_FALSE(rig.settings->stringValue("qv.ui.activeViewLayout"));

    auto noStacks = store.document().show();
    // Takes the stacks away so that the cues layout has none to show. Applying it must then create
    // some, since the stacks workspace is expected to hold at least one.
    noStacks.stacks.reset();
    store.document().setShow(noStacks);
    const auto boardRails = store.view().boardChrome();
    store.view().applyOperatorLayout(OperatorLayout::cues);
    EXPECT_EQ(store.view().workspaceMode(), WorkspaceMode::stacks);
    EXPECT_TRUE(store.document().show().stacks && !store.document().show().stacks->empty());
    EXPECT_EQ(store.view().boardChrome(), boardRails);

    store.view().applyOperatorLayout(OperatorLayout::pads);
    // Updating while a built-in layout is active does not change the built-in one: it stores an
    // override as a saved layout. Applying pads again then picks the override, which is why a
    // saved layout id is active although the status still says Pads.
    store.view().updateActiveLayout();
    EXPECT_TRUE(store.view().layoutIsCustomized(OperatorLayout::pads));
    EXPECT_EQ(store.shell().statusMessage(), "Updated · Pads");
    store.view().applyOperatorLayout(OperatorLayout::pads);
    EXPECT_EQ(store.shell().statusMessage(), "View · Pads");
    EXPECT_EQ(store.view().activeViewLayoutID(), store.view().viewLayouts().front().id);

    struct Name {
        std::string name, status;
    } names[] = {{"  playlist ", "That name is a built-in layout — update it from the View menu instead"},
                 {"Pads", "That name is a built-in layout — update it from the View menu instead"},
                 {"   ", "Layout needs a name"},
                 {"My layout", "Saved layout · My layout"},
                 {"MY LAYOUT", "A layout named MY LAYOUT already exists"}};
    // The rows depend on their order: MY LAYOUT clashes because the row before it saved My layout.
    // Names are trimmed and compared without regard to case, so "  playlist " matches the built-in
    // Playlist and three spaces count as no name.
    for (const auto& n : names) {
        store.view().saveNewLayout(n.name);
        EXPECT_EQ(store.shell().statusMessage(), n.status);
    }
    // The custom list leaves out overrides of built-in layouts. Its front is the user's layout,
    // although the pads override was stored earlier.
    const Uuid mine = store.view().customViewLayouts().front().id;
    // Renaming accepts a built-in layout's title, which saving a new layout refused in the table
    // above.
    store.view().renameSavedLayout(mine, "Pads");
    EXPECT_EQ(store.view().customViewLayouts().front().name, "Pads");
    store.view().deleteSavedLayout(mine);
    EXPECT_FALSE(rig.settings->stringValue("qv.ui.activeViewLayout"));

    store.view().saveNewLayout("Other");
    // The full list still begins with the pads override, the first one stored; "Other" comes after
    // it.
    const Uuid override_ = store.view().viewLayouts().front().id;
    store.view().setWorkspaceMode(WorkspaceMode::board);
    // Deleting an override acts as a reset of its built-in layout: pads becomes the active factory
    // layout, no saved layout is active, and the status speaks of a reset and not of a deletion.
    store.view().deleteSavedLayout(override_);
    EXPECT_FALSE(store.view().layoutIsCustomized(OperatorLayout::pads));
    EXPECT_EQ(store.view().activeFactoryKey(), "pads");
    EXPECT_FALSE(store.view().activeViewLayoutID());
    EXPECT_EQ(store.shell().statusMessage(), "Pads reset to default");

    // Resetting the view also lets go of the active layout, so the update after it has no target
    // and asks the operator to apply or save one.
    store.view().resetViewChromeDefaults();
    store.view().updateActiveLayout();
    EXPECT_EQ(store.shell().statusMessage(), "Apply a layout first, or save the current view as a new one");
    EXPECT_EQ(rig.undoSteps(), 0);
}

TEST(ViewLayouts, ResettingABuiltInLayoutThatIsNotActiveMakesItActiveAndDropsOnlyItsOverride) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    // Both layouts get an override, and the order leaves pads active at the end. Resetting game
    // therefore acts on a layout that is not the active one.
    for (auto layout : {OperatorLayout::game, OperatorLayout::pads}) {
        store.view().applyOperatorLayout(layout);
        store.view().updateActiveLayout();
    }
    ASSERT_TRUE(store.view().layoutIsCustomized(OperatorLayout::game));
    ASSERT_EQ(store.view().activeFactoryKey(), "pads");
    store.view().resetFactoryLayout(OperatorLayout::game);
    EXPECT_FALSE(store.view().layoutIsCustomized(OperatorLayout::game));
    EXPECT_TRUE(store.view().layoutIsCustomized(OperatorLayout::pads));
    EXPECT_EQ(store.view().activeFactoryKey(), "game");
    EXPECT_FALSE(store.view().activeViewLayoutID());
    EXPECT_TRUE(store.view().viewChrome().showHeroGameClock) << "the built-in game layout is applied";
    EXPECT_EQ(store.shell().statusMessage(), "Game reset to default");
    EXPECT_EQ(rig.settings->stringValue("qv.ui.activeFactoryLayout"), "game");
}
