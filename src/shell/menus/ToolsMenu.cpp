// Tools: the editors, the recorder, the media library, the play log and the companion host.
#include "model/SettingsPane.h"
#include "shell/menus/MenuBar.h"
#include "shell/menus/SharedCommands.h"
#include "store/shell/Sheet.h"
#include "store/shell/ShellState.h"

namespace qv::shell {

QMenu* buildToolsMenu(const MenuServices& services, QWidget* parent) {
    auto* menu = new QMenu(QObject::tr("&Tools"), parent);
    // Shared commands are kept current by the menu's MenuSync, so nothing here has to watch the
    // store for them.
    addShared(menu, services, SharedCommand::audioEditor, QStringLiteral("Audio Editor\u2026"),
              menuShortcut(shortcut_keys::audioEditor));
    addShared(menu, services, SharedCommand::cueEditor, QStringLiteral("Cue Editor\u2026"));
    addShared(menu, services, SharedCommand::audioRecorder, QStringLiteral("Audio Recorder\u2026"),
              menuShortcut(shortcut_keys::audioRecorder));
    menu->addSeparator();
    addSheetCommand(menu, services, QStringLiteral("Media Library\u2026"), {}, ShellState::Sheet::showLibrary);
    addSheetCommand(menu, services, QStringLiteral("Play Log\u2026"), {}, ShellState::Sheet::showLog);
    menu->addSeparator();
    // Copied out so that the lambda below holds the pointer itself and not the services reference,
    // which may end with this call.
    ShellState* shell = services.shell;
    // The sheet value alone does not say which settings pane is wanted, so this item also hands
    // over a callback that asks for the remote pane.
    addSheetCommand(menu, services, QStringLiteral("Companion Host\u2026"), {}, ShellState::Sheet::showSetup,
                    [shell] { shell->openSettings(SettingsPane::remote); });
    return menu;
}

} // namespace qv::shell
