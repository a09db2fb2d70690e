// The stacks workspace as an operator builds and runs a stack, animations on: pads added with the tool
// strip, GO and CLEAR pressed again and again (and GO twice at once), the stack tools menu, the footer's
// Edit and Show, the step inspector's sections, Reset and Cue Editor, and the stack rail's New Stack,
// actions menu and rows; each press after the last one's animation ended, the store checked after each.
#include <QListView>

#include "OperatorRig.h"
#include "shell/theme/QVButton.h"
#include "shell/top/TopChromeBar.h"
#include "shell/top/WorkspaceSwitch.h"
#include "stacks/GoStrip.h"
#include "stacks/StackRail.h"
#include "stacks/StacksWorkspace.h"
#include "stacks/StepInspector.h"
#include "stacks/StepListFrame.h"
#include "stacks/StepListView.h"
#include "stacks/ToolStrip.h"
#include "store/document/ShowDocument.h"
#include "store/shell/Sheet.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"

namespace qv::test {
namespace {

using namespace qv::stacks;

struct StacksWalk : ::testing::Test {
    OperatorRig rig;

    void SetUp() override {
        ASSERT_TRUE(rig.started());
        // A pad chosen on the board (it sounds: Instant is on), stopped, then the stacks in front.
        pads = rig.padsWithAudio();
        ASSERT_GE(pads.size(), 3u);
        PadGridView* grid = rig.grid();
        ASSERT_TRUE(rig.click(grid, grid->tileRect(grid->indexOf(pads[0].id)).center().toPoint()));
        rig.settle();
        rig.key(Qt::Key_Escape, Qt::ShiftModifier); // hard stop
        rig.settle();
        switchTo(WorkspaceMode::stacks);
        ws = rig.find<StacksWorkspace>();
        ASSERT_TRUE(ws);
        ASSERT_TRUE(ws->isVisible());
    }
    AppStore& store() { return rig.store(); }
    void switchTo(WorkspaceMode mode) {
        auto* sw = static_cast<WorkspaceSwitch*>(rig.find<TopChromeBar>()->workspaceSwitch());
        ASSERT_TRUE(rig.click(sw, sw->segmentRect(mode).center()));
        EXPECT_EQ(store().view().workspaceMode(), mode);
        rig.settle();
    }
    std::size_t stepCount() {
        const auto stack = store().stacks().activeStack();
        return stack ? stack->steps.size() : 0;
    }
    std::size_t stackCount() { return store().document().show().stacks ? store().document().show().stacks->size() : 0; }
    /// Into Edit mode with the footer's chip (the tool strip's buttons show only there).
    void editMode() {
        if (!store().stacks().stackShowMode()) return;
        ASSERT_TRUE(rig.click(ws->column()->footer()->editChip()));
        EXPECT_FALSE(store().stacks().stackShowMode());
        rig.settle();
    }
    /// Three steps from the selected pad, added with the tool strip's Add pad.
    void addThreeSteps() {
        editMode();
        const std::size_t before = stepCount();
        for (std::size_t i = 1; i <= 3; ++i) {
            SCOPED_TRACE(i);
            ASSERT_TRUE(rig.click(ws->column()->toolStrip()->addPadButton()));
            EXPECT_EQ(stepCount(), before + i);
            rig.settle();
            ASSERT_TRUE(rig.alive());
        }
        store().stacks().setStackPlayhead(0);
        rig.settle();
    }

    std::vector<SoundButton> pads;
    StacksWorkspace* ws = nullptr;
};

TEST_F(StacksWalk, GoAndClearPressedAgainAndAgain) {
    addThreeSteps();
    GoStrip* go = ws->column()->goStrip();
    const auto steps = store().stacks().activeStack()->steps;
    rig.png("stacks_built");

    // GO three times: each fires the standby step and moves the playhead on.
    for (std::int64_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(rig.click(go->goButton()));
        EXPECT_EQ(store().stacks().stackPlayhead(), i + 1);
        EXPECT_EQ(store().stacks().stackFlashStepId(), steps[std::size_t(i)].id);
        EXPECT_TRUE(rig.waitPlaying(pads[0].id));
        rig.settle();
        ASSERT_TRUE(rig.alive());
    }
    rig.png("stacks_after_go");

    // CLEAR three times: the sound is released, the playhead stays.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(rig.click(go->clearButton()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.anythingPlaying(); }, 3000));
        EXPECT_EQ(store().stacks().stackPlayhead(), 3);
        rig.settle();
        ASSERT_TRUE(rig.alive());
    }

    // GO clicked twice at once, then again a few frames apart, from the top.
    store().stacks().setStackPlayhead(0);
    rig.settle();
    ASSERT_TRUE(rig.click(go->goButton()));
    ASSERT_TRUE(rig.click(go->goButton()));
    EXPECT_EQ(store().stacks().stackPlayhead(), 2);
    OperatorRig::midway(50);
    ASSERT_TRUE(rig.click(go->goButton()));
    EXPECT_EQ(store().stacks().stackPlayhead(), 3);
    OperatorRig::midway(50);
    ASSERT_TRUE(rig.click(go->clearButton()));
    rig.settle();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !rig.anythingPlaying(); }, 3000));

    // The keyboard's GO (Space) and standby (arrows) between mouse presses.
    rig.key(Qt::Key_Up);
    rig.settle();
    EXPECT_EQ(store().stacks().stackPlayhead(), 2);
    rig.key(Qt::Key_Space);
    EXPECT_EQ(store().stacks().stackPlayhead(), 3);
    rig.settle();
    ASSERT_TRUE(rig.click(go->clearButton()));
    rig.settle();
    ASSERT_TRUE(rig.alive());
}

TEST_F(StacksWalk, ToolStripFooterAndStackRailPressedAgainAndAgain) {
    addThreeSteps();
    ToolStrip* tools = ws->column()->toolStrip();

    // The stack tools menu opens each time; closed with Escape.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(rig.click(tools->toolsButton()));
        EXPECT_TRUE(OperatorRig::popup());
        rig.closePopups();
        EXPECT_FALSE(OperatorRig::popup());
        rig.settle();
        ASSERT_TRUE(rig.alive());
    }

    // Show and Edit in turn: the tool strip's buttons come and go.
    StackFooter* footer = ws->column()->footer();
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const bool show = i % 2 == 0;
        ASSERT_TRUE(rig.click(show ? footer->showChip() : footer->editChip()));
        EXPECT_EQ(store().stacks().stackShowMode(), show);
        rig.settle();
        EXPECT_EQ(tools->addPadButton()->isVisible(), !show);
        ASSERT_TRUE(rig.alive());
    }

    // The stack rail: New Stack three times, each new stack in front; a click on a row selects it.
    StackRail* rail = ws->rail();
    const std::size_t stacksBefore = stackCount();
    const auto first = store().stacks().activeStackId();
    for (std::size_t i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(rig.click(rail->newStackButton()));
        EXPECT_EQ(stackCount(), stacksBefore + i);
        rig.settle();
        ASSERT_TRUE(rig.alive());
    }
    StackRailList* list = rail->list();
    for (int row = 0; row < 3; ++row) {
        SCOPED_TRACE(row);
        const QRect r = list->visualRect(rail->model()->index(row));
        ASSERT_TRUE(r.isValid());
        ASSERT_TRUE(rig.click(list->viewport(), r.center()));
        EXPECT_EQ(store().stacks().activeStackId(), rail->model()->rowAt(row)->key);
        rig.settle();
        ASSERT_TRUE(rig.alive());
    }
    // Rows clicked a few frames apart, the highlight gliding between them.
    for (int row : {1, 0, 2, 0}) {
        ASSERT_TRUE(rig.click(list->viewport(), list->visualRect(rail->model()->index(row)).center()));
        OperatorRig::midway(30);
    }
    rig.settle();
    EXPECT_EQ(store().stacks().activeStackId(), first);
    EXPECT_EQ(stepCount(), 3u);

    // The stack actions menu opens each time.
    auto* actions = rail->findChild<QVButton*>("stackActions");
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(rig.click(actions));
        EXPECT_TRUE(OperatorRig::popup());
        rig.closePopups();
        rig.settle();
    }
    rig.png("stacks_rail");
    ASSERT_TRUE(rig.alive());
}

TEST_F(StacksWalk, TheStepInspectorsButtonsPressedAgainAndAgain) {
    addThreeSteps();
    StepListView* list = ws->column()->region()->list();
    StepInspector* ins = ws->inspector();
    const auto steps = store().stacks().activeStack()->steps;

    // A click on each row selects its step; the inspector shows it.
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(rig.click(list->viewport(), list->rowRect(steps[i].id).center()));
        EXPECT_EQ(store().stacks().selectedStackStepId(), steps[i].id);
        rig.settle();
        EXPECT_FALSE(ins->isEmptyShown());
        ASSERT_TRUE(rig.alive());
    }

    // Every section header: closed and opened (or opened and closed) twice, the content folding in and
    // out, then twice mid-fold.
    for (int s = 0; s < StepInspector::sectionCount; ++s) {
        const auto section = StepInspector::Section(s);
        SCOPED_TRACE(s);
        const bool start = ins->isExpanded(section);
        for (int i = 1; i <= 4; ++i) {
            ASSERT_TRUE(rig.click(ins->header(section)));
            const bool expanded = i % 2 == 1 ? !start : start;
            EXPECT_EQ(ins->isExpanded(section), expanded) << "press " << i;
            rig.settle();
            EXPECT_EQ(ins->body(section)->isVisible(), expanded) << "press " << i;
            ASSERT_TRUE(rig.alive());
        }
        ASSERT_TRUE(rig.click(ins->header(section)));
        OperatorRig::midway(30);
        ASSERT_TRUE(rig.click(ins->header(section)));
        rig.settle();
        EXPECT_EQ(ins->body(section)->isVisible(), start);
    }
    rig.png("stacks_inspector_sections");

    // Reset: every section open first, then BASICS, TIMING and PAD only, three times.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        for (int s = 0; s < StepInspector::sectionCount; ++s)
            if (!ins->isExpanded(StepInspector::Section(s))) {
                ASSERT_TRUE(rig.click(ins->header(StepInspector::Section(s))));
                rig.settle();
            }
        ASSERT_TRUE(rig.click(ins->resetButton()));
        rig.settle();
        for (int s = 0; s < StepInspector::sectionCount; ++s) {
            const bool open = s == StepInspector::basics || s == StepInspector::timing || s == StepInspector::pad;
            EXPECT_EQ(ins->isExpanded(StepInspector::Section(s)), open) << s;
            EXPECT_EQ(ins->body(StepInspector::Section(s))->isVisible(), open) << s;
        }
        ASSERT_TRUE(rig.alive());
    }

    // Cue Editor opens its sheet on the step's pad each time.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(rig.click(ins->cueEditorButton()));
        EXPECT_TRUE(store().shell().isShown(ShellState::Sheet::showAEM));
        rig.settle();
        rig.closeSheets();
        EXPECT_FALSE(store().shell().isShown(ShellState::Sheet::showAEM));
        rig.settle();
        ASSERT_TRUE(rig.alive());
    }
    rig.png("stacks_inspector_reset");
}

} // namespace
} // namespace qv::test
