// Stacks: GO and the cue-stack playhead, arming, renumbering, and the stacks workspace's mode.
#include "shell/menus/MenuBar.h"
#include "shell/menus/MenuText.h"
#include "store/command/ShowCommand.h"
#include "store/core/ViewServices.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"
#include "store/stacks/CueStacks.h"

namespace qv::shell {

QMenu* buildStacksMenu(const MenuServices& services, QWidget* parent) {
    ViewServices* app = services.viewServices;
    CueStacks* stacks = services.stacks;
    auto* menu = new QMenu(QObject::tr("Stac&ks"), parent);
    MenuSync& sync = MenuSync::of(menu);
    // The show keyboard sees Return first (GO in the stacks workspace); the shortcut gets only a Return it
    // left alone, and never one typed into a text field (the key monitor gives that to the field).
    using K = ShowCommand::Kind;
    const auto command = [&](const QString& title, K kind, const QKeySequence& keys = {}) {
        addCommand(menu, title, keys, [app, kind] { app->perform(ShowCommand::of(kind)); });
    };
    command(QObject::tr("GO"), K::stackGo, QKeySequence(Qt::Key_Return));
    command(QObject::tr("Release"), K::release);
    command(QObject::tr("Reset Playhead"), K::stackResetPlayhead);
    command(QObject::tr("Previous Standby"), K::standbyPrevious);
    command(QObject::tr("Next Standby"), K::standbyNext);
    menu->addSeparator();
    command(QObject::tr("GO from Selection"), K::stackGoFromSelection);
    addCommand(menu, QObject::tr("Arm All Steps"), {}, [stacks] { stacks->setAllStepsArmed(true); });
    addCommand(menu, QObject::tr("Disarm All Steps"), {}, [stacks] { stacks->setAllStepsArmed(false); });
    addSheetCommand(menu, services, QStringLiteral("Renumber cues\u2026"), {}, ShellState::Sheet::stackRenumberSheet);
    menu->addSeparator();
    QAction* mode = addCommand(menu, {}, {}, [stacks] { stacks->setStackShowMode(!stacks->stackShowMode()); });
    sync.add([stacks, mode] {
        setMenuItemTitle(mode, stacks->stackShowMode() ? QObject::tr("Switch to Edit Mode")
                                                       : QObject::tr("Switch to Show Mode"));
    });
    sync.watch(stacks, &CueStacks::stackShowModeChanged);
    return menu;
}

} // namespace qv::shell
