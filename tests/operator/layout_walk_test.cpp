// The window rearranged as an operator rearranges it, animations on: every built-in view layout applied
// twice from the View menu (and one applied over the last one's motion), the workspaces switched back and
// forth, boards and pages added and chosen so the pad grid slides to each page, and the mode strip
// customised (a long press, pills hidden and moved, Done) and restored. After each step the store holds
// what the step chose and the window's pieces stand where the store says.
#include <QLabel>
#include <QListView>

#include "OperatorRig.h"
#include "board/LongPress.h"
#include "board/modes/ModeStrip.h"
#include "board/stage/CenterStage.h"
#include "shell/rail/BoardLetterGrid.h"
#include "shell/rail/LeftStageRail.h"
#include "shell/theme/PageTransition.h"
#include "shell/theme/QVButton.h"
#include "shell/top/ShellMenuBar.h"
#include "shell/top/TopChromeBar.h"
#include "shell/top/WorkspaceSwitch.h"
#include "store/document/ShowDocument.h"
#include "store/rules/ViewLayoutRules.h"
#include "store/playback/Playback.h"
#include "store/view/ViewPrefs.h"

namespace qv::test {
namespace {

struct LayoutWalk : ::testing::Test {
    OperatorRig rig;

    void SetUp() override { ASSERT_TRUE(rig.started()); }
    AppStore& store() { return rig.store(); }
    WorkspaceSwitch* workspaceSwitch() {
        return static_cast<WorkspaceSwitch*>(rig.find<TopChromeBar>()->workspaceSwitch());
    }
    void switchTo(WorkspaceMode mode) {
        ASSERT_TRUE(rig.click(workspaceSwitch(), workspaceSwitch()->segmentRect(mode).center()));
        EXPECT_EQ(store().view().workspaceMode(), mode);
    }
    /// The top bar's "View" menu title.
    QVButton* viewTitle() {
        for (QVButton* t : rig.find<ShellMenuBar>()->titles())
            if (t->text().remove('&') == "View") return t;
        return nullptr;
    }
    std::size_t pageCount() {
        const auto& show = store().document().show();
        const auto i = std::size_t(show.selectedGroupIndex);
        return i < show.groups.size() ? show.groups[i].pages.size() : 0;
    }
};

TEST_F(LayoutWalk, EveryBuiltInLayoutAppliedTwice) {
    for (int round = 0; round < 2; ++round) {
        for (const auto layout : rules::kOperatorLayouts) {
            const std::string title(rules::layoutTitle(layout));
            SCOPED_TRACE(title + " round " + std::to_string(round));
            if (round == 0) {
                ASSERT_TRUE(rig.menu({"View", "Layout"}, QString::fromStdString(title)));
            } else {
                // From the top bar's own View menu, the pointer going through Layout to the item.
                ASSERT_TRUE(rig.click(viewTitle()));
                ASSERT_TRUE(rig.choose(OperatorRig::popup(), {"Layout", QString::fromStdString(title)}));
                EXPECT_FALSE(OperatorRig::popup()) << "the menus close on the choice";
            }
            EXPECT_EQ(store().view().activeFactoryKey(), std::string(rules::layoutKey(layout)));
            EXPECT_EQ(store().shell().statusMessage(), "View · " + title);
            rig.settle();
            EXPECT_TRUE(rig.chromeAtRest());
            ASSERT_TRUE(rig.alive());
            if (round == 0) rig.png(QString::fromStdString("layout_" + std::string(rules::layoutKey(layout))));
        }
    }
    // "Pads" then "Full" at once, and the other way a few frames apart.
    ASSERT_TRUE(rig.menu({"View", "Layout"}, "Pads"));
    ASSERT_TRUE(rig.menu({"View", "Layout"}, "Full"));
    rig.settle();
    EXPECT_EQ(store().view().activeFactoryKey(), "full");
    EXPECT_TRUE(rig.chromeAtRest());
    ASSERT_TRUE(rig.menu({"View", "Layout"}, "Pads"));
    OperatorRig::midway(60);
    ASSERT_TRUE(rig.menu({"View", "Layout"}, "Cues"));
    rig.settle();
    EXPECT_EQ(store().view().activeFactoryKey(), "cues");
    EXPECT_TRUE(rig.chromeAtRest());

    // The same in the stacks workspace.
    switchTo(WorkspaceMode::stacks);
    rig.settle();
    for (const char* title : {"Full", "Pads", "Full"}) {
        SCOPED_TRACE(title);
        ASSERT_TRUE(rig.menu({"View", "Layout"}, title));
        rig.settle();
        EXPECT_TRUE(rig.chromeAtRest());
        ASSERT_TRUE(rig.alive());
    }
}

TEST_F(LayoutWalk, WorkspacesSwitchedBackAndForth) {
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        switchTo(i % 2 == 0 ? WorkspaceMode::stacks : WorkspaceMode::board);
        rig.settle();
        EXPECT_TRUE(rig.chromeAtRest());
        ASSERT_TRUE(rig.alive());
    }
    // Mid-fade, and the segment in front clicked again.
    switchTo(WorkspaceMode::stacks);
    OperatorRig::midway(60);
    switchTo(WorkspaceMode::board);
    OperatorRig::midway(60);
    switchTo(WorkspaceMode::board);
    rig.settle();
    EXPECT_TRUE(rig.chromeAtRest());
    // With a rail closed in one workspace: each keeps its own.
    rig.key(Qt::Key_BracketLeft, Qt::ControlModifier);
    rig.settle();
    for (int i = 0; i < 4; ++i) {
        switchTo(i % 2 == 0 ? WorkspaceMode::stacks : WorkspaceMode::board);
        rig.settle();
        EXPECT_EQ(rig.railOpenInStore(true), i % 2 == 0);
        EXPECT_TRUE(rig.chromeAtRest());
    }
    ASSERT_TRUE(rig.alive());
}

TEST_F(LayoutWalk, BoardsAndPagesAddedAndChosenTheGridSlidingToEach) {
    auto* rail = rig.find<LeftStageRail>();
    auto* stage = rig.find<CenterStage>();
    ASSERT_TRUE(rail && stage);

    // Add page three times: the new page comes in front each time, sliding in.
    const std::size_t pagesBefore = pageCount();
    for (std::size_t i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(rig.click(rail->addPageButton()));
        EXPECT_EQ(pageCount(), pagesBefore + i);
        rig.settle();
        EXPECT_EQ(rig.grid(), stage->grid());
        EXPECT_FALSE(PageTransition::on(stage->grid()));
        ASSERT_TRUE(rig.alive());
    }

    // Each page chosen from the list in turn, with the slide over before the next.
    QListView* pages = rail->pages();
    for (int round = 0; round < 2; ++round)
        for (int row = 0; row < int(pageCount()); ++row) {
            SCOPED_TRACE(row);
            const QRect r = pages->visualRect(pages->model()->index(row, 0));
            ASSERT_TRUE(rig.click(pages->viewport(), r.center()));
            const auto& group =
                store().document().show().groups[std::size_t(store().document().show().selectedGroupIndex)];
            EXPECT_EQ(group.selectedPageIndex, row);
            EXPECT_EQ(store().document().currentPage().id, group.pages[std::size_t(row)].id);
            rig.settle();
            EXPECT_FALSE(PageTransition::on(stage->grid()));
            ASSERT_TRUE(rig.alive());
        }
    // Chosen mid-slide, twice.
    for (int row : {0, 2, 1}) {
        ASSERT_TRUE(rig.click(pages->viewport(), pages->visualRect(pages->model()->index(row, 0)).center()));
        OperatorRig::midway(50);
    }
    rig.settle();
    EXPECT_EQ(
        store().document().show().groups[std::size_t(store().document().show().selectedGroupIndex)].selectedPageIndex,
        1);
    rig.png("pages_chosen");

    // The first page's pads, clicked: the grid made for the page takes clicks at once.
    for (int row : {0, 3}) {
        ASSERT_TRUE(rig.click(pages->viewport(), pages->visualRect(pages->model()->index(row, 0)).center()));
        rig.settle();
    }
    ASSERT_TRUE(rig.click(pages->viewport(), pages->visualRect(pages->model()->index(0, 0)).center()));
    OperatorRig::midway(30);
    const auto pads = rig.padsWithAudio();
    ASSERT_FALSE(pads.empty());
    ASSERT_TRUE(rig.click(rig.grid(), rig.grid()->tileRect(rig.grid()->indexOf(pads[0].id)).center().toPoint()));
    EXPECT_EQ(store().playback().selectedButtonId(), pads[0].id);
    rig.settle();
    rig.key(Qt::Key_Escape, Qt::ShiftModifier);

    // Boards: each letter chosen in turn, then a new board added and chosen.
    BoardLetterGrid* letters = rail->letters();
    for (int round = 0; round < 2; ++round)
        for (int b = 0; b < letters->boardCount(); ++b) {
            SCOPED_TRACE(b);
            ASSERT_TRUE(rig.click(letters, letters->tileRect(b).center().toPoint()));
            EXPECT_EQ(store().document().show().selectedGroupIndex, b);
            rig.settle();
            EXPECT_EQ(letters->highlighted(), b);
            ASSERT_TRUE(rig.alive());
        }
    const std::size_t boards = store().document().show().groups.size();
    for (std::size_t i = 1; i <= 3; ++i) {
        ASSERT_TRUE(rig.click(rail->addBoardButton()));
        EXPECT_EQ(store().document().show().groups.size(), boards + i);
        rig.settle();
    }
    ASSERT_TRUE(rig.click(letters, letters->tileRect(0).center().toPoint()));
    rig.settle();
    EXPECT_EQ(store().document().show().selectedGroupIndex, 0);
    ASSERT_TRUE(rig.alive());
}

TEST_F(LayoutWalk, TheModeStripCustomisedAndRestored) {
    auto* strip = rig.find<ModeStrip>();
    ASSERT_TRUE(strip);
    const std::vector<ModePillID> start = strip->shownPills();
    ASSERT_GE(start.size(), 4u);

    // A few pills pressed: their modes switch on and off.
    for (ModePillID pill : {ModePillID::loop, ModePillID::fadeIn, ModePillID::crossFade}) {
        const std::string name(title(pill));
        SCOPED_TRACE(name);
        const bool was = store().playback().modes().isOn(pill);
        for (int i = 1; i <= 4; ++i) {
            ASSERT_TRUE(rig.click(strip->cell(pill)->pill));
            EXPECT_EQ(store().playback().modes().isOn(pill), i % 2 == 1 ? !was : was);
            rig.settle();
        }
    }

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // A long press on a pill starts customising.
        // (The strip is rebuilt under the held pointer: the pill pressed is gone by the release.)
        QVButton* pill = strip->cell(start[1])->pill;
        const QPoint at = OperatorRig::inWindow(pill);
        ASSERT_TRUE(rig.mousePress(pill));
        EXPECT_TRUE(QTest::qWaitFor([&] { return store().view().modeStripCustomizing(); }, 2000));
        rig.mouseRelease(at);
        rig.settle();
        EXPECT_TRUE(strip->doneButton()->isVisible());
        EXPECT_TRUE(rig.chromeAtRest());

        // Two pills hidden with their badges, one moved three places right with its arrow.
        for (int i = 0; i < 2; ++i) {
            const ModePillID gone = strip->shownPills().front();
            ASSERT_TRUE(rig.click(strip->cell(gone)->hide));
            const auto shown = strip->shownPills();
            EXPECT_EQ(std::count(shown.begin(), shown.end(), gone), 0);
            rig.settle();
            ASSERT_TRUE(rig.alive());
        }
        const ModePillID moved = strip->shownPills().front();
        for (int i = 1; i <= 3; ++i) {
            ASSERT_TRUE(rig.click(strip->cell(moved)->right));
            EXPECT_EQ(strip->shownPills()[std::size_t(i)], moved);
            rig.settle();
            ASSERT_TRUE(rig.alive());
        }
        // Back one place mid-glide, then on again.
        ASSERT_TRUE(rig.click(strip->cell(moved)->left));
        OperatorRig::midway(30);
        ASSERT_TRUE(rig.click(strip->cell(moved)->right));
        rig.settle();
        EXPECT_EQ(strip->shownPills()[3], moved);
        rig.png(QStringLiteral("mode_strip_customising_%1").arg(round));

        // Done, then the pills restored from the View menu.
        ASSERT_TRUE(rig.click(strip->doneButton()));
        EXPECT_FALSE(store().view().modeStripCustomizing());
        rig.settle();
        EXPECT_FALSE(strip->doneButton()->isVisible());
        ASSERT_TRUE(rig.menu({"View", "Mode Strip Pills"}, "Reset Pill Defaults"));
        rig.settle();
        EXPECT_EQ(strip->shownPills(), start);
        EXPECT_TRUE(rig.chromeAtRest());
        ASSERT_TRUE(rig.alive());
    }

    // Customising from the View menu, every pill hidden and shown again, then Done from the menu.
    ASSERT_TRUE(rig.menu({"View", "Mode Strip Pills"}, "Customize Strip\u2026"));
    rig.settle();
    EXPECT_TRUE(store().view().modeStripCustomizing());
    ASSERT_TRUE(rig.menu({"View", "Mode Strip Pills"}, "Hide All Pills"));
    rig.settle();
    EXPECT_TRUE(strip->shownPills().empty());
    EXPECT_TRUE(strip->emptyLabel() && strip->emptyLabel()->isVisible());
    ASSERT_TRUE(rig.menu({"View", "Mode Strip Pills"}, "Show All Pills"));
    rig.settle();
    ASSERT_TRUE(rig.menu({"View", "Mode Strip Pills"}, "Done Customizing Strip"));
    rig.settle();
    EXPECT_FALSE(store().view().modeStripCustomizing());
    ASSERT_TRUE(rig.menu({"View", "Mode Strip Pills"}, "Reset Pill Defaults"));
    rig.settle();
    EXPECT_EQ(strip->shownPills(), start);
    rig.png("mode_strip_restored");
    ASSERT_TRUE(rig.alive());
}

} // namespace
} // namespace qv::test
