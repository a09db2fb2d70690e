/*
 * Registers four factories by pane, replacing an entry already under the same key; each call makes
 * a new pane for the given parent. Board and Clocks keep references to the store's groups, so the
 * store must outlive them, while Legal and About take nothing from it.
 */
#include "settings/panes/BoardClocksAboutParts.h"

#include "settings/panes/AboutPane.h"
#include "settings/panes/BoardPane.h"
#include "settings/panes/ClocksPane.h"
#include "settings/panes/LegalPane.h"
#include "store/AppStore.h"

namespace qv {

void addBoardClocksAboutPanes(std::map<SettingsPane, ShellParts::Factory>& panes) {
    panes[SettingsPane::board] = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new BoardPane(store.document(), store.editing(), store.view(), store.playback(), store.clocks(), parent);
    };
    panes[SettingsPane::gameClock] = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new ClocksPane(store.document(), store.clocks(), store.view(), store.playback(), store.shell(), parent);
    };
    panes[SettingsPane::legal] = [](AppStore&, QWidget* parent) -> QWidget* { return new LegalPane(parent); };
    panes[SettingsPane::about] = [](AppStore&, QWidget* parent) -> QWidget* { return new AboutPane(parent); };
}

} // namespace qv
