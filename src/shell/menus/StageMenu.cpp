// Stage: the downstage monitor, the scoreboard, the game clock pop-out and the video desk, all through
// the stage-output windows (present and disabled while the program has none).
#include "shell/menus/MenuBar.h"
#include "shell/menus/SharedCommands.h"

namespace qv::shell {

QMenu* buildStageMenu(const MenuServices& services, QWidget* parent) {
    auto* menu = new QMenu(QObject::tr("St&age"), parent);
    using C = SharedCommand;
    addShared(menu, services, C::pushDsm);
    addShared(menu, services, C::editDsm, QStringLiteral("Edit DSM\u2026"));
    addShared(menu, services, C::identifyDsm, QObject::tr("Identify DSM Display"));
    menu->addSeparator();
    addShared(menu, services, C::pushScoreboard);
    addShared(menu, services, C::scoreboardDesk, QStringLiteral("Scoreboard Desk\u2026"));
    addShared(menu, services, C::popOutGameClock);
    menu->addSeparator();
    addShared(menu, services, C::videoDesk, QStringLiteral("Video Desk\u2026"));
    return menu;
}

} // namespace qv::shell
