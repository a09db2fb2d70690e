// Tools: the editors, the recorder, the media library, the play log and the companion host.
#include "shell/menus/MenuBar.h"

namespace qv::shell {

QMenu* buildToolsMenu(const MenuServices& services, QWidget* parent) {
    AppStore* store = services.store;
    auto* menu = new QMenu(QObject::tr("&Tools"), parent);
    addPending(menu, QStringLiteral("Audio Editor\u2026"), QKeySequence(QStringLiteral("Ctrl+Shift+E")));
    addSheetCommand(menu, services, QStringLiteral("Cue Editor\u2026"), {}, AppStore::Sheet::showAEM, [store] {
        const auto& id = store->selectedButtonId();
        const auto pad = id ? store->show().button(*id) : std::nullopt;
        if (!pad) {
            store->setStatusMessage("Select a pad first");
            return;
        }
        store->setEditingButton(pad);
        store->setShown(AppStore::Sheet::showAEM, true);
    });
    addSheetCommand(menu, services, QStringLiteral("Audio Recorder\u2026"),
                    QKeySequence(QStringLiteral("Ctrl+Shift+R")), AppStore::Sheet::showSystemAudioRecorder, [store] {
                        store->setShown(AppStore::Sheet::showSystemAudioRecorder, true);
                        store->setStatusMessage("System Audio Recorder \u2014 audio-only, explicit capture");
                    });
    menu->addSeparator();
    addSheetCommand(menu, services, QStringLiteral("Media Library\u2026"), {}, AppStore::Sheet::showLibrary);
    addSheetCommand(menu, services, QStringLiteral("Play Log\u2026"), {}, AppStore::Sheet::showLog);
    menu->addSeparator();
    // Opens the settings on the companion's pane: waits for the settings panes.
    addPending(menu, QStringLiteral("Companion Host\u2026"));
    return menu;
}

} // namespace qv::shell
