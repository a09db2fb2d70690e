// Show: the audio patch and the game and shot clocks.
#include "shell/menus/MenuBar.h"
#include "shell/menus/SharedCommands.h"
#include "store/clocks/Clocks.h"

namespace qv::shell {

// The fixed pattern of this menu: shared commands bring their own behaviour, while the nudges and
// the O-Reb reset call the clocks directly through lambdas. Those lambdas keep the raw clocks
// pointer, so it must stay valid for as long as the menu's items can be triggered.
QMenu* buildShowMenu(const MenuServices& services, QWidget* parent) {
    Clocks* clocks = services.clocks;
    auto* menu = new QMenu(QObject::tr("S&how"), parent);
    using C = SharedCommand;
    addShared(menu, services, C::audioPatch, QStringLiteral("Audio Patch\u2026"),
              menuShortcut(shortcut_keys::audioPatch));
    menu->addSeparator();
    // No title is passed because this one follows the store, switching between "Start …" and "Hold
    // …".
    addShared(menu, services, C::gameClockStartHold);
    addShared(menu, services, C::gameClockReset, QObject::tr("Reset Game Clock"));
    // The nudges stay enabled: the clock decides what a nudge means.
    const std::pair<QString, double> nudges[] = {{QObject::tr("Game Clock +1 min"), 60},
                                                 {QStringLiteral("Game Clock \u22121 min"), -60},
                                                 {QObject::tr("Game Clock +5 min"), 300},
                                                 {QStringLiteral("Game Clock \u22125 min"), -300}};
    // The seconds are copied into each lambda, as the array is gone once this function returns.
    // The sign travels with the value: the "+5 min" item calls nudgeGameClock(300) and its minus
    // twin nudgeGameClock(-300).
    for (const auto& [title, seconds] : nudges)
        addCommand(menu, title, {}, [clocks, seconds = seconds] { clocks->nudgeGameClock(seconds); });
    menu->addSeparator();
    addShared(menu, services, C::shotClockStartHold);
    addShared(menu, services, C::shotClockFullReset, QObject::tr("Shot Clock Full Reset"));
    addCommand(menu, QObject::tr("Shot Clock O-Reb Reset"), {},
               [clocks] { clocks->resetShotClock(Clocks::ShotClockResetMode::offensiveRebound); });
    return menu;
}

} // namespace qv::shell
