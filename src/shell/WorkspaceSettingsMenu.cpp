/*
 * Builds pop-up menus whose entries open a pane of the settings. The first entry leads to the
 * stacks or the board pane, chosen by the workspace mode or fixed by the caller, and an entry for
 * the general pane can follow.
 */
#include "shell/WorkspaceSettingsMenu.h"

#include <QMenu>

#include "model/SettingsPane.h"
#include "shell/menus/MenuText.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv::WorkspaceSettingsMenu {

namespace {

using Pane = SettingsPane;

// The menu is the connection's context, so the handler goes away with it; shell is held by
// reference and must outlive the menu.
void addItem(QMenu* menu, ShellState& shell, bool stacks) {
    const Pane pane = stacks ? Pane::stacks : Pane::board;
    QObject::connect(addMenuItem(menu, stacks ? "Stacks Settings…" : "Board Settings…"), &QAction::triggered, menu,
                     [&shell, pane] { shell.openSettings(pane); });
}

bool stacksInFront(const ViewPrefs& view) { return view.workspaceMode() == WorkspaceMode::stacks; }

QMenu* build(ShellState& shell, bool stacks, bool includeAll, QWidget* parent) {
    // A parent deletes the menu with itself; with a null parent the caller owns it.
    auto* menu = new QMenu(parent);
    addItem(menu, shell, stacks);
    if (includeAll) {
        menu->addSeparator();
        QObject::connect(addMenuItem(menu, "All Settings…"), &QAction::triggered, menu,
                         [&shell] { shell.openSettings(Pane::general); });
    }
    return menu;
}

} // namespace

// The mode is read once, while building, so a menu kept across a mode change still shows the old
// entry.
QMenu* modePrimary(ShellState& shell, const ViewPrefs& view, bool includeAll, QWidget* parent) {
    return build(shell, stacksInFront(view), includeAll, parent);
}

void addModePrimaryItem(QMenu* menu, ShellState& shell, const ViewPrefs& view) {
    addItem(menu, shell, stacksInFront(view));
}

QMenu* stacksOnly(ShellState& shell, bool includeAll, QWidget* parent) {
    return build(shell, true, includeAll, parent);
}

QMenu* boardOnly(ShellState& shell, bool includeAll, QWidget* parent) {
    return build(shell, false, includeAll, parent);
}

} // namespace qv::WorkspaceSettingsMenu
