// Show: the audio patch and the game and shot clocks.
#include "shell/menus/MenuBar.h"

namespace qv::shell {

QMenu* buildShowMenu(const MenuServices& services, QWidget* parent) {
    AppStore* store = services.store;
    auto* menu = new QMenu(QObject::tr("S&how"), parent);
    MenuSync& sync = MenuSync::of(menu);
    addPending(menu, QStringLiteral("Audio Patch\u2026"), QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    menu->addSeparator();
    QAction* gameStartHold = addPending(menu, QObject::tr("Start Game Clock"));
    addPending(menu, QObject::tr("Reset Game Clock"));
    addPending(menu, QObject::tr("Game Clock +1 min"));
    addPending(menu, QStringLiteral("Game Clock \u22121 min"));
    addPending(menu, QObject::tr("Game Clock +5 min"));
    addPending(menu, QStringLiteral("Game Clock \u22125 min"));
    menu->addSeparator();
    QAction* shotStartHold = addPending(menu, QObject::tr("Start Shot Clock"));
    addPending(menu, QObject::tr("Shot Clock Full Reset"));
    addPending(menu, QObject::tr("Shot Clock O-Reb Reset"));
    sync.add([store, gameStartHold, shotStartHold] {
        gameStartHold->setText(store->gameClock().running() ? QObject::tr("Hold Game Clock")
                                                            : QObject::tr("Start Game Clock"));
        shotStartHold->setText(store->shotClock().running() ? QObject::tr("Hold Shot Clock")
                                                            : QObject::tr("Start Shot Clock"));
    });
    sync.watch(store, &AppStore::showOptionsChanged);
    return menu;
}

} // namespace qv::shell
