#pragma once
// The settings folder's pieces of the main window: the settings hub, shown as the "Settings" sheet and in
// the settings window.
#include <map>

#include "model/SettingsPane.h"
#include "shell/ShellParts.h"

namespace qv {

class UpdateManager;

/// What the panes use besides the store: the run's one update manager, made by the application (none:
/// the Updates pane is not offered).
struct SettingsServices {
    UpdateManager* updates = nullptr;
};

/// The panes the hub routes to; a pane without an entry shows what will be there.
std::map<SettingsPane, ShellParts::Factory> settingsPaneFactories(const SettingsServices& services = {});

void addSettingsParts(ShellParts& parts, const SettingsServices& services = {});
/// The settings parts over the run's update manager, as the application adds them once it has made the
/// manager (app::SceneOptions::updateParts).
void addSettingsPartsWithUpdates(ShellParts& parts, UpdateManager& updates);

} // namespace qv
