// File: new, open, import, media sync, save, the previous session, recovery, recent projects, quit.
#include "shell/menus/MenuBar.h"
#include "shell/menus/SharedCommands.h"
#include "store/shell/ShellState.h"

namespace qv::shell {

QMenu* buildFileMenu(const MenuServices& services, QWidget* parent) {
    auto* menu = new QMenu(QObject::tr("&File"), parent);
    using C = SharedCommand;

    addShared(menu, services, C::newBlankShow, QObject::tr("New Blank Show"), QKeySequence(QStringLiteral("Ctrl+N")));
    addShared(menu, services, C::newDemoShow, QObject::tr("New Demo Show"),
              QKeySequence(QStringLiteral("Ctrl+Shift+N")));
    menu->addSeparator();
    addShared(menu, services, C::openProject, QStringLiteral("Open Project\u2026"),
              QKeySequence(QStringLiteral("Ctrl+O")));
    addShared(menu, services, C::importQLabShow, QStringLiteral("Import QLab Show\u2026"),
              QKeySequence(QStringLiteral("Ctrl+Shift+O")));
    addSheetCommand(menu, services, QStringLiteral("Media Sync\u2026"), {}, ShellState::Sheet::showMissingMedia);
    menu->addSeparator();
    addShared(menu, services, C::saveProject, QStringLiteral("Save Project\u2026"),
              QKeySequence(QStringLiteral("Ctrl+S")));
    addShared(menu, services, C::saveProjectAs, QStringLiteral("Save Project As\u2026"),
              QKeySequence(QStringLiteral("Ctrl+Shift+S")));
    menu->addSeparator();
    addShared(menu, services, C::restorePreviousSession, QObject::tr("Restore Previous Session"),
              QKeySequence(QStringLiteral("Ctrl+Alt+Z")));
    menu->addSeparator();
    addSheetCommand(menu, services, QStringLiteral("Recovery Files\u2026"), {}, ShellState::Sheet::showRecoveryBrowser);
    addShared(menu, services, C::saveRecoverySnapshot, QObject::tr("Save Recovery Snapshot Now"));

    // Present only while there are recent projects.
    addRecentProjects(menu, services, menu->addSeparator());

    menu->addSeparator();
    addCommand(menu, QObject::tr("Quit"), QKeySequence(QStringLiteral("Ctrl+Q")), [quit = services.quit] {
        if (quit) quit();
    });
    return menu;
}

} // namespace qv::shell
