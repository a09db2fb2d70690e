/*
 * Registers two capture-free factories that take each pane's collaborators from the AppStore only
 * when called, so filling the map needs no store.
 */
#include "settings/panes/TransportMixParts.h"

#include "platform/settings/Settings.h"
#include "settings/panes/MixPane.h"
#include "settings/panes/TransportPane.h"
#include "store/AppStore.h"

namespace qv {

void addTransportMixPanes(std::map<SettingsPane, ShellParts::Factory>& panes) {
    panes[SettingsPane::transport] = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new TransportPane(store.playback(), store.view(), store.files(), store.shell(), store.settings(),
                                 parent);
    };
    // Unlike the transport factory, this one also hands over the whole store.
    panes[SettingsPane::audio] = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new MixPane(store.playback(), store.view(), store.patch(), store.shell(), store, parent);
    };
}

} // namespace qv
