// Playback: stop, pause, skip, fade out, and the page reset.
#include "shell/menus/MenuBar.h"
#include "store/command/ShowCommand.h"
#include "store/core/ViewServices.h"

namespace qv::shell {

QMenu* buildPlaybackMenu(const MenuServices& services, QWidget* parent) {
    // Copied into each item's closure, so the view services must outlive the menu while the
    // services struct need not.
    ViewServices* app = services.viewServices;
    auto* menu = new QMenu(QObject::tr("&Playback"), parent);
    using K = ShowCommand::Kind;
    const auto command = [&](const QString& title, ShowCommand c) {
        // The inner closure copies the command, because it runs long after this function has
        // returned. No refresh is registered, so these items keep their titles and stay enabled.
        addCommand(menu, title, {}, [app, c] { app->perform(c); });
    };
    command(QObject::tr("Stop All"), ShowCommand::stopAll(false));
    command(QObject::tr("Pause"), ShowCommand::of(K::togglePause));
    command(QObject::tr("Next / Skip"), ShowCommand::of(K::playlistSkip));
    command(QObject::tr("Fade Out"), ShowCommand::togglePill(ModePillID::fadeOut));
    menu->addSeparator();
    command(QObject::tr("Reset Page"), ShowCommand::of(K::resetPage));
    return menu;
}

} // namespace qv::shell
