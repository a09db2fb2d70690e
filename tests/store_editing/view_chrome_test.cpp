// Interface chrome and saved view layouts: what each operation writes to the settings, the rails and
// stage focus, mode pills, and the built-in and saved layouts. None of it is a show edit.
#include <gtest/gtest.h>

#include "EditingRig.h"
#include "model/UIPrefs.h"

using namespace qv;
using editing::OperatorLayout;

namespace {

std::vector<std::string> keysWritten(test::EditingRig& rig, const std::function<void()>& action) {
    auto before = rig.settings->keys();
    for (const auto& k : before)
        rig.settings->remove(k);
    action();
    return rig.settings->keys();
}

} // namespace

TEST(ViewChrome, RailsStageFocusAndDragsWriteTheirOwnWorkspacesKeys) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    store.toggleActiveStageFocus();
    EXPECT_TRUE(store.boardChrome().stageFocus);
    store.setBoardLeftRailOpen(false);
    EXPECT_FALSE(store.boardChrome().stageFocus);
    EXPECT_EQ(rig.settings->boolValue("qv.ui.board.stageFocus"), false);
    EXPECT_FALSE(store.viewChrome().showBoardLeftRail);

    store.setBoardLeftRailOpen(true);
    auto c = store.boardChrome();
    c.stageFocus = true;
    store.setBoardChrome(c);
    store.toggleActiveLeftRail(); // open but hidden by focus: opens, focus ends
    EXPECT_FALSE(store.boardChrome().stageFocus);
    EXPECT_TRUE(store.boardChrome().leftOpen);
    store.toggleActiveLeftRail(); // showing: closes
    EXPECT_FALSE(store.boardChrome().leftOpen);

    store.toggleActiveStageFocus();
    store.toggleActiveStageFocus();
    EXPECT_TRUE(store.boardChrome().leftOpen);
    EXPECT_TRUE(store.boardChrome().rightOpen);
    EXPECT_TRUE(store.viewChrome().showBoardLeftRail);

    store.setWorkspaceMode(WorkspaceMode::stacks);
    store.setLayoutDragging(true);
    const auto keys = keysWritten(rig, [&] { store.endLayoutDrag(); });
    EXPECT_EQ(keys,
              (std::vector<std::string>{"qv.ui.stacks.leftOpen", "qv.ui.stacks.leftW", "qv.ui.stacks.rightOpen",
                                        "qv.ui.stacks.rightW", "qv.ui.stacks.stageFocus", "qv.ui.stacks.stripH"}));
    EXPECT_FALSE(store.engine().suppressUIPublish());
    EXPECT_FALSE(store.isDirty() && rig.undoSteps() > 0);
}

TEST(ViewChrome, PadKeysPillsAndDefaults) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    store.setStatusMessage("before");
    const auto keys = keysWritten(rig, [&] { store.switchPadKeyCommands(true); });
    EXPECT_TRUE(keys.empty());
    EXPECT_EQ(store.statusMessage(), "before");
    EXPECT_TRUE(store.flags().count("Keys"));
    store.switchPadKeyCommands(false);
    EXPECT_EQ(store.statusMessage(), "Pad keys OFF · badges hidden · keys won’t fire pads");
    const int blurs = store.searchBlurRequest();
    store.switchPadKeyCommands(true);
    EXPECT_EQ(store.searchBlurRequest(), blurs + 1);
    EXPECT_EQ(store.statusMessage(), "Pad keys ON · single key fires pad · search is safe while focused");

    store.setModePillVisible(ModePillID::loop, false);
    EXPECT_EQ(store.statusMessage(), "Hidden · Loop (View menu to restore)");
    const auto first = editing::visibleModePills(store.viewChrome()).front();
    const auto written = keysWritten(rig, [&] { store.moveModePill(first, -1); });
    EXPECT_EQ(written, std::vector<std::string>{"qv.ui.viewChrome.v1"}) << "saved even though nothing moved";

    auto wide = store.boardChrome();
    wide.leftWidth = 300;
    store.setBoardChrome(wide);
    store.setBoardHeroHeight(120);
    store.setHeroGameClockVisible(false);
    EXPECT_FALSE(store.showOptions().gameClockShowInHero);
    store.resetViewChromeDefaults();
    EXPECT_EQ(store.boardChrome().leftWidth, 300);
    EXPECT_EQ(store.boardHeroHeight(), 120);
    EXPECT_TRUE(store.showOptions().gameClockShowInHero);
    EXPECT_EQ(store.viewChrome(), ViewChrome::defaults());
    EXPECT_FALSE(store.isDirty()) << "the hero clock options are written without dirtying the show";
    EXPECT_EQ(store.statusMessage(), "View defaults restored");
}

TEST(ViewLayouts, BuiltInLayoutsOverridesAndUserLayouts) {
    test::EditingRig rig;
    auto& store = rig.startBlank();
    store.applyOperatorLayout(OperatorLayout::game);
    EXPECT_EQ(store.workspaceMode(), WorkspaceMode::board);
    EXPECT_TRUE(store.boardChrome().leftOpen);
    EXPECT_FALSE(store.boardChrome().rightOpen);
    EXPECT_TRUE(store.viewChrome().showHeroGameClock);
    EXPECT_FALSE(store.viewChrome().showHeroClocks);
    EXPECT_TRUE(store.showOptions().shotClockShowInHero);
    EXPECT_EQ(store.statusMessage(), "View · Game");
    EXPECT_EQ(rig.settings->stringValue("qv.ui.activeFactoryLayout"), "game");
    EXPECT_FALSE(rig.settings->stringValue("qv.ui.activeViewLayout"));

    auto noStacks = store.show();
    noStacks.stacks.reset();
    store.setShow(noStacks);
    const auto boardRails = store.boardChrome();
    store.applyOperatorLayout(OperatorLayout::cues);
    EXPECT_EQ(store.workspaceMode(), WorkspaceMode::stacks);
    EXPECT_TRUE(store.show().stacks && !store.show().stacks->empty());
    EXPECT_EQ(store.boardChrome(), boardRails);

    store.applyOperatorLayout(OperatorLayout::pads);
    store.updateActiveLayout();
    EXPECT_TRUE(store.layoutIsCustomized(OperatorLayout::pads));
    EXPECT_EQ(store.statusMessage(), "Updated · Pads");
    store.applyOperatorLayout(OperatorLayout::pads);
    EXPECT_EQ(store.statusMessage(), "View · Pads");
    EXPECT_EQ(store.activeViewLayoutID(), store.viewLayouts().front().id);

    struct Name {
        std::string name, status;
    } names[] = {{"  playlist ", "That name is a built-in layout — update it from the View menu instead"},
                 {"Pads", "That name is a built-in layout — update it from the View menu instead"},
                 {"   ", "Layout needs a name"},
                 {"My layout", "Saved layout · My layout"},
                 {"MY LAYOUT", "A layout named MY LAYOUT already exists"}};
    for (const auto& n : names) {
        store.saveNewLayout(n.name);
        EXPECT_EQ(store.statusMessage(), n.status);
    }
    const Uuid mine = store.customViewLayouts().front().id;
    store.renameSavedLayout(mine, "Pads");
    EXPECT_EQ(store.customViewLayouts().front().name, "Pads");
    store.deleteSavedLayout(mine);
    EXPECT_FALSE(rig.settings->stringValue("qv.ui.activeViewLayout"));

    store.saveNewLayout("Other");
    const Uuid override_ = store.viewLayouts().front().id;
    store.setWorkspaceMode(WorkspaceMode::board);
    store.deleteSavedLayout(override_);
    EXPECT_FALSE(store.layoutIsCustomized(OperatorLayout::pads));
    EXPECT_EQ(store.activeFactoryKey(), "pads");
    EXPECT_FALSE(store.activeViewLayoutID());
    EXPECT_EQ(store.statusMessage(), "Pads reset to default");

    store.resetViewChromeDefaults();
    store.updateActiveLayout();
    EXPECT_EQ(store.statusMessage(), "Apply a layout first, or save the current view as a new one");
    EXPECT_EQ(rig.undoSteps(), 0);
}
