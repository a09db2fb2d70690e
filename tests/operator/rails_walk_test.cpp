// The side rails of both workspaces hidden and shown four times each, by the three routes an operator
// has (Ctrl+[ and Ctrl+], the top bar's toggles, the View menu), with each slide over before the next
// press; stage focus on and off; a few presses mid-slide; and the splitters dragged after a rail came
// back (the hero handle on the board, the rails' own splitters). At rest after each step the store says
// which rails are open and the rail and the column beside it stand where the store says.
#include "OperatorRig.h"
#include "board/stage/CenterStage.h"
#include "board/stage/StageHero.h"
#include "shell/BoardShellBody.h"
#include "shell/SizeDragHandle.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/SlideRail.h"
#include "shell/top/TopChromeBar.h"
#include "shell/top/WorkspaceSwitch.h"
#include "stacks/StacksWorkspace.h"
#include "store/view/ViewPrefs.h"

namespace qv::test {
namespace {

enum class Route { keys, topBar, viewMenu };

const char* routeName(Route r) {
    switch (r) {
    case Route::keys: return "keys";
    case Route::topBar: return "top bar";
    case Route::viewMenu: return "View menu";
    }
    return "";
}

struct RailsWalk : ::testing::Test {
    OperatorRig rig;

    void SetUp() override { ASSERT_TRUE(rig.started()); }
    AppStore& store() { return rig.store(); }
    bool stacks() { return rig.stacksInFront(); }
    bool storeOpen(bool left) { return rig.railOpenInStore(left); }
    SlideRail* rail(bool left) { return rig.rail(left); }
    TopChromeBar* top() { return rig.find<TopChromeBar>(); }

    void toggle(bool left, Route route) {
        switch (route) {
        case Route::keys: rig.key(left ? Qt::Key_BracketLeft : Qt::Key_BracketRight, Qt::ControlModifier); break;
        case Route::topBar:
            ASSERT_TRUE(rig.click(left ? top()->leftRailToggle() : top()->rightRailToggle()));
            break;
        case Route::viewMenu: {
            const QString item = stacks() ? (left ? "Stacks Left Rail" : "Stacks Right Rail")
                                          : (left ? "Board Left Rail" : "Board Right Inspector");
            ASSERT_TRUE(rig.menu({"View"}, item));
            break;
        }
        }
    }

    /// The rail and the middle at rest where the store says, with the store saying `open`.
    void expectAtRest(bool left, bool open) {
        EXPECT_EQ(storeOpen(left), open) << (left ? "left" : "right");
        EXPECT_TRUE(rig.railAtRest(left));
        EXPECT_TRUE(rig.chromeAtRest());
    }

    /// Four times hidden and shown, each rail, by every route in turn.
    void hideAndShowFourTimes() {
        for (bool left : {true, false}) {
            ASSERT_TRUE(storeOpen(left)) << "each rail starts open";
            for (int i = 0; i < 4; ++i) {
                const Route hide = Route(i % 3), show = Route((i + 1) % 3);
                SCOPED_TRACE(std::string(left ? "left " : "right ") + std::to_string(i) + " hide by " +
                             routeName(hide) + ", show by " + routeName(show));
                toggle(left, hide);
                EXPECT_FALSE(storeOpen(left));
                rig.settle();
                expectAtRest(left, false);
                toggle(left, show);
                EXPECT_TRUE(storeOpen(left));
                rig.settle();
                expectAtRest(left, true);
                ASSERT_TRUE(rig.alive());
            }
        }
    }

    /// Stage focus on and off twice (by Ctrl+\, then by the top bar's toggle); a rail key ends it.
    void stageFocusTwice() {
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            if (i % 4 < 2)
                rig.key(Qt::Key_Backslash, Qt::ControlModifier);
            else
                ASSERT_TRUE(rig.click(top()->stageFocusToggle()));
            const bool focus = i % 2 == 0;
            EXPECT_EQ((stacks() ? store().view().stacksChrome() : store().view().boardChrome()).stageFocus, focus);
            rig.settle();
            expectAtRest(true, !focus);
            expectAtRest(false, !focus);
            ASSERT_TRUE(rig.alive());
        }
        rig.key(Qt::Key_Backslash, Qt::ControlModifier);
        rig.settle();
        rig.key(Qt::Key_BracketLeft, Qt::ControlModifier); // opens the left rail, ends stage focus
        rig.settle();
        expectAtRest(true, true);
        rig.key(Qt::Key_BracketRight, Qt::ControlModifier);
        rig.settle();
        expectAtRest(false, true);
    }

    /// Pressed again while the slide runs: twice at once, twice a few frames apart, three times.
    void pressedMidSlide() {
        for (bool left : {true, false}) {
            SCOPED_TRACE(left ? "left" : "right");
            for (int gap : {0, 40, 120}) {
                SCOPED_TRACE(gap);
                toggle(left, Route::keys);
                if (gap) OperatorRig::midway(gap);
                toggle(left, Route::topBar);
                rig.settle();
                expectAtRest(left, true);
            }
            toggle(left, Route::keys);
            OperatorRig::midway(60);
            toggle(left, Route::keys);
            OperatorRig::midway(60);
            toggle(left, Route::keys);
            rig.settle();
            expectAtRest(left, false);
            toggle(left, Route::keys);
            rig.settle();
            expectAtRest(left, true);
            ASSERT_TRUE(rig.alive());
        }
    }

    void toStacks() {
        auto* sw = static_cast<WorkspaceSwitch*>(top()->workspaceSwitch());
        ASSERT_TRUE(rig.click(sw, sw->segmentRect(WorkspaceMode::stacks).center()));
        EXPECT_EQ(store().view().workspaceMode(), WorkspaceMode::stacks);
        rig.settle();
    }

    /// Drags `handle` by `delta` with the pointer, as far as the handle takes it, and lets go.
    void drag(QWidget* handle, QPoint delta) {
        const QPoint start = OperatorRig::inWindow(handle);
        ASSERT_TRUE(rig.mousePress(handle));
        rig.dragHeld(start, delta);
        rig.mouseRelease(start + delta);
        EXPECT_FALSE(store().view().layoutDragging());
    }

    /// Each rail's splitter dragged out and back, after the rail was hidden and shown again.
    void dragRailSplitters(SizeDragHandle* leftHandle, SizeDragHandle* rightHandle) {
        for (bool left : {true, false}) {
            SCOPED_TRACE(left ? "left" : "right");
            toggle(left, Route::keys);
            rig.settle();
            toggle(left, Route::keys);
            rig.settle();
            SizeDragHandle* handle = left ? leftHandle : rightHandle;
            const double before = rail(left)->railWidth();
            const int out = left ? 40 : -40;
            drag(handle, {out, 0});
            rig.settle();
            EXPECT_NEAR(rail(left)->railWidth(), before + 40, 1);
            expectAtRest(left, true);
            drag(handle, {-out, 0});
            rig.settle();
            EXPECT_NEAR(rail(left)->railWidth(), before, 1);
            expectAtRest(left, true);
            ASSERT_TRUE(rig.alive());
        }
    }
};

TEST_F(RailsWalk, BoardRailsHiddenAndShownFourTimesByEveryRoute) {
    hideAndShowFourTimes();
    rig.png("rails_board_back");
}

TEST_F(RailsWalk, BoardStageFocusAndRailsPressedMidSlide) {
    stageFocusTwice();
    pressedMidSlide();
}

TEST_F(RailsWalk, StacksRailsHiddenAndShownFourTimesByEveryRoute) {
    toStacks();
    hideAndShowFourTimes();
    rig.png("rails_stacks_back");
}

TEST_F(RailsWalk, StacksStageFocusRailsPressedMidSlideAndSplittersDragged) {
    toStacks();
    stageFocusTwice();
    pressedMidSlide();
    auto* ws = rig.find<stacks::StacksWorkspace>();
    dragRailSplitters(ws->leftHandle(), ws->rightHandle());
}

TEST_F(RailsWalk, TheHeroHandleAndTheSplittersDraggedAfterARailCameBack) {
    auto* stage = rig.find<CenterStage>();
    ASSERT_TRUE(stage);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // A rail hidden and shown again, then the hero's height dragged down and up.
        const bool left = i % 2 == 0;
        toggle(left, Route(i % 3));
        rig.settle();
        toggle(left, Route((i + 1) % 3));
        rig.settle();
        expectAtRest(left, true);
        const double before = store().view().boardHeroHeight();
        const int dy = before > 100 ? -30 : 30;
        drag(stage->heroHandle(), {0, dy});
        EXPECT_DOUBLE_EQ(store().view().boardHeroHeight(), before + dy);
        rig.settle();
        EXPECT_EQ(stage->hero()->height(), int(store().view().boardHeroHeight()));
        drag(stage->heroHandle(), {0, -dy});
        EXPECT_DOUBLE_EQ(store().view().boardHeroHeight(), before);
        rig.settle();
        expectAtRest(true, true);
        expectAtRest(false, true);
        ASSERT_TRUE(rig.alive());
    }
    // Dragged while a rail slides in.
    toggle(true, Route::keys);
    rig.settle();
    toggle(true, Route::keys);
    OperatorRig::midway(60);
    const double before = store().view().boardHeroHeight();
    drag(stage->heroHandle(), {0, before > 100 ? -20 : 20});
    rig.settle();
    expectAtRest(true, true);
    rig.png("rails_board_hero_dragged");

    auto* body = rig.find<BoardShellBody>();
    dragRailSplitters(body->leftHandle(), body->rightHandle());
}

} // namespace
} // namespace qv::test
