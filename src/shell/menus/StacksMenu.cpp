// Stacks: GO and the cue-stack playhead, arming, renumbering, and the stacks workspace's mode.
#include "shell/menus/MenuBar.h"
#include "shell/menus/MenuText.h"

namespace qv::shell {

QMenu* buildStacksMenu(const MenuServices& services, QWidget* parent) {
    AppStore* store = services.store;
    auto* menu = new QMenu(QObject::tr("Stac&ks"), parent);
    MenuSync& sync = MenuSync::of(menu);
    // The show keyboard sees Return first (GO in the stacks workspace); the shortcut gets only a Return it
    // left alone, and never one typed into a text field (the key monitor gives that to the field).
    addCommand(menu, QObject::tr("GO"), QKeySequence(Qt::Key_Return), [store] { store->stackGo(); });
    addCommand(menu, QObject::tr("Release"), {}, [store] {
        // Pending pre-waits and auto-continues go first, so nothing starts while the rest fades.
        store->cancelSequenceTimers();
        store->setStackRunning(false);
        store->stopAllSounds(true);
        store->setStatusMessage("Release");
    });
    addCommand(menu, QObject::tr("Reset Playhead"), {}, [store] { store->stackResetPlayhead(); });
    addCommand(menu, QObject::tr("Previous Standby"), {}, [store] { store->moveStackPlayhead(-1); });
    addCommand(menu, QObject::tr("Next Standby"), {}, [store] { store->moveStackPlayhead(1); });
    menu->addSeparator();
    addCommand(menu, QObject::tr("GO from Selection"), {}, [store] { store->stackGoFromSelection(); });
    addCommand(menu, QObject::tr("Arm All Steps"), {}, [store] { store->setAllStepsArmed(true); });
    addCommand(menu, QObject::tr("Disarm All Steps"), {}, [store] { store->setAllStepsArmed(false); });
    addSheetCommand(menu, services, QStringLiteral("Renumber cues\u2026"), {}, AppStore::Sheet::stackRenumberSheet);
    menu->addSeparator();
    QAction* mode = addCommand(menu, {}, {}, [store] { store->setStackShowMode(!store->stackShowMode()); });
    sync.add([store, mode] {
        setMenuItemTitle(mode, store->stackShowMode() ? QObject::tr("Switch to Edit Mode")
                                                      : QObject::tr("Switch to Show Mode"));
    });
    sync.watch(store, &AppStore::stackShowModeChanged);
    return menu;
}

} // namespace qv::shell
