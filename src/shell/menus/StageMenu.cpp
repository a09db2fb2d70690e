// Stage: the downstage monitor, the scoreboard, the game clock pop-out and the video desk, all through
// the stage-output windows (present and disabled until those windows are part of the program).
#include "shell/menus/MenuBar.h"

namespace qv::shell {

QMenu* buildStageMenu(const MenuServices&, QWidget* parent) {
    auto* menu = new QMenu(QObject::tr("St&age"), parent);
    addPending(menu, QObject::tr("Push DSM"));
    addPending(menu, QStringLiteral("Edit DSM\u2026"));
    addPending(menu, QObject::tr("Identify DSM Display"));
    menu->addSeparator();
    addPending(menu, QObject::tr("Push Scoreboard"));
    addPending(menu, QStringLiteral("Scoreboard Desk\u2026"));
    addPending(menu, QStringLiteral("Pop Out Game Clock\u2026"));
    menu->addSeparator();
    addPending(menu, QStringLiteral("Video Desk\u2026"));
    return menu;
}

} // namespace qv::shell
