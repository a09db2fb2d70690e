// Stacks: GO and the cue-stack playhead, arming, renumbering, and the stacks workspace's mode.
#include "shell/menus/MenuBar.h"

namespace qv::shell {

QMenu* buildStacksMenu(const MenuServices& services, QWidget* parent) {
    AppStore* store = services.store;
    auto* menu = new QMenu(QObject::tr("Stac&ks"), parent);
    MenuSync& sync = MenuSync::of(menu);
    addPending(menu, QObject::tr("GO"), QKeySequence(Qt::Key_Return));
    addPending(menu, QObject::tr("Release"));
    addPending(menu, QObject::tr("Reset Playhead"));
    addPending(menu, QObject::tr("Previous Standby"));
    addPending(menu, QObject::tr("Next Standby"));
    menu->addSeparator();
    addPending(menu, QObject::tr("GO from Selection"));
    addPending(menu, QObject::tr("Arm All Steps"));
    addPending(menu, QObject::tr("Disarm All Steps"));
    addSheetCommand(menu, services, QStringLiteral("Renumber cues\u2026"), {}, AppStore::Sheet::stackRenumberSheet);
    menu->addSeparator();
    QAction* mode = addCommand(menu, {}, {}, [store] { store->setStackShowMode(!store->stackShowMode()); });
    sync.add([store, mode] {
        mode->setText(store->stackShowMode() ? QObject::tr("Switch to Edit Mode") : QObject::tr("Switch to Show Mode"));
    });
    sync.watch(store, &AppStore::stackShowModeChanged);
    return menu;
}

} // namespace qv::shell
