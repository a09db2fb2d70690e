#include "shell/WorkspaceSettingsMenu.h"

#include <QMenu>

#include "model/SettingsPane.h"
#include "shell/menus/MenuText.h"
#include "store/AppStore.h"
#include "store/shell/ShellState.h"
#include "store/view/ViewPrefs.h"

namespace qv::WorkspaceSettingsMenu {

namespace {

using Pane = SettingsPane;

void addItem(QMenu* menu, AppStore& store, bool stacks) {
    const Pane pane = stacks ? Pane::stacks : Pane::board;
    QObject::connect(addMenuItem(menu, stacks ? "Stacks Settings…" : "Board Settings…"), &QAction::triggered, menu,
                     [&store, pane] { store.shell().openSettings(pane); });
}

bool stacksInFront(const AppStore& store) { return store.view().workspaceMode() == WorkspaceMode::stacks; }

QMenu* build(AppStore& store, bool stacks, bool includeAll, QWidget* parent) {
    auto* menu = new QMenu(parent);
    addItem(menu, store, stacks);
    if (includeAll) {
        menu->addSeparator();
        QObject::connect(addMenuItem(menu, "All Settings…"), &QAction::triggered, menu,
                         [&store] { store.shell().openSettings(Pane::general); });
    }
    return menu;
}

} // namespace

QMenu* modePrimary(AppStore& store, bool includeAll, QWidget* parent) {
    return build(store, stacksInFront(store), includeAll, parent);
}

void addModePrimaryItem(QMenu* menu, AppStore& store) { addItem(menu, store, stacksInFront(store)); }

QMenu* stacksOnly(AppStore& store, bool includeAll, QWidget* parent) { return build(store, true, includeAll, parent); }

QMenu* boardOnly(AppStore& store, bool includeAll, QWidget* parent) { return build(store, false, includeAll, parent); }

} // namespace qv::WorkspaceSettingsMenu
