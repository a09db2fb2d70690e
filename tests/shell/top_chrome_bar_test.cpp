/*
 * Drives a live top bar from both ends: the tests write view, document and shell state into the
 * store and read the widgets, then click and type on the widgets and read the store. The bar is
 * usually built before those writes, so they have to reach it while it is on screen. Visibility
 * checks hold only for a shown bar, and focus checks only once its window is active.
 */
#include "shell/top/TopChromeBar.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

#include "ShellTestSupport.h"
#include "model/UIPrefs.h"
#include "shell/ShellParts.h"
#include "shell/ShellRoot.h"
#include "shell/WorkspaceSettingsMenu.h"
#include "shell/menus/MenuKit.h"
#include "shell/theme/QVButton.h"
#include "shell/theme/QVChrome.h"
#include "shell/top/ShellMenuBar.h"
#include "shell/top/WorkspaceSwitch.h"
#include "store/document/ShowDocument.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv {
namespace {

// `parts` is a fixture member rather than a local of `bar()`, so it outlives the bar that each
// test holds in its body.
struct TopBarTest : test::ShellFixture {
    ShellParts parts;
    // Shown before it is handed over, because Qt reports a child as not visible while its window
    // is hidden, whatever its own flag says. The height comes from the size hint, so no piece is
    // squeezed.
    std::unique_ptr<TopChromeBar> bar() {
        auto b = std::make_unique<TopChromeBar>(shell::menuServices(store(), parts));
        b->resize(1440, b->sizeHint().height());
        b->show();
        return b;
    }
    // Edits a copy and writes the whole record back, so flags the edit leaves alone keep their
    // values and the bar hears of one change.
    void setChrome(const std::function<void(ViewChrome&)>& edit) {
        auto c = store().view().viewChrome();
        edit(c);
        store().view().setViewChrome(c);
    }
};

TEST_F(TopBarTest, EveryPieceFollowsItsFlagAndTheBareBarKeepsItsFrame) {
    auto b = bar();
    test::savePng(*b, "top_chrome_bar");
    EXPECT_TRUE(b->brand()->isVisible());
    EXPECT_TRUE(b->searchBox()->isVisible());
    setChrome([](ViewChrome& c) {
        c.showTopBrand = c.showTopRailToggles = c.showWorkspaceSwitcher = c.showShowTitle = c.showTopSearch =
            c.showTopMenus = c.showTopTheme = c.showTopSettings = c.showTopHelp = false;
    });
    // The casts give the braced list a single element type, `QWidget*`. The menu bar's flag is
    // cleared too, but its visibility is checked in the last test.
    for (QWidget* piece : {b->brand(), b->railToggles(), b->workspaceSwitch(), b->showTitle(), b->searchBox(),
                           static_cast<QWidget*>(b->themesButton()), static_cast<QWidget*>(b->settingsButton()),
                           static_cast<QWidget*>(b->helpButton())})
        EXPECT_FALSE(piece->isVisible());
    EXPECT_GE(b->sizeHint().height(), 20) << "margins stay";
    test::savePng(*b, "top_chrome_bar_bare");
    // Built without a parent, so no widget deletes the menu and the test does so itself.
    QMenu* menu = b->buildContextMenu(nullptr);
    ASSERT_EQ(menu->actions().size(), 3);
    EXPECT_EQ(menu->actions()[0]->text(), "Board Settings…");
    EXPECT_TRUE(menu->actions()[1]->isSeparator());
    EXPECT_EQ(menu->actions()[2]->text(), "All Settings…");
    delete menu;
}

TEST_F(TopBarTest, TheTitleShowsTheNameTheUnsavedDotAndTheFile) {
    auto b = bar();
    store().document().setIsDirty(false);
    store().document().setSetURL(std::nullopt);
    EXPECT_EQ(b->titleLabel()->text().toStdString(), store().document().show().name);
    EXPECT_FALSE(b->dirtyDot()->isVisible());
    EXPECT_EQ(b->fileLabel()->text(), "Working draft");
    store().document().setIsDirty(true);
    // Only the last part of the path is expected on the label: the folder "Game Day" is dropped
    // and the extension stays.
    store().document().setSetURL(std::filesystem::path("/shows/Game Day/Game Day.quorvale"));
    EXPECT_TRUE(b->dirtyDot()->isVisible());
    EXPECT_EQ(b->fileLabel()->text(), "Game Day.quorvale");
}

TEST_F(TopBarTest, RailTogglesFollowTheActiveWorkspaceAndStageFocus) {
    auto b = bar();
    auto board = store().view().boardChrome();
    // Both rails are open in the record, so a muted toggle can only come from stage focus
    // overriding them.
    board.leftOpen = board.rightOpen = true;
    board.stageFocus = true;
    store().view().setBoardChrome(board);
    EXPECT_EQ(b->leftRailToggle()->look().foreground, QVChrome::muted) << "stage focus hides both rails";
    EXPECT_EQ(b->rightRailToggle()->look().foreground, QVChrome::muted);
    EXPECT_EQ(b->stageFocusToggle()->look().foreground, QVChrome::accent);
    EXPECT_TRUE(b->leftRailToggle()->toolTip().endsWith("Board layout"));

    store().view().setWorkspaceMode(WorkspaceMode::stacks);
    auto stacks = store().view().stacksChrome();
    stacks.leftOpen = true;
    // The two rails differ here, and the board's record still has stage focus on. A toggle that
    // read the other side's flag, or stayed with the board's record, would show the wrong colour.
    stacks.rightOpen = false;
    stacks.stageFocus = false;
    store().view().setStacksChrome(stacks);
    EXPECT_EQ(b->leftRailToggle()->look().foreground, QVChrome::accent);
    EXPECT_EQ(b->rightRailToggle()->look().foreground, QVChrome::muted);
    EXPECT_EQ(b->stageFocusToggle()->toolTip(), "Stage focus (Ctrl+\\) — Stacks");
    EXPECT_EQ(b->rightRailToggle()->toolTip(), "Right rail (Ctrl+]) — Stacks layout");
}

TEST_F(TopBarTest, TheSwitchChangesTheWorkspaceAndStacksAlwaysMakesSureAStackExists) {
    auto b = bar();
    auto* sw = static_cast<WorkspaceSwitch*>(b->workspaceSwitch());
    // The switch is one widget that holds its segments, so a click picks a workspace by position,
    // at the centre of that segment's rect.
    QTest::mouseClick(sw, Qt::LeftButton, {}, sw->segmentRect(WorkspaceMode::stacks).center());
    EXPECT_EQ(store().view().workspaceMode(), WorkspaceMode::stacks);
    // Reads the show afresh on each call and counts a show with no stack list as 0, so it can be
    // used across the reset below.
    const auto stackCount = [&] {
        return store().document().show().stacks ? store().document().show().stacks->size() : 0u;
    };
    EXPECT_GT(stackCount(), 0u);
    // Takes the stacks away while the mode stays on stacks. The next click changes no mode, so a
    // switch that ignored clicks on its active segment would leave the count at 0.
    store().document().editShow([](ShowSet& s) { s.stacks.reset(); });
    QTest::mouseClick(sw, Qt::LeftButton, {}, sw->segmentRect(WorkspaceMode::stacks).center());
    EXPECT_GT(stackCount(), 0u) << "the active segment still makes sure of a stack";
    QTest::mouseClick(sw, Qt::LeftButton, {}, sw->segmentRect(WorkspaceMode::board).center());
    EXPECT_EQ(store().view().workspaceMode(), WorkspaceMode::board);
}

TEST_F(TopBarTest, TheSearchFieldKeepsTypedTextAndMirrorsItsFocus) {
    auto b = bar();
    // Qt gives keyboard focus only inside the active window; without this `setFocus` would be
    // remembered but `hasFocus` would stay false.
    QApplication::setActiveWindow(b.get());
    QLineEdit* field = b->searchField();
    field->setFocus();
    EXPECT_TRUE(store().shell().boardSearchFocused());
    // The trailing space shows that typed text goes to the store untrimmed.
    QTest::keyClicks(field, "goal ");
    EXPECT_EQ(store().shell().searchText(), "goal ");
    store().shell().setSearchText("other"); // an update from elsewhere while typing
    EXPECT_EQ(field->text(), "goal ") << "a focused field is never overwritten";
    EXPECT_TRUE(b->hitCount()->isVisible());
    EXPECT_TRUE(b->clearSearch()->isVisible());

    // Blurring through the store has to take the focus off the field itself. From then on the
    // field follows the store again, so "horn" shows up where "other" did not.
    store().shell().blurBoardSearch();
    EXPECT_FALSE(field->hasFocus());
    EXPECT_FALSE(store().shell().boardSearchFocused());
    store().shell().setSearchText("horn");
    EXPECT_EQ(field->text(), "horn");
    QTest::mouseClick(b->clearSearch(), Qt::LeftButton);
    EXPECT_EQ(store().shell().searchText(), "");
    EXPECT_FALSE(b->hitCount()->isVisible());
}

TEST_F(TopBarTest, AFocusRequestShowsAHiddenSearchAndSavesThatChoice) {
    // Set before the bar is built, so the search starts out hidden rather than being hidden later.
    setChrome([](ViewChrome& c) { c.showTopSearch = false; });
    auto b = bar();
    QApplication::setActiveWindow(b.get());
    EXPECT_FALSE(b->searchBox()->isVisible());
    // One request has to turn the flag on, save it and show the box at once; only the focus itself
    // waits for the event loop.
    store().shell().requestSearchFocus();
    EXPECT_TRUE(store().view().viewChrome().showTopSearch);
    EXPECT_TRUE(UIPrefs::viewChrome().showTopSearch) << "saved";
    EXPECT_TRUE(b->searchBox()->isVisible());
    QApplication::processEvents(); // the focus moves on the next turn
    EXPECT_TRUE(b->searchField()->hasFocus());
}

TEST_F(TopBarTest, HelpOpensTheManualHomeAndSettingsMenusChooseTheirPane) {
    auto b = bar();
    // Starts from another article, so "home" afterwards can only come from the click.
    store().shell().setHelpArticleId("board");
    QTest::mouseClick(b->helpButton(), Qt::LeftButton);
    EXPECT_EQ(store().shell().helpArticleId(), std::optional<std::string>("home"));
    EXPECT_TRUE(store().shell().isShown(ShellState::Sheet::showHelp));
    QTest::mouseClick(b->settingsButton(), Qt::LeftButton);
    EXPECT_TRUE(store().shell().isShown(ShellState::Sheet::showSetup));

    store().view().setWorkspaceMode(WorkspaceMode::stacks);
    // The last argument leaves out the divider and the All Settings entry that the bar's own
    // context menu has. The menu belongs to the test, hence the `unique_ptr`.
    std::unique_ptr<QMenu> primary(WorkspaceSettingsMenu::modePrimary(store().shell(), store().view(), false));
    ASSERT_EQ(primary->actions().size(), 1) << "no divider, no All Settings";
    EXPECT_EQ(primary->actions()[0]->text(), "Stacks Settings…");
    // Still names the board although stacks is the active workspace, unlike `modePrimary`, which
    // follows the mode.
    std::unique_ptr<QMenu> boardOnly(WorkspaceSettingsMenu::boardOnly(store().shell(), false));
    EXPECT_EQ(boardOnly->actions()[0]->text(), "Board Settings…");
    // The settings button has already opened this sheet, so it is closed first; otherwise the
    // check after the trigger would pass without the action doing anything.
    store().shell().setShown(ShellState::Sheet::showSetup, false);
    primary->actions()[0]->trigger();
    EXPECT_TRUE(store().shell().isShown(ShellState::Sheet::showSetup));
}

TEST_F(TopBarTest, TheMenuBarShowsItsSixMenusInOrder) {
    auto b = bar();
    ASSERT_EQ(b->menuBar()->menus().size(), 6);
    QStringList titles;
    for (auto* t : b->menuBar()->titles())
        titles << t->text();
    // Comparing whole lists checks the order as well as the names.
    EXPECT_EQ(titles, QStringList({"File", "Edit", "Show", "Stage", "View", "Tools"}));
    EXPECT_TRUE(b->menuBar()->isVisible());
    test::savePng(*b, "top_chrome_bar_with_menus");
    setChrome([](ViewChrome& c) { c.showTopMenus = false; });
    EXPECT_FALSE(b->menuBar()->isVisible());
}

} // namespace
} // namespace qv
