// Stacks: GO and the cue-stack playhead, arming, renumbering, and the stacks workspace's mode.
#include "shell/menus/MenuBar.h"
#include "shell/menus/MenuText.h"
#include "store/playback/Playback.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"

namespace qv::shell {

QMenu* buildStacksMenu(const MenuServices& services, QWidget* parent) {
    AppStore* store = services.store;
    auto* menu = new QMenu(QObject::tr("Stac&ks"), parent);
    MenuSync& sync = MenuSync::of(menu);
    // The show keyboard sees Return first (GO in the stacks workspace); the shortcut gets only a Return it
    // left alone, and never one typed into a text field (the key monitor gives that to the field).
    addCommand(menu, QObject::tr("GO"), QKeySequence(Qt::Key_Return), [store] { store->stacks().stackGo(); });
    addCommand(menu, QObject::tr("Release"), {}, [store] {
        // Pending pre-waits and auto-continues go first, so nothing starts while the rest fades.
        store->stacks().cancelSequenceTimers();
        store->stacks().setStackRunning(false);
        store->playback().stopAllSounds(true);
        store->shell().setStatusMessage("Release");
    });
    addCommand(menu, QObject::tr("Reset Playhead"), {}, [store] { store->stacks().stackResetPlayhead(); });
    addCommand(menu, QObject::tr("Previous Standby"), {}, [store] { store->stacks().moveStackPlayhead(-1); });
    addCommand(menu, QObject::tr("Next Standby"), {}, [store] { store->stacks().moveStackPlayhead(1); });
    menu->addSeparator();
    addCommand(menu, QObject::tr("GO from Selection"), {}, [store] { store->stacks().stackGoFromSelection(); });
    addCommand(menu, QObject::tr("Arm All Steps"), {}, [store] { store->stacks().setAllStepsArmed(true); });
    addCommand(menu, QObject::tr("Disarm All Steps"), {}, [store] { store->stacks().setAllStepsArmed(false); });
    addSheetCommand(menu, services, QStringLiteral("Renumber cues\u2026"), {}, ShellState::Sheet::stackRenumberSheet);
    menu->addSeparator();
    QAction* mode =
        addCommand(menu, {}, {}, [store] { store->stacks().setStackShowMode(!store->stacks().stackShowMode()); });
    sync.add([store, mode] {
        setMenuItemTitle(mode, store->stacks().stackShowMode() ? QObject::tr("Switch to Edit Mode")
                                                               : QObject::tr("Switch to Show Mode"));
    });
    sync.watch(&store->stacks(), &CueStacks::stackShowModeChanged);
    return menu;
}

} // namespace qv::shell
