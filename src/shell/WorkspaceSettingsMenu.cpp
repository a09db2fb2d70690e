#include "shell/WorkspaceSettingsMenu.h"

#include <QMenu>

#include "model/SettingsPane.h"
#include "shell/menus/MenuText.h"
#include "store/AppStore.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv::WorkspaceSettingsMenu {

namespace {

QMenu* build(AppStore& store, bool stacks, bool includeAll, QWidget* parent) {
    auto* menu = new QMenu(parent);
    using Pane = SettingsPane;
    const Pane pane = stacks ? Pane::stacks : Pane::board;
    QObject::connect(addMenuItem(menu, stacks ? "Stacks Settings…" : "Board Settings…"), &QAction::triggered, menu,
                     [&store, pane] { store.shell().openSettings(pane); });
    if (includeAll) {
        menu->addSeparator();
        QObject::connect(addMenuItem(menu, "All Settings…"), &QAction::triggered, menu,
                         [&store] { store.shell().openSettings(Pane::general); });
    }
    return menu;
}

} // namespace

QMenu* modePrimary(AppStore& store, bool includeAll, QWidget* parent) {
    return build(store, store.view().workspaceMode() == WorkspaceMode::stacks, includeAll, parent);
}

QMenu* stacksOnly(AppStore& store, bool includeAll, QWidget* parent) { return build(store, true, includeAll, parent); }

QMenu* boardOnly(AppStore& store, bool includeAll, QWidget* parent) { return build(store, false, includeAll, parent); }

} // namespace qv::WorkspaceSettingsMenu
