#include "settings/SettingsParts.h"

#include "settings/SettingsHub.h"
#include "settings/panes/GeneralPane.h"
#include "settings/panes/ShowOpsPane.h"
#include "settings/panes/StacksPane.h"
#include "store/AppStore.h"

namespace qv {

std::map<SettingsPane, ShellParts::Factory> settingsPaneFactories() {
    std::map<SettingsPane, ShellParts::Factory> panes;
    panes[SettingsPane::general] = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new GeneralPane(
            {store.document(), store.editing(), store.files(), store.playback(), store.stacks(), store.view(), store},
            parent);
    };
    panes[SettingsPane::stacks] = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new StacksPane(store.stacks(), store.view(), parent);
    };
    panes[SettingsPane::showOps] = [](AppStore& store, QWidget* parent) -> QWidget* {
        return new ShowOpsPane(store.document(), store.clocks(), store.stacks(), parent);
    };
    return panes;
}

void addSettingsParts(ShellParts& parts) {
    // One factory for the "Settings" sheet and the settings window.
    parts.sheets[ShellState::Sheet::showSetup] = [](AppStore& store, QWidget* parent) -> QWidget* {
        auto panes = settingsPaneFactories();
        auto build = [&store, panes = std::move(panes)](SettingsPane pane, QWidget* into) -> QWidget* {
            const auto it = panes.find(pane);
            return it != panes.end() && it->second ? it->second(store, into) : nullptr;
        };
        return new SettingsHub(store.shell(), std::move(build), parent);
    };
}

} // namespace qv
