/*
 * Assembles the menu bar from the build functions and finds an action by the title a user sees,
 * going depth first through submenus.
 */
#include "shell/menus/MenuBar.h"

#include "shell/menus/MenuText.h"

namespace qv::shell {

void fillMenuBar(QMenuBar* bar, const MenuServices& services) {
    for (auto build : {buildFileMenu, buildEditMenu, buildPlaybackMenu, buildToolsMenu, buildShowMenu, buildStageMenu,
                       buildViewMenu, buildStacksMenu, buildHelpMenu})
        bar->addMenu(build(services, bar));
}

QAction* findCommand(const QMenu* menu, const QString& title) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        if (withoutCheck(shownMenuText(a->text())) == title) return a;
        if (a->menu())
            if (QAction* inner = findCommand(a->menu(), title)) return inner;
    }
    return nullptr;
}

} // namespace qv::shell
