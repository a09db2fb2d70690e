// File: new, open, import, media sync, save, the previous session, recovery, recent projects, quit.
#include "shell/menus/MenuBar.h"
#include "shell/menus/SharedCommands.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv::shell {

QMenu* buildFileMenu(const MenuServices& services, QWidget* parent) {
    auto* menu = new QMenu(QObject::tr("&File"), parent);
    using C = SharedCommand;

    addShared(menu, services, C::newBlankShow, QObject::tr("New Blank Show"), menuShortcut(shortcut_keys::newBlankShow));
    addShared(menu, services, C::newDemoShow, QObject::tr("New Demo Show"),
              menuShortcut(shortcut_keys::newDemoShow));
    menu->addSeparator();
    addShared(menu, services, C::openProject, QStringLiteral("Open Project\u2026"),
              menuShortcut(shortcut_keys::openProject));
    // Pending when the import reports at build time that it cannot run; otherwise disabled while
    // an import is running.
    addShared(menu, services, C::importQLabShow, QStringLiteral("Import QLab Show\u2026"),
              menuShortcut(shortcut_keys::importWorkspace));
    // With no closure given, addSheetCommand raises the flag itself. The item is pending if no
    // window shows that sheet when the menu is built.
    addSheetCommand(menu, services, QStringLiteral("Media Sync\u2026"), {}, ShellState::Sheet::showMissingMedia);
    menu->addSeparator();
    addShared(menu, services, C::saveProject, QStringLiteral("Save Project\u2026"),
              menuShortcut(shortcut_keys::saveProject));
    addShared(menu, services, C::saveProjectAs, QStringLiteral("Save Project As\u2026"),
              menuShortcut(shortcut_keys::saveProjectAs));
    menu->addSeparator();
    addShared(menu, services, C::restorePreviousSession, QObject::tr("Restore Previous Session"),
              menuShortcut(shortcut_keys::restorePreviousSession));
    menu->addSeparator();
    addSheetCommand(menu, services, QStringLiteral("Recovery Files\u2026"), {}, ShellState::Sheet::showRecoveryBrowser);
    addShared(menu, services, C::saveRecoverySnapshot, QObject::tr("Save Recovery Snapshot Now"));

    // Present only while there are recent projects.
    addRecentProjects(menu, services, menu->addSeparator());

    // A rule of its own: the one handed to addRecentProjects is hidden while there are no recent
    // projects, and Quit must still stand apart from the recovery items then.
    menu->addSeparator();
    // The function is copied out of services, because the item may be chosen after the caller's
    // struct is gone. It is tested before the call, since calling an empty std::function throws.
    addCommand(menu, QObject::tr("Quit"), menuShortcut(shortcut_keys::quit), [quit = services.quit] {
        if (quit) quit();
    });
    return menu;
}

} // namespace qv::shell
