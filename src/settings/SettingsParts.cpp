#include "settings/SettingsParts.h"

#include "settings/panes/BoardClocksAboutParts.h"
#include "settings/panes/SafetyPane.h"
#include "settings/panes/UpdatesPane.h"
#include "store/AppStore.h"

namespace qv {

namespace {

void addSafetyPanes(std::map<SettingsPane, ShellParts::Factory>& panes, const SettingsServices& services) {
    panes[SettingsPane::safety] = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new SafetyPane(store.playback(), store.shell(), store, parent);
    };
    if (UpdateManager* updates = services.updates)
        panes[SettingsPane::updates] = [updates](AppStore&, QWidget* parent) -> QWidget* {
            return new UpdatesPane(*updates, parent);
        };
}

} // namespace

std::map<SettingsPane, ShellParts::Factory> settingsPaneFactories(const SettingsServices& services) {
    std::map<SettingsPane, ShellParts::Factory> panes;
    addSafetyPanes(panes, services);
    addBoardClocksAboutPanes(panes);
    return panes;
}

void addSettingsParts(ShellParts&, const SettingsServices&) {}

void addSettingsPartsWithUpdates(ShellParts& parts, UpdateManager& updates) { addSettingsParts(parts, {&updates}); }

} // namespace qv
