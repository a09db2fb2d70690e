// Every menu title reads as written: an "&" in a title, fixed ("Scan & Relink Library", "Fades & Loop") or
// taken from the show (a page name in the undo title, a project file, a saved layout), shows as an
// ampersand and is never taken for the mark of a mnemonic. Walks every menu of the menu bar and of the
// in-window bar and every context menu the main window builds.
#include <QMenuBar>
#include <QTest>

#include "AppTestSupport.h"
#include "board/grid/PadTileMenu.h"
#include "board/modes/ModeStrip.h"
#include "board/stage/HeroClockCells.h"
#include "model/ViewChrome.h"
#include "shell/ShellRoot.h"
#include "shell/WorkspaceSettingsMenu.h"
#include "shell/dock/TransportDock.h"
#include "shell/menus/MenuText.h"
#include "shell/rail/RailMenus.h"
#include "shell/top/ShellMenuBar.h"
#include "shell/top/ShellMenus.h"
#include "shell/top/TopChromeBar.h"
#include "stacks/StacksMenus.h"
#include "store/document/ShowDocument.h"
#include "store/edits/ShowEditing.h"
#include "store/files/RecentProjects.h"
#include "store/files/ShowFiles.h"
#include "store/stacks/CueStacks.h"
#include "store/view/ViewPrefs.h"
#include "support/BoardViews.h"
#include "support/SaveAndWait.h"

namespace qv::test {
namespace {

/// A single "&" in an action's text marks a mnemonic, and the item hides it.
bool marksAMnemonic(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == QLatin1Char('&')) {
            if (i + 1 == text.size() || text[i + 1] != QLatin1Char('&')) return true;
            ++i;
        }
    return false;
}

/// Walks the menu and its submenus as they are about to open: every item, as shown, goes into `shown`
/// under its place ("File ▸ Open Recent ▸ …"); an item whose text marks a mnemonic fails the test.
void walk(QMenu* menu, const QString& where, QStringList& shown) {
    emit menu->aboutToShow();
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        const QString place = where + QStringLiteral(" \u25b8 ") + shownMenuText(a->text());
        EXPECT_FALSE(marksAMnemonic(a->text())) << place.toStdString() << " is “" << a->text().toStdString() << "”";
        shown << place;
        if (a->menu()) walk(a->menu(), place, shown);
    }
}

TEST(MenuTitles, AnAmpersandInAnyTitleShowsInEveryMenu) {
    FullSceneRig r;
    r.start();
    AppStore& store = r.store();
    ShellRoot& window = r.window();
    store.view().setWorkspaceMode(WorkspaceMode::board);
    QCoreApplication::processEvents();

    // A step, so that the step menus are there to build.
    for (const auto& pad : store.document().show().groups.front().pages.front().buttons)
        if (pad.filePath && store.stacks().activeStack()->steps.empty()) store.stacks().appendStep(pad);
    ASSERT_FALSE(store.stacks().activeStack()->steps.empty());
    const StackStep step = store.stacks().activeStack()->steps.front();
    const SoundButton pad = *store.document().show().button(*step.buttonId);

    // Names with an ampersand: a page (in the undo title of clearing it), the project file, a layout.
    store.editing().addPage();
    const auto page =
        std::int64_t(
            store.document().show().groups[std::size_t(store.document().show().selectedGroupIndex)].pages.size()) -
        1;
    store.editing().renamePage(page, "Drums & Bass");
    r.prompter->alertAnswers = {"Clear"};
    store.editing().clearPage(page);
    ASSERT_EQ(store.document().undoMenuTitle(), "Undo Clear page “Drums & Bass”");
    ASSERT_TRUE(test::saveAndWait(store.files(), r.folder / "Rock & Roll" / "Rock & Roll.quorvale", false));
    store.files().recent().waitForRecentProjects();
    store.view().saveNewLayout("Pre & Post");

    QStringList shown;
    // The menu bar's own menu titles keep their mnemonics ("&File"); their items do not have any.
    for (QAction* a : window.menuBar()->actions())
        if (a->menu()) walk(a->menu(), a->text().remove('&'), shown);
    auto* top = window.findChild<TopChromeBar*>();
    ASSERT_TRUE(top);
    for (QMenu* m : top->menuBar()->menus())
        walk(m, "in-window " + m->title(), shown);

    QWidget owner; // every context menu below is its child
    const auto context = [&](const QString& name, QMenu* menu) { walk(menu, name, shown); };
    context("themes", top->buildThemeMenu(&owner));
    context("top bar", top->buildContextMenu(&owner));
    for (bool all : {false, true}) {
        context("workspace settings", WorkspaceSettingsMenu::modePrimary(store.shell(), store.view(), all, &owner));
        context("board settings", WorkspaceSettingsMenu::boardOnly(store.shell(), all, &owner));
        context("stacks settings", WorkspaceSettingsMenu::stacksOnly(store.shell(), all, &owner));
        context("stacks workspace", stacks::stacksSettingsMenu(store.shell(), all, &owner));
    }
    context("board row", rail::boardMenu(store.editing(), 0, &owner));
    context("page row", rail::pageMenu(store.document(), store.editing(), store, page, &owner));
    context("pad", buildPadTileMenu(store.playback(), store.document(), store.shell(), store.media(), store.editing(),
                                    store.stacks(), store, pad, false, &owner, {}));
    context("empty pad",
            buildPadTileMenu(store.playback(), store.document(), store.shell(), store.media(), store.editing(),
                             store.stacks(), store, store.document().currentPage().buttons.back(), true, &owner, {}));
    auto* dock = window.findChild<TransportDock*>();
    ASSERT_TRUE(dock);
    context("dock stop", dock->stopMenu(&owner));
    context("dock pause", dock->pauseMenu(&owner));
    context("dock buttons", dock->visibilityMenu(&owner));
    context("dock quantize", dock->quantizeMenu(&owner));
    auto* strip = window.findChild<ModeStrip*>();
    ASSERT_TRUE(strip);
    for (const auto& [pill, name] : json::EnumStrings<ModePillID>::items)
        context(QString::fromUtf8(name.data(), qsizetype(name.size())) + " pill", strip->pillContextMenu(pill, &owner));
    context("game clock",
            gameClockContextMenu(store.clocks(), store.document(), store.playback(), store.shell(), &owner));
    for (bool showMode : {true, false}) {
        store.stacks().setStackShowMode(showMode);
        context("step", stacks::stepContextMenu(store.stacks(), store.playback(), store.shell(), 0, step, &owner));
    }
    context("stack row", stacks::stackRowMenu(store.stacks(), store.document(), store.shell(), store,
                                              store.stacks().activeStack()->id, &owner));
    context("stack actions", stacks::stackActionsMenu(store.stacks(), store.document(), store.shell(), &owner));
    context("stack tools", stacks::stackToolsMenu(store.stacks(), store.shell(), store, &owner));

    const QString in = QStringLiteral(" \u25b8 ");
    for (const QString& expected :
         {"in-window File" + in + "Scan & Relink Library", "Edit" + in + "Undo Clear page “Drums & Bass”",
          "in-window Edit" + in + "Undo Clear page “Drums & Bass”",
          "File" + in + "Open Recent" + in + "Rock & Roll.quorvale",
          "in-window File" + in + "Open Recent" + in + "Rock & Roll.quorvale",
          "View" + in + "Layout" + in + "Pre & Post", "in-window View" + in + "Layout" + in + "Pre & Post",
          "View" + in + "Mode Strip Pills" + in + "Fades & Loop"})
        EXPECT_TRUE(shown.contains(expected)) << expected.toStdString();

    // As drawn: the in-window File menu shows the ampersand.
    QMenu* file = top->menuBar()->menus().front();
    EXPECT_EQ(ShellMenus::find(file, "Scan & Relink Library")->text(), "Scan && Relink Library");
    file->popup(top->menuBar()->mapToGlobal(QPoint(0, top->menuBar()->height())));
    QTest::qWait(50);
    file->grab().save("menu-titles-in-window-file.png");
    file->hide();
}

} // namespace
} // namespace qv::test
