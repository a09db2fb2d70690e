#include "shell/menus/MenuBar.h"

namespace qv::shell {

void fillMenuBar(QMenuBar* bar, const MenuServices& services) {
    for (auto build : {buildFileMenu, buildEditMenu, buildPlaybackMenu, buildToolsMenu, buildShowMenu, buildStageMenu,
                       buildViewMenu, buildStacksMenu, buildHelpMenu})
        bar->addMenu(build(services, bar));
}

namespace {

// A title as shown: "&&" is one ampersand, a single "&" marks the mnemonic and is not shown.
QString shownText(const QString& text) {
    QString out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) ++i;
        out += text[i];
    }
    return out;
}

} // namespace

QAction* findCommand(const QMenu* menu, const QString& title) {
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) continue;
        if (withoutCheck(shownText(a->text())) == title) return a;
        if (a->menu())
            if (QAction* inner = findCommand(a->menu(), title)) return inner;
    }
    return nullptr;
}

} // namespace qv::shell
